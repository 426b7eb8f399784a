#include "study/fieldrules.h"
#include "store/schema.h"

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

    const int required = int(FieldRule::Kind::Required);
    const int notNegative = int(FieldRule::Kind::NotNegative);
    const int notBefore = int(FieldRule::Kind::NotBefore);
    const QString toFill = QString::fromUtf8("à remplir");
    QTest::newRow("required, null") << required << QVariant() << QVariant() << toFill;
    QTest::newRow("required, blank") << required << QVariant("  ") << QVariant() << toFill;
    QTest::newRow("required, no choice") << required << QVariant(QMetaType::fromType<qlonglong>()) << QVariant()
                                         << toFill;
    QTest::newRow("required, given") << required << QVariant("P-001") << QVariant() << "";
    QTest::newRow("required, choice 0 is a choice") << required << QVariant(0) << QVariant() << "";
    QTest::newRow("negative") << notNegative << QVariant(-1) << QVariant() << QString::fromUtf8("négatif");
    QTest::newRow("zero") << notNegative << QVariant(0) << QVariant() << "";
    QTest::newRow("empty number") << notNegative << QVariant() << QVariant() << "";
    QTest::newRow("before") << notBefore << QVariant(QDate(2026, 1, 1)) << QVariant(QDate(2026, 1, 2))
                            << QString::fromUtf8("ne peut pas précéder « other »");
    QTest::newRow("same day") << notBefore << QVariant(QDate(2026, 1, 2)) << QVariant(QDate(2026, 1, 2)) << "";
    QTest::newRow("stored text before") << notBefore << QVariant("2026-01-01") << QVariant("2026-01-02")
                                        << QString::fromUtf8("précéder");
    QTest::newRow("the other unset") << notBefore << QVariant(QDate(2026, 1, 1)) << QVariant() << "";
    QTest::newRow("not a date") << notBefore << QVariant("garbage") << QVariant(QDate(2026, 1, 2)) << "";
}

void TestFieldRules::eachRuleSaysWhatIsWrong()
{
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(QVariant, other);
    QFETCH(QString, problem);
    const FieldRule rule{"t", "field", FieldRule::Kind(kind), "other"};
    const QString found = FieldRules::problem(
        rule, [&](const QString &column) { return column == "other" ? other : value; },
        [](const QString &column) { return column; });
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
        declared << QString("%1.%2 %3%4").arg(rule.table, rule.column, kindName(rule.kind),
                                            rule.other.isEmpty() ? QString() : " " + rule.other);
    shown.sort();
    declared.sort();
    QCOMPARE(shown, declared);
}

QTEST_MAIN(TestFieldRules)
#include "tst_fieldrules.moc"
