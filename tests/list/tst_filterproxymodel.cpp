/*
 * Checks the filtering and sorting of FilterProxyModel against lists worked out directly from the
 * source model. A filter may run in the background, so the tests set a text, wait with settled
 * until isFiltering is false, and only then read the rows and the error text. Sort results are
 * read at once. Long lists and rows that come in batches check that work done on other threads
 * changes neither the order nor the rows found, and the costly expressions check that the event
 * loop keeps running and that a pass can be dropped.
 */
#include "list/filterproxymodel.h"

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QRandomGenerator>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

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
    // Waiting goes through qWait, which handles events between two looks at the proxy. The probe
    // in longestBlockMs fires from this same loop.
    QDeadlineTimer deadline(timeoutMs);
    while (proxy.isFiltering() && !deadline.hasExpired())
        QTest::qWait(2);
    return !proxy.isFiltering();
}

// Longest gap between two turns of the event loop until the proxy settles.
int longestBlockMs(const FilterProxyModel &proxy)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(1);
    // A timer that cannot fire means a blocked loop. With turns at 1, 2 and 250 ms, the longest
    // gap is 248.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = qMax(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    probe.start();
    settled(proxy);
    // The stretch since the last turn is counted as well, as a block at the very end has no later
    // turn to record it.
    return int(qMax(longest, clock.elapsed() - last));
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
    // Even rows hold 40 a's and a b, which the expression can split in a huge number of ways
    // before it fails. Odd rows hold "Protocole" and their number.
    for (int i = 0; i < 100000; ++i)
        rows << (i % 2 ? QString("Protocole %1").arg(i) : QString(40, 'a') + "b");
    fill(&source, rows, "x");
    FilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.setRegularExpressionMode(true);
    proxy.setFilterText("^Protocole 1");
    QVERIFY(settled(proxy));
    const int before = proxy.rowCount();
    // By number of digits, the odd numbers that begin with 1 are 1 + 5 + 50 + 500 + 5000 = 5556.
    QCOMPARE(before, 5556); // 1, 11.., 1xxxx among the odd numbers

    QElapsedTimer clock;
    clock.start();
    proxy.setFilterText("(a|aa)+$");
    // The call returns with the pass still under way.
    QVERIFY(proxy.isFiltering());
    const int blocked = longestBlockMs(proxy);
    // longestBlockMs drops the answer of settled, so a pass that never ended is caught here.
    QVERIFY(settled(proxy));
    QVERIFY2(proxy.errorText().startsWith("Expression trop coûteuse"), qPrintable(proxy.errorText()));
    // A refused expression leaves the rows of the last filter that was applied.
    QCOMPARE(proxy.rowCount(), before);
    // Matching on the model's thread would block for the whole budget.
    QVERIFY2(blocked < proxy.expressionBudget() / 2, qPrintable(QString("blocked %1 ms").arg(blocked)));
    QVERIFY2(clock.elapsed() < 10 * proxy.expressionBudget(), qPrintable(QString::number(clock.elapsed())));
}

