#include "list/columnkeys.h"
#include "list/filterproxymodel.h"

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QItemSelectionModel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>

namespace {

// Tests refer to these by position: titles[0] in the expected rows, and rows 1 and 4 when cells
// are edited.
const QStringList titles = {
    "Étude ONCO-3 (ancien protocole)",
    "etude cardio",
    "ÉTUDE PÉDIATRIQUE",
    "a+b formule",
    "aab",
    "[crochet] ouvert",
    "Protocole ﬁnal",
    "Straße",
};

// Replaces the whole content with two-column rows. Without a second text, column 1 holds the first
// one in capitals; otherwise each row gets the same second text. Clearing resets the model, which
// one test uses to check that the filter starts anew.
void fill(QStandardItemModel *model, const QStringList &first, const QString &second = QString())
{
    model->clear();
    for (const QString &text : first)
        model->appendRow({new QStandardItem(text), new QStandardItem(second.isEmpty() ? text.toUpper() : second)});
}

// The texts of column 0 in the proxy's order, so a comparison checks both the rows and their
// places.
QStringList shown(const QAbstractItemModel &proxy)
{
    QStringList texts;
    for (int row = 0; row < proxy.rowCount(); ++row)
        texts << proxy.index(row, 0).data().toString();
    return texts;
}

// Until the pass ends; false if it never does.
bool settled(const FilterProxyModel &proxy, int timeoutMs = 20000)
{
    return QTest::qWaitFor([&proxy] { return !proxy.isFiltering(); }, timeoutMs);
}

// The workers that make a long source's sort keys and folded texts.
CellPreparation *preparation(const FilterProxyModel &proxy)
{
    return proxy.findChild<CellPreparation *>();
}

// Until the workers have made what they were making and the proxy took
// it, once results holds at least one of their results.
bool prepared(const FilterProxyModel &proxy, const QSignalSpy &results, int timeoutMs = 20000)
{
    return QTest::qWaitFor([&] { return !results.isEmpty() && !preparation(proxy)->isCurrent(); }, timeoutMs);
}

} // namespace

class TestFilterProxyModel : public QObject
{
    Q_OBJECT
private slots:
    void shownRows_data();
    void shownRows();
    void invalidExpressionReported();
    void costlyExpressionRefusedWithoutBlocking();
    void newTextCancelsRunningPass();
    void followsSourceAndColumn();
    void longListSortsAndFiltersAsAShortOne();
    void rowsArrivingInBatches_data();
    void rowsArrivingInBatches();
    void sortGivesTheOrderOfAComparisonSort_data();
    void sortGivesTheOrderOfAComparisonSort();
    void changesAfterASortKeepOrderAndSelection_data();
    void changesAfterASortKeepOrderAndSelection();
    void filterAndSortInEitherOrder_data();
    void filterAndSortInEitherOrder();
    void sortAskedBeforeItsKeysAreMade();
};

void TestFilterProxyModel::shownRows_data()
{
    QTest::addColumn<bool>("regex");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");

    // The test starts from the filter "o", which hides three titles, so an empty text has rows to
    // bring back.
    QTest::newRow("empty shows all") << false << "" << titles;
    QTest::newRow("paren is text") << false << "(ancien" << QStringList{titles[0]};
    QTest::newRow("plus is text") << false << "a+b" << QStringList{"a+b formule"};
    QTest::newRow("bracket is text") << false << "[" << QStringList{"[crochet] ouvert"};
    // Both the pattern and the cells are folded: "etude" finds "Étude", and "ÉTUDE" below finds
    // "etude".
    QTest::newRow("no accent finds accents")
        << false << "etude" << QStringList{titles[0], "etude cardio", "ÉTUDE PÉDIATRIQUE"};
    QTest::newRow("accents and case find plain")
        << false << "ÉTUDE" << QStringList{titles[0], "etude cardio", "ÉTUDE PÉDIATRIQUE"};
    QTest::newRow("inner accent") << false << "pediatrique" << QStringList{"ÉTUDE PÉDIATRIQUE"};
    QTest::newRow("ligature") << false << "final" << QStringList{"Protocole ﬁnal"};
    QTest::newRow("no match") << false << "zzz" << QStringList{};
    // Here the plus repeats the a, so "aab" matches, while "a+b formule" has a plus sign between
    // its letters and does not.
    QTest::newRow("regex plus") << true << "a+b" << QStringList{"aab"};
    // Case is ignored but accents are not, unlike in literal mode: "etude cardio" is missing.
    QTest::newRow("regex anchored, case-insensitive")
        << true << "^étude" << QStringList{titles[0], "ÉTUDE PÉDIATRIQUE"};
    QTest::newRow("regex class") << true << "\\d" << QStringList{titles[0]};
    QTest::newRow("regex escaped bracket") << true << "^\\[" << QStringList{"[crochet] ouvert"};
    // The ß has to count as a letter, which needs Unicode classes; the titles with spaces fail
    // between the anchors.
    QTest::newRow("regex unicode word") << true << "^\\w+$" << QStringList{"aab", "Straße"};
}

