#include "store/schema.h"
#include "study/fieldrules.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString kindName(FieldRule::Kind kind)
{
    switch (kind) {
    case FieldRule::Kind::Required:
        return "required";
    case FieldRule::Kind::NotNegative:
        return "not negative";
    case FieldRule::Kind::NotBefore:
        return "not before";
    case FieldRule::Kind::NotAfterToday:
        return "not after today";
    }
    return QString();
}

} // namespace

class TestFieldRules : public QObject
{
    Q_OBJECT
private slots:
    void eachRuleSaysWhatIsWrong_data();
    void eachRuleSaysWhatIsWrong();
    void rulesNameColumnsOfTheSchema();
    void theUserGuideShowsTheRulesAsDeclared();
};

void TestFieldRules::eachRuleSaysWhatIsWrong_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("other");
    QTest::addColumn<QString>("problem"); // empty: kept
    QTest::addColumn<QString>("locale");

    const int required = int(FieldRule::Kind::Required);
    const int notNegative = int(FieldRule::Kind::NotNegative);
    const int notBefore = int(FieldRule::Kind::NotBefore);
    const QString toFill = QString::fromUtf8("à remplir");
    QTest::newRow("required, null") << required << QVariant() << QVariant() << toFill << "fr_FR";
    QTest::newRow("required, blank") << required << QVariant("  ") << QVariant() << toFill << "fr_FR";
    QTest::newRow("required, no choice") << required << QVariant(QMetaType::fromType<qlonglong>()) << QVariant()
                                         << toFill << "fr_FR";
    QTest::newRow("required, given") << required << QVariant("P-001") << QVariant() << ""
                                     << "fr_FR";
    QTest::newRow("required, choice 0 is a choice") << required << QVariant(0) << QVariant() << ""
                                                    << "fr_FR";
    QTest::newRow("negative") << notNegative << QVariant(-1) << QVariant() << QString::fromUtf8("négatif") << "fr_FR";
    QTest::newRow("zero") << notNegative << QVariant(0) << QVariant() << ""
                          << "fr_FR";
    QTest::newRow("empty number") << notNegative << QVariant() << QVariant() << ""
                                  << "fr_FR";
    QTest::newRow("before") << notBefore << QVariant(QDate(2026, 1, 1)) << QVariant(QDate(2026, 1, 2))
                            << QString::fromUtf8("ne peut pas précéder « other »") << "fr_FR";
    QTest::newRow("same day") << notBefore << QVariant(QDate(2026, 1, 2)) << QVariant(QDate(2026, 1, 2)) << ""
                              << "fr_FR";
    QTest::newRow("stored text before") << notBefore << QVariant("2026-01-01") << QVariant("2026-01-02")
                                        << QString::fromUtf8("précéder") << "fr_FR";
    QTest::newRow("the other unset") << notBefore << QVariant(QDate(2026, 1, 1)) << QVariant() << ""
                                     << "fr_FR";
    QTest::newRow("not a date") << notBefore << QVariant("garbage") << QVariant(QDate(2026, 1, 2)) << ""
                                << "fr_FR";
    // The day the test takes as today: 2026-03-15.
    const int notAfterToday = int(FieldRule::Kind::NotAfterToday);
    const QString afterToday = QString::fromUtf8("ne peut pas être après aujourd'hui (15/03/2026)");
    QTest::newRow("tomorrow") << notAfterToday << QVariant(QDate(2026, 3, 16)) << QVariant() << afterToday << "fr_FR";
    QTest::newRow("today") << notAfterToday << QVariant(QDate(2026, 3, 15)) << QVariant() << ""
                           << "fr_FR";
    QTest::newRow("yesterday") << notAfterToday << QVariant(QDate(2026, 3, 14)) << QVariant() << ""
                               << "fr_FR";
    QTest::newRow("stored text next year")
        << notAfterToday << QVariant("2027-01-01") << QVariant() << afterToday << "fr_FR";
    QTest::newRow("no date yet") << notAfterToday << QVariant() << QVariant() << ""
                                 << "fr_FR";
    QTest::newRow("text that is no date") << notAfterToday << QVariant("demain") << QVariant() << ""
                                          << "fr_FR";
    // An English desktop's short form has a year of two digits; the date
    // named is as its field shows it.
    QTest::newRow("before, on an English desktop")
        << notBefore << QVariant(QDate(2026, 1, 1)) << QVariant(QDate(2026, 1, 2)) << "(1/2/2026)"
        << "en_US";
    QTest::newRow("tomorrow, on an English desktop")
        << notAfterToday << QVariant(QDate(2026, 3, 16)) << QVariant() << "(3/15/2026)"
        << "en_US";
}

void TestFieldRules::eachRuleSaysWhatIsWrong()
{
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(QVariant, other);
    QFETCH(QString, problem);
    QFETCH(QString, locale);
    const FieldRule rule{"t", "field", FieldRule::Kind(kind), "other"};
    QLocale::setDefault(QLocale(locale));
    const QString found = FieldRules::problem(
        rule, [&](const QString &column) { return column == "other" ? other : value; },
        [](const QString &column) { return column; }, QDate(2026, 3, 15));
    if (problem.isEmpty())
        QVERIFY2(found.isEmpty(), qPrintable(found));
    else
        QVERIFY2(found.contains(problem), qPrintable(found));
}

void TestFieldRules::rulesNameColumnsOfTheSchema()
{
    for (const FieldRule &rule : FieldRules::all()) {
        const Schema::Table *table = Schema::table(rule.table);
        QVERIFY2(table, qPrintable(rule.table));
        QStringList columns;
        for (const Schema::Column &column : table->columns)
            columns << column.name;
        QVERIFY2(columns.contains(rule.column), qPrintable(rule.table + "." + rule.column));
        if (rule.kind == FieldRule::Kind::NotBefore)
            QVERIFY2(columns.contains(rule.other), qPrintable(rule.table + "." + rule.other));
    }
}

void TestFieldRules::theUserGuideShowsTheRulesAsDeclared()
{
    QFile guide(QStringLiteral(CARDINE_SOURCE_DIR "/docs/user-guide.md"));
    QVERIFY(guide.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(guide.readAll()).split('\n');
    QStringList shown;
    bool inTable = false;
    for (const QString &line : lines) {
        const QString row = line.trimmed();
        if (row.startsWith("| Table | Field | Check |")) {
            inTable = true;
            continue;
        }
        if (!inTable || row.startsWith("|---"))
            continue;
        if (!row.startsWith('|'))
            break;
        const QStringList cells = row.mid(1, row.size() - 2).split('|');
        const QString table = cells.value(0).trimmed();
        const QString check = cells.value(2).trimmed();
        for (const QString &column : cells.value(1).split(',')) {
            if (check.startsWith("not before ")) {
                for (const QString &other : check.mid(11).split(','))
                    shown << QString("%1.%2 not before %3").arg(table, column.trimmed(), other.trimmed());
            } else {
                shown << QString("%1.%2 %3").arg(table, column.trimmed(), check);
            }
        }
    }
    QStringList declared;
    for (const FieldRule &rule : FieldRules::all())
        declared << QString("%1.%2 %3%4")
                        .arg(rule.table, rule.column, kindName(rule.kind),
                             rule.other.isEmpty() ? QString() : " " + rule.other);
    shown.sort();
    declared.sort();
    QCOMPARE(shown, declared);
}

QTEST_MAIN(TestFieldRules)
#include "tst_fieldrules.moc"