void TestFilterProxyModel::newTextCancelsRunningPass()
{
    QStandardItemModel source;
    QStringList rows;
    // Only multiples of 1000 hold "Étude": 0, 1000 and so on up to 99000, which makes 100 rows.
    // The others keep the costly expression busy.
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
    // The test proves something only if the first pass is still running when the new text comes.
    QVERIFY(proxy.isFiltering());
    QElapsedTimer clock;
    clock.start();
    proxy.setFilterText("^étude");
    QVERIFY(settled(proxy));
    // The new pass must not wait until the old one has used up its budget.
    QVERIFY(clock.elapsed() < proxy.expressionBudget());
    QCOMPARE(proxy.rowCount(), 100);
    QCOMPARE(proxy.errorText(), QString());
    // The dropped pass reports nothing, even after its budget.
    QTest::qWait(proxy.expressionBudget());
    // The first argument of the signal is the error text; a late refusal of the dropped pass would
    // appear here.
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
    const QStringList words = {"Étude 10", "étude 9", "ETUDE 100", "Ébène", "ebene", "zèbre",
                               "Zebre", "", "cœur", "coeur", "Abricot", "abricot 2", "Œuvre"};
    QRandomGenerator random(13);
    QStandardItemModel source;
    // About one text in three gets its row number and is mostly unique; the others repeat, which
    // leaves many ties for column 1 to settle.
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
    proxy.setSourceModel(&source);
    proxy.setTieBreakColumn(1);
    // Gives the workers time to finish, so that this first sort can use keys that are ready.
    QTest::qWait(1500);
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
    // Read right after the edits, with no wait: a changed cell must not be sorted by its old key.
    QCOMPARE(shownNumbers(proxy), expectedOrder(source, Qt::AscendingOrder));

    // Rows added in one batch, as a load brings them, then filled.
    const int before = source.rowCount();
    source.insertRows(before, 800);
    // Column 0 is set while column 1 is still empty, so the tie value of a row comes after its
    // text and still has to move the row into place.
    for (int row = before; row < source.rowCount(); ++row) {
        source.setData(source.index(row, 0), words.at(int(random.bounded(words.size()))));
        source.setData(source.index(row, 1), QString::number(row));
    }
    QCOMPARE(shownNumbers(proxy), expectedOrder(source, Qt::AscendingOrder));
    QTest::qWait(1500);
    // One more edit after the pause, when any background work on the added rows has had time to
    // end.
    source.setData(source.index(15, 0), "abricot 1");
    QCOMPARE(shownNumbers(proxy), expectedOrder(source, Qt::AscendingOrder));

    // A keystroke finds the same rows as a plain reading of the cells.
    auto withEtude = [&source] {
        int found = 0;
        for (int row = 0; row < source.rowCount(); ++row) {
            const QString text = source.index(row, 0).data().toString();
            // These three spellings cover the words of the list that fold to "etude", and the edit
            // below keeps to them.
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
    // The count is taken again, as the two edits may have removed one row and added another.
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
    const QStringList words = {"Étude 10", "étude 9", "ETUDE 100", "Ébène", "ebene", "zèbre",
                               "Zebre", "", "cœur", "coeur", "Abricot", "abricot 2", "Œuvre",
                               // Equal in collation, written two ways: their rows keep the tie-break order.
                               QString::fromUtf8("Épice"), QString::fromUtf8("E\u0301pice")};
    QRandomGenerator random(21);
    GrowingModel source;
    FilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.setTieBreakColumn(1);
    // The first batch has 2500 rows and the seven others 700 each, 7400 in all.
    for (int batch = 1; batch <= 8; ++batch) {
        QStringList texts;
        for (int i = batch == 1 ? 2500 : 700; i > 0; --i) {
            // The number added is the row that the text will have: the rows already in the model
            // plus the texts of this batch so far.
            texts << words.at(int(random.bounded(words.size())))
                        + (random.bounded(3) == 0 ? QString(" %1").arg(source.rowCount() + texts.size()) : QString());
        }
        source.append(texts);
        // Lets events through but is too short to count on the workers being done, so later calls
        // can meet unfinished work.
        QTest::qWait(10);
        if (batch == sortAfter)
            proxy.sort(0, Qt::AscendingOrder);
        if (batch == filterAfter)
            proxy.setFilterText("etude");
    }
    QVERIFY(settled(proxy));
    QList<int> expected;
    // The whole source is sorted first and then filtered, which must give the same as the proxy
    // whichever of the two came first.
    for (const int number : expectedOrder(source, Qt::AscendingOrder)) {
        if (isEtude(source.index(number, 0).data().toString()))
            expected << number;
    }
    QCOMPARE(shownNumbers(proxy), expected);
    // Once the workers are done too.
    QTest::qWait(500);
    proxy.sort(0, Qt::DescendingOrder);
    proxy.setFilterText(QString());
    // Clearing the filter brings back the rows it hid, and these too must be in their places in
    // the new order.
    QCOMPARE(shownNumbers(proxy), expectedOrder(source, Qt::DescendingOrder));
}

QTEST_MAIN(TestFilterProxyModel)
#include "tst_filterproxymodel.moc"