void TestFilterProxyModel::shownRows()
{
    QFETCH(bool, regex);
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);

    QStandardItemModel source;
    fill(&source, titles);
    FilterProxyModel proxy;
    proxy.setSourceModel(&source);
    // Watches the proxy's signals and indexes during the changes, and fails the test if they break
    // the rules of item models.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // From another filter, so that applying this one changes rows.
    proxy.setFilterText("o");
    QVERIFY(settled(proxy));
    // The mode changes while "o" is still the text, and the pattern follows without a wait, so the
    // last setting has to win.
    proxy.setRegularExpressionMode(regex);
    proxy.setFilterText(pattern);
    QVERIFY(settled(proxy));
    QCOMPARE(proxy.errorText(), QString());
    QCOMPARE(shown(proxy), expected);
}

void TestFilterProxyModel::invalidExpressionReported()
{
    QStandardItemModel source;
    fill(&source, titles);
    FilterProxyModel proxy;
    proxy.setSourceModel(&source);
    QSignalSpy states(&proxy, &FilterProxyModel::filterStateChanged);
    proxy.setFilterText("cardio");
    QVERIFY(settled(proxy));
    QCOMPARE(shown(proxy), QStringList{"etude cardio"});

    proxy.setRegularExpressionMode(true);
    proxy.setFilterText("(ancien");
    // There is no wait here: an expression that does not compile is reported within the call, and
    // no pass may be left running.
    QVERIFY(!proxy.isFiltering());
    QVERIFY2(proxy.errorText().startsWith("Expression invalide"), qPrintable(proxy.errorText()));
    // The signal carries the same message as errorText, so a listener needs no second call.
    QCOMPARE(states.last().at(0).toString(), proxy.errorText());
    // The last applied rows stay; the invalid text matches nothing.
    QCOMPARE(shown(proxy), QStringList{"etude cardio"});

    // The same text taken literally is fine.
    proxy.setRegularExpressionMode(false);
    QVERIFY(settled(proxy));
    QCOMPARE(proxy.errorText(), QString());
    QCOMPARE(shown(proxy), QStringList{titles[0]});
}

void TestFilterProxyModel::costlyExpressionRefusedWithoutBlocking()
{
    // Every row of a's makes (a|aa)+$ backtrack to PCRE2's match limit.
    QStandardItemModel source;
    QStringList rows;
    for (int i = 0; i < 100000; ++i)
        rows << (i % 2 ? QString("Protocole %1").arg(i) : QString(40, 'a') + "b");
    fill(&source, rows, "x");
    FilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.setRegularExpressionMode(true);
    proxy.setFilterText("^Protocole 1");
    QVERIFY(settled(proxy));
    const int before = proxy.rowCount();
    QCOMPARE(before, 5556); // 1, 11.., 1xxxx among the odd numbers

    // Matched on a worker: the call returns before the rows are known
    // (how long the window's thread is held is bench_filter's).
    proxy.setFilterText("(a|aa)+$");
    QVERIFY(proxy.isFiltering());
    QVERIFY(settled(proxy));
    QVERIFY2(proxy.errorText().startsWith("Expression trop coûteuse"), qPrintable(proxy.errorText()));
    QCOMPARE(proxy.rowCount(), before);
}

