#include "list/columnkeys.h"
#include "list/filterpass.h"
#include "list/textfolding.h"

#include <QDate>
#include <QStandardItemModel>
#include <QtTest>

#include <algorithm>

// How a list orders its cells, folds its texts and matches a filter, each
// through its own interface.
class TestColumnKeys : public QObject
{
    Q_OBJECT
private slots:
    void cellsSortByKindThenValue_data();
    void cellsSortByKindThenValue();
    void textsRankInFrenchCollationAndNewOnesFitBetween();
    void emptyCellsStayLastAndTiesFollowTheirColumn();
    void literalTextsFoldCaseAndAccents_data();
    void literalTextsFoldCaseAndAccents();
    void passMatchesFoldedTextsOrAnExpression_data();
    void passMatchesFoldedTextsOrAnExpression();
};

void TestColumnKeys::cellsSortByKindThenValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");
    QTest::newRow("number") << QVariant(42) << int(SortKey::Number);
    QTest::newRow("date") << QVariant(QDate(2026, 3, 5)) << int(SortKey::Date);
    QTest::newRow("ISO date as text") << QVariant("2026-03-05") << int(SortKey::Date);
    QTest::newRow("ISO time as text") << QVariant("2026-03-05 10:42:00") << int(SortKey::Date);
    // It has the shape of an ISO date, but there is no month 13, so it must sort as a text.
    QTest::newRow("a text like a date that is none") << QVariant("2026-13-45") << int(SortKey::Text);
    QTest::newRow("text") << QVariant("Étude") << int(SortKey::Text);
    QTest::newRow("empty text") << QVariant("") << int(SortKey::Empty);
    // A null value of string type must land in the same kind as the empty text above.
    QTest::newRow("null") << QVariant(QMetaType::fromType<QString>()) << int(SortKey::Empty);
}

void TestColumnKeys::cellsSortByKindThenValue()
{
    QFETCH(QVariant, value);
    QFETCH(int, kind);
    QString text;
    // The key is returned and the text goes through the second argument; only the kind is compared
    // here.
    QCOMPARE(int(SortKey::of(value, &text).kind), kind);
    // The same date whatever the driver gave.
    if (kind == SortKey::Date && value.metaType().id() == QMetaType::QString && value.toString().size() == 10) {
        QString none;
        // The length of 10 picks "2026-03-05" and leaves out the row that has a time. "2026-13-45"
        // is as long, but its kind is Text.
        QCOMPARE(SortKey::of(value, &text).number, SortKey::of(QDate(2026, 3, 5), &none).number);
    }
}

void TestColumnKeys::textsRankInFrenchCollationAndNewOnesFitBetween()
{
    QCollator collator(QLocale(QLocale::French, QLocale::France));
    collator.setNumericMode(true);
    QStandardItemModel model;
    for (const char *text : {"essai 10", "Étude", "abricot", "essai 9", "étude"})
        model.appendRow(new QStandardItem(QString::fromUtf8(text)));
    ColumnKeys column;
    column.build(model, 0, Qt::DisplayRole, collator);
    std::vector<int> order{0, 1, 2, 3, 4};
    std::sort(order.begin(), order.end(), [&column](int a, int b) {
        return ColumnKeys::sortedBefore(column.keys, nullptr, true, size_t(a), size_t(b));
    });
    QStringList sorted;
    for (int row : order)
        sorted << model.item(row)->text();
    // Digits by their number; "étude" after "Étude" only by the tie, not here.
    QCOMPARE(sorted.mid(0, 3), QStringList({"abricot", "essai 9", "essai 10"}));
    // A text seen later takes a rank between its neighbours, and the
    // others keep their order whatever renumbering that took.
    for (int i = 1; i <= 60; ++i) {
        const SortKey key = column.keyOf(QString("abricot%1").arg(QString(i, 'z')), collator);
        QVERIFY(key.number > column.keys[2].number); // abricot
        QVERIFY(key.number < column.keys[3].number); // essai 9
    }
    QVERIFY(column.keys[2].number < column.keys[3].number && column.keys[3].number < column.keys[0].number);
}