void TestFilterProxyModel::newTextCancelsRunningPass()
{
    QStandardItemModel source;
    QStringList rows;
    for (int i = 0; i < 100000; ++i)
        rows << (i % 1000 ? QString(40, 'a') + "b" : QString("Étude %1").arg(i));
    fill(&source, rows, "x");
    FilterProxyModel proxy;
    proxy.setSourceModel(&source);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy states(&proxy, &FilterProxyModel::filterStateChanged);
    proxy.setRegularExpressionMode(true);
    proxy.setFilterText("(a|aa)+$");
    // Well into matching on the worker.
    QTest::qWait(300);
    QVERIFY(proxy.isFiltering());
    proxy.setFilterText("^étude");
    QVERIFY(settled(proxy));
    QCOMPARE(proxy.rowCount(), 100);
    QCOMPARE(proxy.errorText(), QString());
    // The dropped pass reports nothing, even after its budget.
    QTest::qWait(proxy.expressionBudget());
    for (const QList<QVariant> &state : std::as_const(states))
        QCOMPARE(state.at(0).toString(), QString());
    QCOMPARE(proxy.rowCount(), 100);
}

void TestFilterProxyModel::followsSourceAndColumn()
{
    QStandardItemModel source;
    fill(&source, titles);
    FilterProxyModel proxy;
    proxy.setSourceModel(&source);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setFilterText("cardio");
    QVERIFY(settled(proxy));
    QCOMPARE(shown(proxy), QStringList{"etude cardio"});

    // An edited cell is read again.
    source.setData(source.index(4, 0), "Cardiologie");
    // Row 4 was "aab" and hidden; its new text must make it appear without the filter being set
    // again.
    QVERIFY(settled(proxy));
    QCOMPARE(shown(proxy), (QStringList{"etude cardio", "Cardiologie"}));
    source.setData(source.index(1, 0), "etude rein");
    QVERIFY(settled(proxy));
    QCOMPARE(shown(proxy), QStringList{"Cardiologie"});

    // Inserted and removed rows keep the others' flags in place.
    source.insertRow(0, {new QStandardItem("cardio 2"), new QStandardItem("x")});
    source.insertRow(2, {new QStandardItem("rien"), new QStandardItem("x")});
    QVERIFY(settled(proxy));
    // Had the flags not moved with their rows, the second insertion would have shown a neighbour
    // in place of "Cardiologie".
    QCOMPARE(shown(proxy), (QStringList{"cardio 2", "Cardiologie"}));
    source.removeRow(0);
    QVERIFY(settled(proxy));
    QCOMPARE(shown(proxy), QStringList{"Cardiologie"});

    // Another column: its own cells, read for the first time.
    proxy.setFilterText("PÉDIATRIQUE");
    QVERIFY(settled(proxy));
    // After the insertions and the removal, row 4 is "a+b formule". Its column 1 changes while the
    // filter still reads column 0, so the new text has to be there when the column is switched.
    source.setData(source.index(4, 1), "pédiatrique aussi");
    proxy.setFilterKeyColumn(1);
    QVERIFY(settled(proxy));
    QCOMPARE(shown(proxy), (QStringList{"ÉTUDE PÉDIATRIQUE", "a+b formule"}));

    // A reset source is filtered anew.
    fill(&source, {"un", "Étude deux", "trois"});
    // The filter is still on column 1 and must settle on the new rows before the column changes
    // back.
    QVERIFY(settled(proxy));
    proxy.setFilterKeyColumn(0);
    proxy.setFilterText("etude");
    QVERIFY(settled(proxy));
    QCOMPARE(shown(proxy), QStringList{"Étude deux"});
    proxy.setFilterText(QString());
    // An empty text needs no matching, so the rows are back at once.
    QVERIFY(!proxy.isFiltering());
    QCOMPARE(proxy.rowCount(), 3);
}

// Column 1 of the rows shown, in order.
QList<int> shownNumbers(const QAbstractItemModel &proxy)
{
    // The number in column 1 names a source row, so equal texts can still be told apart.
    QList<int> numbers;
    for (int row = 0; row < proxy.rowCount(); ++row)
        numbers << proxy.index(row, 1).data().toInt();
    return numbers;
}

// Texts in French collation with digits by number, empty last in both
// directions, equal texts by column 1 upwards.
QList<int> expectedOrder(const QAbstractItemModel &source, Qt::SortOrder order)
{
    // The reference uses QCollator directly and none of the proxy's keys, so the two can only
    // agree if both are right.
    QCollator collator(QLocale(QLocale::French, QLocale::France));
    collator.setNumericMode(true);
    QList<int> numbers;
    for (int row = 0; row < source.rowCount(); ++row)
        numbers << source.index(row, 1).data().toInt();
    // The number is the key, so it must differ from row to row.
    QHash<int, QString> texts;
    for (int row = 0; row < source.rowCount(); ++row)
        texts.insert(source.index(row, 1).data().toInt(), source.index(row, 0).data().toString());
    std::sort(numbers.begin(), numbers.end(), [&](int left, int right) {
        const QString &a = texts[left];
        const QString &b = texts[right];
        // If just one text is empty, the other goes first. The sort order is not looked at, which
        // keeps empty cells last both ways.
        if (a.isEmpty() != b.isEmpty())
            return b.isEmpty();
        // Two empty texts count as equal and go on to the number, as do texts that the collation
        // does not tell apart.
        const int compared = a.isEmpty() ? 0 : collator.compare(a, b);
        if (compared != 0)
            return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
        return left < right;
    });
    return numbers;
}

void TestFilterProxyModel::longListSortsAndFiltersAsAShortOne()
{
    // Long enough for its cells to be prepared on workers; the order and
    // the rows found must not depend on it, nor on the changes after.
    const QStringList words = {"Étude 10", "étude 9", "ETUDE 100", "Ébène",   "ebene",     "zèbre", "Zebre",
                               "",         "cœur",    "coeur",     "Abricot", "abricot 2", "Œuvre"};
    QRandomGenerator random(13);
    QStandardItemModel source;
    auto appendRows = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const int number = source.rowCount();
            source.appendRow({new QStandardItem(words.at(int(random.bounded(words.size())))
                                                + (random.bounded(3) == 0 ? QString(" %1").arg(number) : QString())),
                              new QStandardItem(QString::number(number))});
        }
    };
    appendRows(6000);
    FilterProxyModel proxy;
    QSignalSpy results(preparation(proxy), &CellPreparation::prepared);
    proxy.setSourceModel(&source);
    proxy.setTieBreakColumn(1);
    QVERIFY(prepared(proxy, results));
    proxy.sort(0, Qt::AscendingOrder);
    QCOMPARE(shownNumbers(proxy), expectedOrder(source, Qt::AscendingOrder));
    proxy.sort(0, Qt::DescendingOrder);
    QCOMPARE(shownNumbers(proxy), expectedOrder(source, Qt::DescendingOrder));

    // Changed cells, a text no cell had and an emptied one, find their
    // place among the others.
    proxy.sort(0, Qt::AscendingOrder);
    source.setData(source.index(10, 0), "abricot 10");
    source.setData(source.index(11, 0), "Aa premier");
    source.setData(source.index(12, 0), QString());
    source.setData(source.index(13, 0), "zzz dernier");
    source.setData(source.index(14, 0), "Ébène 3");
    QCOMPARE(shownNumbers(proxy), expectedOrder(source, Qt::AscendingOrder));

    // Rows added in one batch, as a load brings them, then filled.
    const int before = source.rowCount();
    results.clear();
    source.insertRows(before, 800);
    for (int row = before; row < source.rowCount(); ++row) {
        source.setData(source.index(row, 0), words.at(int(random.bounded(words.size()))));
        source.setData(source.index(row, 1), QString::number(row));
    }
    QCOMPARE(shownNumbers(proxy), expectedOrder(source, Qt::AscendingOrder));
    QVERIFY(prepared(proxy, results));
    source.setData(source.index(15, 0), "abricot 1");
    QCOMPARE(shownNumbers(proxy), expectedOrder(source, Qt::AscendingOrder));

    // A keystroke finds the same rows as a plain reading of the cells.
    auto withEtude = [&source] {
        int found = 0;
        for (int row = 0; row < source.rowCount(); ++row) {
            const QString text = source.index(row, 0).data().toString();
            found += text.startsWith("Étude") || text.startsWith("étude") || text.startsWith("ETUDE");
        }
        return found;
    };
    proxy.setFilterText("etude");
    QVERIFY(settled(proxy));
    QCOMPARE(proxy.rowCount(), withEtude());
    source.setData(source.index(16, 0), "Ébène");
    source.setData(source.index(17, 0), "Étude ajoutée");
    QVERIFY(settled(proxy));
    QCOMPARE(proxy.rowCount(), withEtude());
}