void TestColumnKeys::emptyCellsStayLastAndTiesFollowTheirColumn()
{
    QString text;
    // Row 0 is empty, rows 1 and 3 both hold 2, and row 2 holds 1. The tie values run downwards,
    // so that row 3, with 1, must come before row 1, with 3. Ascending gives 2, 3, 1, 0 and
    // descending 3, 1, 2, 0.
    const std::vector<SortKey> keys{SortKey::of(QVariant(""), &text), SortKey::of(2, &text), SortKey::of(1, &text),
                                    SortKey::of(2, &text)};
    const std::vector<SortKey> ties{SortKey::of(4, &text), SortKey::of(3, &text), SortKey::of(2, &text),
                                    SortKey::of(1, &text)};
    for (bool ascending : {true, false}) {
        std::vector<size_t> rows{0, 1, 2, 3};
        // As the proxy's base class asks: the other way round when descending.
        std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) {
            // With the arguments swapped, sortedBefore must answer for the swapped question. In
            // descending order an empty cell therefore counts as before a filled one, and the
            // higher tie value as before the lower, so that both rules come out unreversed.
            return ascending ? ColumnKeys::sortedBefore(keys, &ties, true, a, b)
                             : ColumnKeys::sortedBefore(keys, &ties, false, b, a);
        });
        QCOMPARE(rows.back(), size_t(0));
        // Equal cells by the tie column, ascending in both directions.
        const auto three = std::find(rows.begin(), rows.end(), size_t(3));
        const auto one = std::find(rows.begin(), rows.end(), size_t(1));
        // The sort is stable and row 1 starts ahead of row 3, so this holds only if the tie column
        // really decides.
        QVERIFY(three < one);
    }
}

void TestColumnKeys::literalTextsFoldCaseAndAccents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("ascii") << "Etude"
                           << "etude";
    QTest::newRow("accents") << QString::fromUtf8("ÉTUDE à Nîmes") << QString("etude a nimes");
    QTest::newRow("ligature") << QString::fromUtf8("ﬁn") << QString("fin");
    QTest::newRow("beyond latin") << QString::fromUtf8("Ωμέγα") << QString::fromUtf8("ωμεγα");
}

void TestColumnKeys::literalTextsFoldCaseAndAccents()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(TextFolding::fold(text), folded);
}

void TestColumnKeys::passMatchesFoldedTextsOrAnExpression_data()
{
    QTest::addColumn<bool>("regex");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<int>>("rows");
    // Row 0 matches by its town and row 2 by its note: one matching column is enough.
    QTest::newRow("literal in any column") << false << "lyon" << QList<int>{0, 2};
    // The anchor applies to each cell by itself, and "près de Lyon" does not begin with "Ly".
    QTest::newRow("expression") << true << "^Ly" << QList<int>{0};
    QTest::newRow("no match") << false << "rome" << QList<int>{};
}

void TestColumnKeys::passMatchesFoldedTextsOrAnExpression()
{
    QFETCH(bool, regex);
    QFETCH(QString, pattern);
    QFETCH(QList<int>, rows);
    FilterPass pass;
    pass.regex = regex;
    // A literal pattern is folded just as the cells below are; if only one side were folded,
    // "Lyon" would not be found. An expression stays as written and is matched against unfolded
    // cells.
    pass.pattern = regex ? pattern : TextFolding::fold(pattern);
    pass.rows = 3;
    pass.budgetMs = 1000;
    const QList<QString> towns{"Lyon", "Paris", "Nice"};
    const QList<QString> notes{"", "", "près de Lyon"};
    for (const QList<QString> &column : {towns, notes}) {
        QList<QString> cells;
        for (const QString &cell : column)
            cells << (regex ? cell : TextFolding::fold(cell));
        // The cells are stored by column, with one entry for each of the pass's three rows.
        pass.cells << cells;
    }
    // The flags in accepted are read only after match has returned true.
    QVERIFY(pass.match());
    QList<int> matched;
    for (int row = 0; row < pass.rows; ++row) {
        if (pass.accepted[size_t(row)])
            matched << row;
    }
    QCOMPARE(matched, rows);
}

QTEST_GUILESS_MAIN(TestColumnKeys)
#include "tst_columnkeys.moc"