namespace {

// Rows that come in batches with their values, as a list's load brings them.
class GrowingModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_texts.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        // Column 1 is the row number itself, so ties are settled by order of arrival, and a number
        // shown can be used as a source row.
        return index.column() == 0 ? QVariant(m_texts.at(index.row())) : QVariant(index.row());
    }
    // The values are in place when the insertion is announced, whereas insertRows on a standard
    // model announces empty rows. The list must hold at least one text, or the last row would come
    // before the first.
    void append(const QStringList &texts)
    {
        // The last row is included in the range: 700 texts after 2500 rows give 2500 to 3199.
        beginInsertRows(QModelIndex(), rowCount(), rowCount() + int(texts.size()) - 1);
        m_texts.append(texts);
        endInsertRows();
    }

private:
    QStringList m_texts;
};

bool isEtude(const QString &text)
{
    return text.startsWith("Étude") || text.startsWith("étude") || text.startsWith("ETUDE");
}

} // namespace

void TestFilterProxyModel::rowsArrivingInBatches_data()
{
    QTest::addColumn<int>("sortAfter");
    QTest::addColumn<int>("filterAfter");
    // The numbers are the batches, out of eight, after which the sort and the filter are set.
    QTest::newRow("sorted and filtered as the last batch comes") << 8 << 8;
    QTest::newRow("sorted and filtered while batches come") << 3 << 5;
    QTest::newRow("filtered first, then sorted, while batches come") << 6 << 2;
}

void TestFilterProxyModel::rowsArrivingInBatches()
{
    // The cells of the batches read so far are being prepared when the sort
    // or the keystroke comes: neither may lose, misplace or miss a row.
    QFETCH(int, sortAfter);
    QFETCH(int, filterAfter);
    const QStringList words = {"Étude 10", "étude 9", "ETUDE 100", "Ébène", "ebene", "zèbre", "Zebre", "", "cœur",
                               "coeur", "Abricot", "abricot 2", "Œuvre",
                               // Equal in collation, written two ways: their rows keep the tie-break order.
                               QString::fromUtf8("Épice"), QString::fromUtf8("E\u0301pice")};
    QRandomGenerator random(21);
    GrowingModel source;
    FilterProxyModel proxy;
    QSignalSpy results(preparation(proxy), &CellPreparation::prepared);
    proxy.setSourceModel(&source);
    proxy.setTieBreakColumn(1);
    for (int batch = 1; batch <= 8; ++batch) {
        QStringList texts;
        for (int i = batch == 1 ? 2500 : 700; i > 0; --i) {
            texts << words.at(int(random.bounded(words.size())))
                    + (random.bounded(3) == 0 ? QString(" %1").arg(source.rowCount() + texts.size()) : QString());
        }
        source.append(texts);
        QTest::qWait(10);
        if (batch == sortAfter)
            proxy.sort(0, Qt::AscendingOrder);
        if (batch == filterAfter)
            proxy.setFilterText("etude");
    }
    QVERIFY(settled(proxy));
    QList<int> expected;
    for (const int number : expectedOrder(source, Qt::AscendingOrder)) {
        if (isEtude(source.index(number, 0).data().toString()))
            expected << number;
    }
    QCOMPARE(shownNumbers(proxy), expected);
    // Once the workers are done too.
    QVERIFY(prepared(proxy, results));
    proxy.sort(0, Qt::DescendingOrder);
    proxy.setFilterText(QString());
    QCOMPARE(shownNumbers(proxy), expectedOrder(source, Qt::DescendingOrder));
}

namespace {

// The list's order as it was made before: a stable comparison sort of the
// cells' keys, through QSortFilterProxyModel.
class ComparisonSort : public QSortFilterProxyModel
{
public:
    explicit ComparisonSort(int tieColumn) : m_tieColumn(tieColumn) { m_collator.setNumericMode(true); }
    void sort(int column, Qt::SortOrder order) override
    {
        m_keys.build(*sourceModel(), column, Qt::DisplayRole, m_collator);
        m_hasTies = m_tieColumn >= 0 && m_tieColumn != column;
        if (m_hasTies)
            m_ties.build(*sourceModel(), m_tieColumn, Qt::DisplayRole, m_collator);
        QSortFilterProxyModel::sort(column, order);
    }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        return ColumnKeys::sortedBefore(m_keys.keys, m_hasTies ? &m_ties.keys : nullptr,
                                        sortOrder() == Qt::AscendingOrder, size_t(left.row()), size_t(right.row()));
    }

private:
    int m_tieColumn;
    bool m_hasTies = false;
    QCollator m_collator{QLocale(QLocale::French, QLocale::France)};
    ColumnKeys m_keys;
    ColumnKeys m_ties;
};

QList<int> comparedOrder(QAbstractItemModel &source, int column, Qt::SortOrder order, int tieColumn)
{
    ComparisonSort reference(tieColumn);
    reference.setSourceModel(&source);
    reference.sort(column, order);
    QList<int> rows;
    for (int row = 0; row < reference.rowCount(); ++row)
        rows << reference.mapToSource(reference.index(row, 0)).row();
    return rows;
}

QList<int> sourceRows(const QAbstractProxyModel &proxy)
{
    QList<int> rows;
    for (int row = 0; row < proxy.rowCount(); ++row)
        rows << proxy.mapToSource(proxy.index(row, 0)).row();
    return rows;
}

bool sortShown(const FilterProxyModel &proxy, int timeoutMs = 20000)
{
    return QTest::qWaitFor([&proxy] { return !proxy.isSorting() && !proxy.isFiltering(); }, timeoutMs);
}

const QStringList sortWords = {"Étude 10",
                               "étude 9",
                               "ETUDE 100",
                               "Ébène",
                               "ebene",
                               "zèbre",
                               "Zebre",
                               "cœur",
                               "coeur",
                               "Abricot",
                               "abricot 2",
                               "Œuvre",
                               QString::fromUtf8("Épice"),
                               QString::fromUtf8("E\u0301pice"),
                               "éTUDE 9"};

// Whatever the case and the accents.
bool foldedContains(const QString &text, const QString &plain)
{
    QString folded;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded += c.toLower();
    }
    return folded.contains(plain);
}

// A cell of the kind asked, drawn from few values so that many are equal.
QVariant cellOf(const QString &kind, QRandomGenerator &random)
{
    const int pick = int(random.bounded(40));
    if (kind == "whole numbers")
        return pick - 20;
    if (kind == "decimals")
        return (pick - 20) / 8.0 + (pick % 3 == 0 ? 1e12 : 0.0);
    if (kind == "dates")
        return QDate(2020, 1, 1).addDays(pick * 37);
    if (kind == "date times")
        return QDateTime(QDate(2024, 5, 1 + pick % 28), QTime(pick % 24, pick % 7));
    if (kind == "dates as text")
        return pick % 2
            ? QString("2024-03-%1").arg(1 + pick % 28, 2, 10, QChar('0'))
            : QString("2024-03-%1 10:%2:00").arg(1 + pick % 28, 2, 10, QChar('0')).arg(pick, 2, 10, QChar('0'));
    if (kind == "texts")
        return sortWords.at(pick % sortWords.size()) + (pick % 5 == 0 ? QString(" %1").arg(pick) : QString());
    if (kind == "mixed, empty and null") {
        switch (pick % 6) {
        case 0:
            return QVariant();
        case 1:
            return QString();
        case 2:
            return pick;
        case 3:
            return QDate(2021, 1, 1).addDays(pick);
        default:
            return sortWords.at(pick % sortWords.size());
        }
    }
    return QString("même"); // every cell equal
}

// Column 0: cells of the kind; column 1: numbers with repeats, the ties.
void fillKind(QStandardItemModel *source, const QString &kind, int rows, quint32 seed)
{
    QRandomGenerator random(seed);
    source->clear();
    source->setColumnCount(2);
    source->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        source->setData(source->index(row, 0), cellOf(kind, random));
        source->setData(source->index(row, 1), int(random.bounded(qMax(1, rows / 3))));
    }
}

} // namespace

void TestFilterProxyModel::sortGivesTheOrderOfAComparisonSort_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<bool>("ties");
    // Short lists have their keys made on the window's thread, long ones
    // on workers; both must give the comparison's order.
    for (const char *kind : {"whole numbers", "decimals", "dates", "date times", "dates as text", "texts",
                             "mixed, empty and null", "all equal"}) {
        for (const int rows : {60, 3000}) {
            for (const bool ascending : {true, false}) {
                for (const bool ties : {false, true}) {
                    QTest::addRow("%s, %d rows, %s, %s", kind, rows, ascending ? "ascending" : "descending",
                                  ties ? "ties by column 1" : "ties by row")
                        << QString(kind) << rows << ascending << ties;
                }
            }
        }
    }
}

void TestFilterProxyModel::sortGivesTheOrderOfAComparisonSort()
{
    QFETCH(QString, kind);
    QFETCH(int, rows);
    QFETCH(bool, ascending);
    QFETCH(bool, ties);
    QStandardItemModel source;
    fillKind(&source, kind, rows, quint32(qHash(kind)) + quint32(rows));
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    FilterProxyModel proxy;
    proxy.setSourceModel(&source);
    if (ties)
        proxy.setTieBreakColumn(1);
    proxy.sort(0, order);
    QVERIFY(sortShown(proxy));
    QCOMPARE(sourceRows(proxy), comparedOrder(source, 0, order, ties ? 1 : -1));
    // The other way, then back: from the ranks already made.
    proxy.sort(0, ascending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QVERIFY(!proxy.isSorting());
    proxy.sort(0, order);
    QCOMPARE(sourceRows(proxy), comparedOrder(source, 0, order, ties ? 1 : -1));
    // The ties' own column.
    proxy.sort(1, order);
    QVERIFY(sortShown(proxy));
    QCOMPARE(sourceRows(proxy), comparedOrder(source, 1, order, -1));
}

void TestFilterProxyModel::changesAfterASortKeepOrderAndSelection_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("ascending");
    for (const char *change : {"one row inserted", "rows inserted then filled", "one row removed", "a block removed",
                               "a sorted cell changed", "a cell emptied", "a tie changed",
                               "a cell changed to an equal text", "the current row moved", "a selected row removed"}) {
        for (const bool ascending : {true, false})
            QTest::addRow("%s, %s", change, ascending ? "ascending" : "descending") << QString(change) << ascending;
    }
}

void TestFilterProxyModel::changesAfterASortKeepOrderAndSelection()
{
    QFETCH(QString, change);
    QFETCH(bool, ascending);
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    // Column 1 is an id: unique, so that the rows selected can be named.
    QStandardItemModel source;
    fillKind(&source, "texts", 3000, 5);
    for (int row = 0; row < source.rowCount(); ++row)
        source.setData(source.index(row, 1), row);
    FilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.setTieBreakColumn(1);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.sort(0, order);
    QVERIFY(sortShown(proxy));

    QItemSelectionModel selection(&proxy);
    const auto idAt = [&proxy](int row) { return proxy.index(row, 1).data().toInt(); };
    const QList<int> selectedRows = {3, 4, 1500, 2999};
    for (const int row : selectedRows)
        selection.select(proxy.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.setCurrentIndex(proxy.index(1500, 0), QItemSelectionModel::NoUpdate);
    QSet<int> selectedIds;
    for (const int row : selectedRows)
        selectedIds.insert(idAt(row));
    int currentId = idAt(1500);
    const int currentSourceRow = proxy.mapToSource(proxy.index(1500, 0)).row();

    QRandomGenerator random(9);
    if (change == "one row inserted") {
        source.insertRow(1200, {new QStandardItem("Aa nouveau"), new QStandardItem("9000")});
        source.setData(source.index(1200, 1), 9000);
    } else if (change == "rows inserted then filled") {
        // Empty at first (last in both directions), then each takes its place.
        source.insertRows(700, 400);
        for (int row = 700; row < 1100; ++row) {
            source.setData(source.index(row, 0), cellOf("texts", random));
            source.setData(source.index(row, 1), 10000 + row);
        }
    } else if (change == "one row removed") {
        source.removeRow(10);
    } else if (change == "a block removed") {
        source.removeRows(100, 900);
    } else if (change == "a sorted cell changed") {
        source.setData(source.index(20, 0), "Aa premier");
        source.setData(source.index(21, 0), "zzz dernier");
    } else if (change == "a cell emptied") {
        source.setData(source.index(22, 0), QString());
    } else if (change == "a tie changed") {
        source.setData(source.index(23, 1), -1);
    } else if (change == "a cell changed to an equal text") {
        source.setData(source.index(24, 0), QString::fromUtf8("E\u0301pice"));
        source.setData(source.index(25, 0), QString::fromUtf8("Épice"));
    } else if (change == "the current row moved") {
        source.setData(source.index(currentSourceRow, 0), "Aa premier");
    } else if (change == "a selected row removed") {
        source.removeRow(currentSourceRow);
        selectedIds.remove(currentId);
        currentId = -1;
    }
    QVERIFY(sortShown(proxy));
    QCOMPARE(sourceRows(proxy), comparedOrder(source, 0, order, 1));
    // The same records stay selected and current, wherever they went,
    // unless they left.
    QSet<int> ids;
    for (int row = 0; row < source.rowCount(); ++row)
        ids.insert(source.index(row, 1).data().toInt());
    selectedIds.intersect(ids);
    if (!ids.contains(currentId))
        currentId = -1;
    QSet<int> stillSelected;
    for (const QModelIndex &index : selection.selectedRows())
        stillSelected.insert(idAt(index.row()));
    QCOMPARE(stillSelected, selectedIds);
    if (currentId >= 0)
        QCOMPARE(idAt(selection.currentIndex().row()), currentId);
    // Sorted again from scratch, the order is the same.
    proxy.sort(0, ascending ? Qt::DescendingOrder : Qt::AscendingOrder);
    proxy.sort(0, order);
    QVERIFY(sortShown(proxy));
    QCOMPARE(sourceRows(proxy), comparedOrder(source, 0, order, 1));
}

void TestFilterProxyModel::filterAndSortInEitherOrder_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("filter, then sort") << QStringList{"filter", "wait", "sort descending"};
    QTest::newRow("sort, then filter") << QStringList{"sort descending", "wait", "filter"};
    QTest::newRow("sort while the pass runs") << QStringList{"filter", "sort descending"};
    QTest::newRow("filter, sort, then the filter goes")
        << QStringList{"filter", "sort descending", "wait", "no filter"};
    QTest::newRow("filter and sort, then cells change")
        << QStringList{"filter", "sort descending", "wait", "change cells"};
    QTest::newRow("sort, filter, sort back") << QStringList{"sort descending", "filter", "wait", "sort ascending"};
}

void TestFilterProxyModel::filterAndSortInEitherOrder()
{
    QFETCH(QStringList, steps);
    QStandardItemModel source;
    fillKind(&source, "texts", 4000, 11);
    FilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.setTieBreakColumn(1);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    Qt::SortOrder order = Qt::AscendingOrder;
    bool filtered = false;
    proxy.sort(0, order);
    for (const QString &step : std::as_const(steps)) {
        if (step == "filter") {
            proxy.setFilterText("etude");
            filtered = true;
        } else if (step == "no filter") {
            proxy.setFilterText(QString());
            filtered = false;
        } else if (step.startsWith("sort")) {
            order = step.endsWith("descending") ? Qt::DescendingOrder : Qt::AscendingOrder;
            proxy.sort(0, order);
        } else if (step == "change cells") {
            source.setData(source.index(5, 0), "Étude aa");
            source.setData(source.index(6, 0), "zèbre");
            source.setData(source.index(7, 0), "étude zz");
        } else {
            QVERIFY(sortShown(proxy));
        }
    }
    QVERIFY(sortShown(proxy));
    QList<int> expected;
    for (const int row : comparedOrder(source, 0, order, 1)) {
        if (!filtered || foldedContains(source.index(row, 0).data().toString(), "etude"))
            expected << row;
    }
    QCOMPARE(sourceRows(proxy), expected);
}

void TestFilterProxyModel::sortAskedBeforeItsKeysAreMade()
{
    // The workers have not read a row when the sort comes, too many to
    // read at once: it is shown once they are done, with the rows that
    // changed meanwhile.
    QStandardItemModel source;
    fillKind(&source, "texts", 20000, 17);
    FilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.setTieBreakColumn(1);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.sort(0, Qt::DescendingOrder);
    QVERIFY(proxy.isSorting());
    QCOMPARE(proxy.sortColumn(), 0);
    QCOMPARE(proxy.sortOrder(), Qt::DescendingOrder);
    source.setData(source.index(3, 0), "Aa premier");
    source.appendRow({new QStandardItem("zzz ajouté"), new QStandardItem("4")});
    QVERIFY(sortShown(proxy));
    QCOMPARE(sourceRows(proxy), comparedOrder(source, 0, Qt::DescendingOrder, 1));
}

QTEST_MAIN(TestFilterProxyModel)
#include "tst_filterproxymodel.moc"
