#include "databasetest.h"
#include "list/filterproxymodel.h"
#include "list/listloader.h"
#include "list/sqltablemodel.h"
#include "store/schema.h"

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QIcon>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

class TestSqlTableModel : public DatabaseTest
{
    Q_OBJECT

private slots:
    void init();

    void emptyResultHasNoRowsColumnsOrHeaders();
    void headersAreFieldNamesAndAliases();
    void completionFromFieldStates_data();
    void completionFromFieldStates();
    void tagsOfCurrentUserAndTableOnly();
    void rolesAreEqualAcrossColumns();
    void verticalHeaderShowsOnlyFlags();
    void statementsPerLoadDoNotGrowWithRows();
    void matchesOneLookupPerRow();
    void idsJoinAsText_data();
    void idsJoinAsText();
    void failingLoadIsReportedAndKeepsTheRows();
    void refreshReloadsSameQuery();
    void datesAndNullsAsShown();
    void displayTextOfValues_data();
    void displayTextOfValues();
    void partialRefreshAgreesWithFullReload_data();
    void partialRefreshAgreesWithFullReload();
    void backgroundLoadFillsRowsThenTagsAndCompletions();
    void newLoadDropsTheRunningOne();
    void everyRowIsToldOfItsTagAndCompletion();
    void loadSortedAndFilteredAsItComes();
    void backgroundLoadGivesTheRowsOfAWholeRead_data();
    void backgroundLoadGivesTheRowsOfAWholeRead();
    void tooltipsCountTheQuestionsNotClosed_data();
    void tooltipsCountTheQuestionsNotClosed();
    void aDatabaseWithoutQuestionsStillLists();

private:
    bool exec(const QString &statement) { return database.exec(statement); }
    void addEtablissements(int count);
};

void TestSqlTableModel::init()
{
    // The users the tags belong to; 1 is the current one.
    QVERIFY_DB(database, seed({"INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'cmartel'), (2, 'proux')"}));
}

void TestSqlTableModel::addEtablissements(int count)
{
    QSqlQuery query;
    // A QSqlQuery made without a database uses the default connection. It is prepared once, and
    // after each exec() the bound values start again at the first placeholder, so the three
    // addBindValue() calls must keep the order id, nom, adresse.
    QVERIFY(query.prepare("INSERT INTO etablissements (id, nom, adresse) VALUES (?, ?, ?)"));
    for (int id = 1; id <= count; ++id) {
        query.addBindValue(id);
        query.addBindValue(QString("Centre hospitalier %1").arg(id));
        query.addBindValue(QString("%1 rue de la Paix").arg(id));
        QVERIFY_SQL(query, exec());
    }
}

// An empty result has to show no columns either, although the model does know the fields:
// columnCount() is 0 while fields() has 2.
void TestSqlTableModel::emptyResultHasNoRowsColumnsOrHeaders()
{
    SqlTableModel model("etablissements");
    model.setQuery("select id, nom from etablissements");
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical, Qt::DecorationRole).isValid());
    // The fields are still known, for the browser's column chooser.
    QCOMPARE(model.fields().count(), 2);
    QCOMPARE(model.fields().fieldName(1), QString("nom"));

    // A query that fails on an empty model leaves it empty. What happens to rows already shown is
    // tested in failingLoadIsReportedAndKeepsTheRows().
    model.setQuery("select nonsense from nowhere");
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
}

void TestSqlTableModel::headersAreFieldNamesAndAliases()
{
    QVERIFY(exec("INSERT INTO promoteurs (id, nom) VALUES (1, 'Arvelle')"));
    QVERIFY(exec("INSERT INTO protocoles (id, nom, promoteur_id) VALUES (5, 'ONCO-12', 1)"));
    SqlTableModel model("protocoles");
    // Two of the columns are called nom in their tables. The alias must reach the header, or the
    // user could not tell them apart.
    model.setQuery("SELECT p.id, p.nom, pr.nom as \"Promoteur\" FROM protocoles p "
                   "LEFT JOIN promoteurs pr ON p.promoteur_id = pr.id");
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("id"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("nom"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("Promoteur"));
    QCOMPARE(model.data(model.index(0, 2)).toString(), QString("Arvelle"));
    // Section 3 is one past the last column.
    QVERIFY(!model.headerData(3, Qt::Horizontal).isValid());
}

void TestSqlTableModel::completionFromFieldStates_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<double>("expected");
    QTest::newRow("no state stored") << QList<int>{} << 1.0;
    QTest::newRow("two valid, two errors") << QList<int>{1, 1, -1, -1} << 0.5;
    QTest::newRow("one to do") << QList<int>{0} << 0.5;
    QTest::newRow("all valid") << QList<int>{1, 1, 1} << 1.0;
    QTest::newRow("all errors") << QList<int>{-1, -1, -1} << 0.0;
    QTest::newRow("three valid, one to do") << QList<int>{1, 1, 1, 0} << 0.875;
    // Not applicable is complete, as valid is.
    QTest::newRow("valid and not applicable") << QList<int>{1, 2, 2} << 1.0;
    QTest::newRow("not applicable, to do") << QList<int>{2, 0} << 0.75;
    // A number another version stores counts as to do, not as its value.
    QTest::newRow("valid, unknown above") << QList<int>{1, 7} << 0.75;
    QTest::newRow("valid, unknown below") << QList<int>{1, -5} << 0.75;
}

void TestSqlTableModel::completionFromFieldStates()
{
    QFETCH(QList<int>, states);
    QFETCH(double, expected);
    addEtablissements(3);
    int column = 0;
    for (int state : states) {
        QVERIFY(exec(QString("INSERT INTO fields (table_name, field_name, field_id, state) "
                             "VALUES ('etablissements', 'c%1', '2', %2)")
                         .arg(column++)
                         .arg(state)));
    }
    // States of the same id in another table and of other records count not.
    QVERIFY(exec("INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('centres', 'nom', '2', -1)"));
    QVERIFY(
        exec("INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', '3', -1)"));

    SqlTableModel model("etablissements");
    model.setQuery("select id, nom from etablissements order by id");
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(1, 0), SqlTableModel::CompletionRole).toDouble(), expected);
    QCOMPARE(model.data(model.index(0, 0), SqlTableModel::CompletionRole).toDouble(), 1.0);
    QCOMPARE(model.data(model.index(2, 0), SqlTableModel::CompletionRole).toDouble(), 0.0);
}

void TestSqlTableModel::tagsOfCurrentUserAndTableOnly()
{
    addEtablissements(4);
    for (const char *values : {"1, 'etablissements', '1', 1", "2, 'etablissements', '1', 1",
                               "3, 'etablissements', '2', 2", "4, 'centres', '3', 1", "5, 'etablissements', '4', 1"}) {
        QVERIFY(exec(
            QString("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (%1)").arg(values)));
    }
    SqlTableModel model("etablissements");
    model.setQuery("select id, nom from etablissements order by id");
    QCOMPARE(model.rowCount(), 4);
    const QList<bool> expected{true, false, false, true};
    for (int row = 0; row < 4; ++row)
        QCOMPARE(model.data(model.index(row, 1), SqlTableModel::TagRole).toBool(), expected.at(row));
}

void TestSqlTableModel::rolesAreEqualAcrossColumns()
{
    addEtablissements(2);
    QVERIFY(exec(
        "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (1, 'etablissements', '2', 1)"));
    QVERIFY(
        exec("INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', '2', 0)"));
    SqlTableModel model("etablissements");
    // The id column need not come first.
    model.setQuery("select nom, adresse, id from etablissements order by id");
    QCOMPARE(model.columnCount(), 3);
    for (int column = 0; column < 3; ++column) {
        const QModelIndex index = model.index(1, column);
        QCOMPARE(model.data(index, SqlTableModel::IdRole).toString(), QString("2"));
        QCOMPARE(model.data(index, SqlTableModel::TagRole).toBool(), true);
        QCOMPARE(model.data(index, SqlTableModel::CompletionRole).toDouble(), 0.5);
        QVERIFY(!model.data(index, Qt::UserRole + 10).isValid());
    }
    QCOMPARE(model.data(model.index(1, 2)).toString(), QString("2"));
    QVERIFY(!model.data(model.index(2, 0)).isValid());
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
}

void TestSqlTableModel::verticalHeaderShowsOnlyFlags()
{
    addEtablissements(2);
    QVERIFY(exec(
        "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (1, 'etablissements', '1', 1)"));
    SqlTableModel model("etablissements");
    model.setQuery("select id, nom from etablissements order by id");
    QVERIFY(!model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    QVERIFY(!model.headerData(1, Qt::Vertical, Qt::DisplayRole).isValid());
    const QVariant flag = model.headerData(0, Qt::Vertical, Qt::DecorationRole);
    QVERIFY(flag.canConvert<QIcon>());
    QVERIFY(!flag.value<QIcon>().isNull());
    QVERIFY(!model.headerData(1, Qt::Vertical, Qt::DecorationRole).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::DecorationRole).isValid());
}

void TestSqlTableModel::statementsPerLoadDoNotGrowWithRows()
{
    SqlTableModel model("etablissements");
    addEtablissements(1);
    model.setQuery("select id, nom from etablissements");
    const int statements = model.statementsLastLoad();
    QCOMPARE(statements, 4);
    QVERIFY(database.clear());
    addEtablissements(60);
    model.refresh();
    QCOMPARE(model.rowCount(), 60);
    QCOMPARE(model.statementsLastLoad(), statements);
}

void TestSqlTableModel::matchesOneLookupPerRow()
{
    // Random tags and states over many records, checked against the
    // straightforward lookups of one record at a time.
    QRandomGenerator random(20261221);
    addEtablissements(80);
    QVERIFY(database.db().transaction());
    QSqlQuery tag;
    QVERIFY(tag.prepare("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (?, ?, ?, ?)"));
    QSqlQuery state;
    QVERIFY(state.prepare("INSERT INTO fields (table_name, field_name, field_id, state) VALUES (?, ?, ?, ?)"));
    int tagId = 0;
    for (int id = 1; id <= 90; ++id) { // ids past 80 have no record
        for (int n = int(random.bounded(3)); n > 0; --n) {
            tag.addBindValue(++tagId);
            tag.addBindValue(random.bounded(4) ? "etablissements" : "centres");
            tag.addBindValue(QString::number(id));
            tag.addBindValue(random.bounded(3) ? 1 : 2);
            QVERIFY_SQL(tag, exec());
        }
        for (int n = int(random.bounded(6)); n > 0; --n) {
            state.addBindValue(random.bounded(5) ? "etablissements" : "patients");
            state.addBindValue("nom");
            state.addBindValue(QString::number(id));
            state.addBindValue(int(random.bounded(3)) - 1);
            QVERIFY_SQL(state, exec());
        }
    }
    QVERIFY(database.db().commit());

    SqlTableModel model("etablissements");
    model.setQuery("select id, nom from etablissements");
    QCOMPARE(model.rowCount(), 80);
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString id = model.data(model.index(row, 0), SqlTableModel::IdRole).toString();
        QSqlQuery tagged;
        QVERIFY_SQL(tagged,
                    exec("Select id from table_monitors where table_nom='etablissements' AND table_id='" + id
                         + "' AND utilisateur_id='1'"));
        QCOMPARE(model.data(model.index(row, 1), SqlTableModel::TagRole).toBool(), tagged.next());
        QSqlQuery sums;
        QVERIFY_SQL(sums,
                    exec("Select SUM(state) as \"sum\", Count(state) as \"count\" from fields "
                         "where table_name='etablissements' and field_id='"
                         + id + "'"));
        QVERIFY(sums.next());
        QCOMPARE(model.data(model.index(row, 1), SqlTableModel::CompletionRole).toDouble(),
                 SqlTableModel::completion(sums.value(0).toLongLong(), sums.value(1).toLongLong()));
    }
}

// The record has the number 12 as its id, while tags and states store ids as text. Compared as
// numbers, "012", "+12", " 12" and "12.0" would all equal 12, but only the exact text "12" may
// match.
void TestSqlTableModel::idsJoinAsText_data()
{
    QTest::addColumn<QString>("storedId");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same text") << "12" << true;
    QTest::newRow("leading zero") << "012" << false;
    QTest::newRow("plus sign") << "+12" << false;
    QTest::newRow("leading blank") << " 12" << false;
    QTest::newRow("decimal") << "12.0" << false;
    QTest::newRow("other number") << "-12" << false;
}

void TestSqlTableModel::idsJoinAsText()
{
    QFETCH(QString, storedId);
    QFETCH(bool, matches);
    QVERIFY(exec("INSERT INTO etablissements (id, nom) VALUES (12, 'CHU Nord')"));
    QSqlQuery insert;
    QVERIFY(insert.prepare(
        "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (1, 'etablissements', ?, 1)"));
    insert.addBindValue(storedId);
    QVERIFY_SQL(insert, exec());
    QVERIFY(insert.prepare(
        "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', ?, -1)"));
    insert.addBindValue(storedId);
    QVERIFY_SQL(insert, exec());

    SqlTableModel model("etablissements");
    model.setQuery("select id, nom from etablissements");
    QCOMPARE(model.data(model.index(0, 0), SqlTableModel::TagRole).toBool(), matches);
    QCOMPARE(model.data(model.index(0, 0), SqlTableModel::CompletionRole).toDouble(), matches ? 0.0 : 1.0);

    // Ids that are not numbers at all join by their text.
    QVERIFY(exec("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (2, 'etablissements', "
                 "'CHU Nord', 1)"));
    model.setQuery("select nom as id, adresse from etablissements");
    QCOMPARE(model.data(model.index(0, 0), SqlTableModel::IdRole).toString(), QString("CHU Nord"));
    QCOMPARE(model.data(model.index(0, 0), SqlTableModel::TagRole).toBool(), true);
}

// A load counts as failed when any of its statements fails, not only the list's own query. A
// failure is signalled once and leaves the model as it was.
void TestSqlTableModel::failingLoadIsReportedAndKeepsTheRows()
{
    // A database holding the list's table only: the lookups fail. Showing
    // the rows untagged and complete would hide it.
    TestDatabase bare;
    QVERIFY2(bare.open(false), qPrintable(bare.lastError()));
    QVERIFY2(bare.exec("CREATE TABLE etablissements (id INTEGER PRIMARY KEY, nom VARCHAR(64))"),
             qPrintable(bare.lastError()));
    QVERIFY(bare.exec("INSERT INTO etablissements (id, nom) VALUES (1, 'CHU')"));
    SqlTableModel model("etablissements");
    QSignalSpy failures(&model, &SqlTableModel::loadFailed);
    model.setQuery("select id, nom from etablissements order by id");
    QCOMPARE(failures.count(), 1);
    QVERIFY(model.loadError().type() != QSqlError::NoError);
    // The list's query itself would have given one row here. It is held back because its tag and
    // completion could not be read.
    QCOMPARE(model.rowCount(), 0);

    // Once the tables are there the load works; a later failure keeps the
    // rows shown.
    bare.close();
    // The model is given no connection, so bare is closed first and the shared database opened
    // again before the second half, which needs all the tables.
    QVERIFY2(database.open(), qPrintable(database.lastError()));
    addEtablissements(2);
    SqlTableModel shown("etablissements");
    shown.setQuery("select id, nom from etablissements order by id");
    QCOMPARE(shown.rowCount(), 2);
    QCOMPARE(shown.loadError().type(), QSqlError::NoError);
    // Created after the load that works, so it counts only the failure that follows.
    QSignalSpy later(&shown, &SqlTableModel::loadFailed);
    shown.setQuery("select id, nom from no_such_table");
    QCOMPARE(later.count(), 1);
    QCOMPARE(shown.rowCount(), 2);
}

void TestSqlTableModel::refreshReloadsSameQuery()
{
    SqlTableModel model("etablissements");
    // Without a query set, refresh() has nothing to read and must leave the model empty.
    model.refresh();
    QCOMPARE(model.rowCount(), 0);
    addEtablissements(2);
    model.setQuery("select id, nom from etablissements");
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(exec("INSERT INTO etablissements (id, nom) VALUES (3, 'Nouveau')"));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.refresh();
    // The new rows replace the old ones in a single reset, so views rebuild once. The spy is
    // created after setQuery() and does not see that first load.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 3);
    // With no ORDER BY the new record need not be the last row, so only the presence of a name is
    // checked.
    QCOMPARE(model.record(2).value("nom").toString().isEmpty(), false);
}

// Covers one centre with all values set and one with NULL in every column but the id. A stored 0
// must show as "0" while NULL shows as empty text and has no tooltip.
void TestSqlTableModel::datesAndNullsAsShown()
{
    // Each driver gives dates its own way (QDate, or ISO text from SQLite).
    QVERIFY(exec("INSERT INTO centres (id, numero, date_signature, nb_patient_prevu) VALUES "
                 "(1, '01', '2024-03-05', 0), (2, NULL, NULL, NULL)"));
    SqlTableModel model("centres");
    model.setQuery("SELECT id, numero, date_signature, nb_patient_prevu FROM centres ORDER BY id");
    QCOMPARE(model.rowCount(), 2);
    const QString date = QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat);
    QCOMPARE(model.index(0, 2).data().toString(), date);
    QCOMPARE(model.index(0, 3).data().toString(), QString("0"));
    for (int column : {1, 2, 3}) {
        QCOMPARE(model.index(1, column).data().toString(), QString());
        QVERIFY(!model.index(1, column).data(Qt::ToolTipRole).isValid());
    }
    QCOMPARE(model.index(0, 2).data(Qt::ToolTipRole).toString(), date);
    // Sorting reads the value, not the text shown.
    const QVariant sorted = model.index(0, 2).data(SqlTableModel::SortRole);
    // toDate() takes both a QDate and ISO text, so the check holds whichever of the two the driver
    // delivers.
    QVERIFY2(sorted.toDate() == QDate(2024, 3, 5), qPrintable(sorted.toString()));
    QVERIFY(model.index(1, 3).data(SqlTableModel::SortRole).isNull());

    // A text repeated down a column is kept once, and a NULL stays NULL
    // beside empty texts, whichever way the list is read.
    QVERIFY(exec("INSERT INTO centres (id, numero) VALUES (3, ''), (4, NULL), (5, ''), (6, '01')"));
    const QString query = "SELECT id, numero FROM centres ORDER BY id";
    SqlTableModel background("centres");
    // The spy has to exist before load() is called, or the signal could be missed.
    QSignalSpy loaded(&background, &SqlTableModel::loaded);
    background.load(query);
    QVERIFY(loaded.wait(20000));
    model.setQuery(query);
    // Both ways of reading must give '01', NULL, '', NULL, '', '01'. The texts alone cannot tell
    // NULL from an empty text, so the null flags are collected beside them. If one kept value
    // served for both, rows 1 and 2 would have the same flag.
    for (const SqlTableModel *read : {&model, &background}) {
        QCOMPARE(read->rowCount(), 6);
        QList<bool> nulls;
        QStringList texts;
        for (int row = 0; row < read->rowCount(); ++row) {
            nulls << read->index(row, 1).data(SqlTableModel::SortRole).isNull();
            texts << read->index(row, 1).data().toString();
        }
        QCOMPARE(nulls, (QList<bool>{false, true, false, true, false, false}));
        QCOMPARE(texts, (QStringList{"01", "", "", "", "", "01"}));
    }
}

// A time is shown only when it is not midnight, and text is reformatted only when it is a real
// date: "2024-13-05" has the right form but no month 13, so it stays as it is.
void TestSqlTableModel::displayTextOfValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    const QDate day(2024, 3, 5);
    const QString date = QLocale().toString(day, QLocale::ShortFormat);
    QTest::newRow("date") << QVariant(day) << date;
    QTest::newRow("midnight") << QVariant(QDateTime(day, QTime(0, 0))) << date;
    QTest::newRow("with a time") << QVariant(QDateTime(day, QTime(14, 30)))
                                 << QLocale().toString(QDateTime(day, QTime(14, 30)), QLocale::ShortFormat);
    QTest::newRow("ISO text") << QVariant("2024-03-05") << date;
    QTest::newRow("ISO text at midnight") << QVariant("2024-03-05 00:00:00") << date;
    QTest::newRow("not a date") << QVariant("2024-13-05") << "2024-13-05";
    QTest::newRow("text") << QVariant("CHU-2024-03") << "CHU-2024-03";
    // A null variant of type int still converts to the text "0", so displayText() must look at the
    // null state before it converts.
    QTest::newRow("null number") << QVariant(QMetaType::fromType<int>()) << "";
    QTest::newRow("null date") << QVariant(QMetaType::fromType<QDate>()) << "";
    QTest::newRow("zero") << QVariant(0) << "0";
}

void TestSqlTableModel::displayTextOfValues()
{
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QCOMPARE(SqlTableModel::displayText(value), shown);
}

namespace {

// A list with a join and an alias, as the browsers' are.
const char protocolList[] = "SELECT p.id, p.nom, pr.nom AS \"Promoteur\" FROM protocoles p "
                            "LEFT JOIN promoteurs pr ON p.promoteur_id = pr.id ORDER BY p.id";

// What a user sees of one row, for comparing two models. The completion starts at -1, outside the
// range 0 to 1, so a value that was never filled in cannot pass for a real one.
struct Shown {
    QStringList values;
    bool tagged = false;
    double completion = -1;
    bool operator==(const Shown &other) const
    {
        // qFuzzyCompare() allows a relative difference only, so a completion of 0 equals nothing
        // but exactly 0.
        return values == other.values && tagged == other.tagged && qFuzzyCompare(completion, other.completion);
    }
};

// Maps each id to its row, so two models compare equal even if their rows stand in a different
// order. Rows with the same id fall together into one entry, so callers must compare the row
// counts as well.
QMap<QString, Shown> shownRows(const SqlTableModel &model)
{
    QMap<QString, Shown> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        Shown shown;
        for (int column = 0; column < model.columnCount(); ++column)
            shown.values << model.index(row, column).data().toString();
        shown.tagged = model.index(row, 0).data(SqlTableModel::TagRole).toBool();
        shown.completion = model.index(row, 0).data(SqlTableModel::CompletionRole).toDouble();
        rows.insert(model.index(row, 0).data(SqlTableModel::IdRole).toString(), shown);
    }
    return rows;
}

// Gives one line per record, sorted by the id as text, to make a failed comparison readable.
QString describe(const QMap<QString, Shown> &rows)
{
    QStringList lines;
    for (auto it = rows.begin(); it != rows.end(); ++it)
        lines << QString("%1: %2 tag=%3 completion=%4")
                     .arg(it.key(), it->values.join('|'))
                     .arg(it->tagged)
                     .arg(it->completion);
    return lines.join('\n');
}

} // namespace

void TestSqlTableModel::partialRefreshAgreesWithFullReload_data()
{
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("value saved") << QStringList{"UPDATE protocoles SET nom = 'ONCO-99' WHERE id = 3"}
                                 << QStringList{"3"};
    QTest::newRow("joined value saved") << QStringList{"UPDATE protocoles SET promoteur_id = 2 WHERE id = 3"}
                                        << QStringList{"3"};
    QTest::newRow("states saved") << QStringList{"DELETE FROM fields WHERE field_id = '4'",
                                                 "INSERT INTO fields (table_name, field_name, field_id, state) "
                                                 "VALUES ('protocoles', 'nom', '4', -1), "
                                                 "('protocoles', 'code', '4', 1), ('protocoles', 'etat', '4', -1)"}
                                  << QStringList{"4"};
    QTest::newRow("tagged") << QStringList{"INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) "
                                           "VALUES (10, 'protocoles', '3', 1)"}
                            << QStringList{"3"};
    QTest::newRow("untagged") << QStringList{"DELETE FROM table_monitors WHERE table_nom = 'protocoles' "
                                             "AND table_id = '2' AND utilisateur_id = 1"}
                              << QStringList{"2"};
    QTest::newRow("added") << QStringList{"INSERT INTO protocoles (id, nom, promoteur_id) VALUES (7, 'NEU-7', 1)",
                                          "INSERT INTO fields (table_name, field_name, field_id, state) "
                                          "VALUES ('protocoles', 'nom', '7', 0)"}
                           << QStringList{"7"};
    QTest::newRow("deleted") << QStringList{"DELETE FROM fields WHERE field_id IN ('2', '5')",
                                            "DELETE FROM table_monitors WHERE table_id IN ('2', '5')",
                                            "DELETE FROM protocoles WHERE id IN (2, 5)"}
                             << QStringList{"2", "5"};
    QTest::newRow("saved, deleted and added at once")
        << QStringList{"UPDATE protocoles SET nom = 'CAR-1b' WHERE id = 1", "DELETE FROM fields WHERE field_id = '6'",
                       "DELETE FROM protocoles WHERE id = 6", "INSERT INTO protocoles (id, nom) VALUES (8, 'PED-8')"}
        << QStringList{"1", "6", "8"};
    QTest::newRow("unknown id, nothing changes") << QStringList{} << QStringList{"99"};
}

void TestSqlTableModel::partialRefreshAgreesWithFullReload()
{
    QFETCH(QStringList, change);
    QFETCH(QStringList, ids);
    QVERIFY(exec("INSERT INTO promoteurs (id, nom) VALUES (1, 'Arvelle'), (2, 'Boreal')"));
    for (int id = 1; id <= 6; ++id) {
        QVERIFY(exec(QString("INSERT INTO protocoles (id, nom, promoteur_id) VALUES (%1, 'P-%1', %2)")
                         .arg(id)
                         .arg(id % 2 ? "1" : "NULL")));
        QVERIFY(exec(QString("INSERT INTO fields (table_name, field_name, field_id, state) "
                             "VALUES ('protocoles', 'nom', '%1', %2), ('protocoles', 'code', '%1', 1)")
                         .arg(id)
                         .arg(id % 3 - 1)));
    }
    // The same ids under another table must stay out of the rows' marks.
    QVERIFY(exec("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES "
                 "(1, 'protocoles', '2', 1), (2, 'protocoles', '5', 1), (3, 'centres', '3', 1), "
                 "(4, 'protocoles', '3', 2)"));
    QVERIFY(exec("INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('centres', 'nom', '4', 1)"));

    SqlTableModel partial("protocoles");
    QAbstractItemModelTester tester(&partial, QAbstractItemModelTester::FailureReportingMode::QtTest);
    partial.setQuery(protocolList);
    QCOMPARE(partial.rowCount(), 6);
    for (const QString &statement : change)
        QVERIFY(exec(statement));
    QSignalSpy resets(&partial, &QAbstractItemModel::modelReset);
    QVERIFY(partial.refreshRows(ids));
    QCOMPARE(resets.count(), 0);
    QCOMPARE(partial.statementsLastLoad(), 4);

    SqlTableModel full("protocoles");
    full.setQuery(protocolList);
    const QMap<QString, Shown> expected = shownRows(full);
    const QMap<QString, Shown> shown = shownRows(partial);
    QVERIFY2(shown == expected, qPrintable("partial:\n" + describe(shown) + "\nfull:\n" + describe(expected)));
    QCOMPARE(partial.rowCount(), full.rowCount());
    // The vertical header's flags follow the tags.
    for (int row = 0; row < partial.rowCount(); ++row)
        QCOMPARE(partial.headerData(row, Qt::Vertical, Qt::DecorationRole).isValid(),
                 partial.index(row, 0).data(SqlTableModel::TagRole).toBool());
}

void TestSqlTableModel::backgroundLoadFillsRowsThenTagsAndCompletions()
{
    addEtablissements(3);
    QVERIFY(exec(
        "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (1, 'etablissements', '2', 1)"));
    QVERIFY(
        exec("INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', '3', -1)"));
    SqlTableModel model("etablissements");
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy loaded(&model, &SqlTableModel::loaded);
    model.load("select id, nom from etablissements order by id");
    QVERIFY(model.isLoading());
    QVERIFY(loaded.wait(20000));
    QVERIFY(!model.isLoading());
    QCOMPARE(model.loadError().type(), QSqlError::NoError);
    // Two more where the first screen has a statement of its own and the
    // driver cannot tell a cut result from a whole one.
    QCOMPARE(model.statementsLastLoad(), ListLoader::buffersWholeResult(QSqlDatabase::database()) ? 6 : 4);
    SqlTableModel reference("etablissements");
    reference.setQuery(model.queryText());
    QCOMPARE(shownRows(model).keys(), shownRows(reference).keys());
    QVERIFY(shownRows(model) == shownRows(reference));
    QVERIFY(model.index(1, 0).data(SqlTableModel::TagRole).toBool());
    QCOMPARE(model.index(2, 0).data(SqlTableModel::CompletionRole).toDouble(), 0.0);

    // An empty list still names its fields.
    QVERIFY(database.clear());
    model.reload();
    QVERIFY(loaded.wait(20000));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.fields().count(), 2);
}

// Rows are shown before their tags and completions are known, so dataChanged has to reach each of
// the 120 * 120 = 14400 rows later for both roles.
void TestSqlTableModel::everyRowIsToldOfItsTagAndCompletion()
{
    // More rows than the model tells of at once: views must still hear of
    // every row, and a reload in the middle leaves no stale row told.
    addEtablissements(120);
    // The ids stay unique because b.id is below 1000: a.id 3 with b.id 7 gives 3007.
    const QString crossed = "SELECT a.id * 1000 + b.id AS id, a.nom FROM etablissements a CROSS JOIN etablissements b";
    SqlTableModel model("etablissements");
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QMap<int, QList<bool>> told; // role: per row
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // Both marks belong to the whole row, so the change must span all columns from the
                // first to the last.
                QCOMPARE(topLeft.column(), 0);
                QCOMPARE(bottomRight.column(), model.columnCount() - 1);
                for (const int role : roles) {
                    QList<bool> &rows = told[role];
                    // Fits the list to the rows the model has now. New entries are false, and
                    // after a load with fewer rows the surplus entries are dropped.
                    rows.resize(model.rowCount());
                    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                        rows[row] = true;
                }
            });
    QSignalSpy loaded(&model, &SqlTableModel::loaded);
    model.load(crossed);
    QVERIFY(loaded.wait(20000));
    QCOMPARE(model.rowCount(), 120 * 120);
    // A role that was never told gives an empty list, whose size differs from the row count, so it
    // does not pass as complete.
    const auto everyRow = [&](int role) {
        return told.value(role).size() == model.rowCount() && !told.value(role).contains(false);
    };
    // The loaded signal may come before the last rows have been told, so the condition is tried
    // again until it holds.
    QTRY_VERIFY_WITH_TIMEOUT(everyRow(SqlTableModel::TagRole) && everyRow(SqlTableModel::CompletionRole), 10000);

    told.clear();
    model.load(crossed);
    // Waits for the point where completions are known and at least one change has been told, so
    // that the next load arrives while others may still be due.
    QTRY_VERIFY_WITH_TIMEOUT(model.completionsKnown() && !told.isEmpty(), 20000);
    model.load("SELECT id, nom FROM etablissements WHERE id <= 20");
    QVERIFY(loaded.wait(20000));
    // Gives late notices from the replaced load time to arrive. One for a row past the 20 now in
    // the model would be caught by the tester or the comparisons.
    QTest::qWait(100);
    QCOMPARE(model.rowCount(), 20);
    // The size is set to the row count at each notice, so 20 means that tags were told after the
    // small list had arrived.
    QCOMPARE(told.value(SqlTableModel::TagRole).size(), 20);
}

void TestSqlTableModel::loadSortedAndFilteredAsItComes()
{
    // The list screen's proxy makes its keys from the batches as the load
    // hands them over: the order and the rows found must be those of the
    // cells.
    addEtablissements(120);
    SqlTableModel model("etablissements");
    FilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setSortRole(SqlTableModel::SortRole);
    proxy.setTieBreakColumn(0);
    proxy.setFilterKeyColumn(-1);
    // Sorted before the load, so the proxy is already at work when the batches come in. The sort
    // by name follows once all rows are there.
    proxy.sort(0, Qt::AscendingOrder);
    QSignalSpy loaded(&model, &SqlTableModel::loaded);
    model.load("SELECT a.id * 1000 + b.id AS id, b.nom, a.adresse FROM etablissements a "
               "CROSS JOIN etablissements b ORDER BY a.id, b.id");
    QVERIFY(loaded.wait(20000));
    QCOMPARE(model.rowCount(), 120 * 120);
    proxy.sort(1, Qt::DescendingOrder);

    // Numeric mode puts "Centre hospitalier 9" before "Centre hospitalier 10". The proxy must
    // follow the same rules for the two orders to agree.
    QCollator collator(QLocale(QLocale::French, QLocale::France));
    collator.setNumericMode(true);
    QList<QPair<QString, qlonglong>> cells;
    for (int row = 0; row < model.rowCount(); ++row)
        cells.append({model.cell(row, 1).toString(), model.cell(row, 0).toLongLong()});
    // Builds the expected order from the cells: names descending, but rows of the same name by
    // ascending id. Each name occurs 120 times, so the list starts with 1120, 2120, 3120 for
    // "Centre hospitalier 120".
    std::sort(cells.begin(), cells.end(), [&collator](const auto &left, const auto &right) {
        const int compared = collator.compare(left.first, right.first);
        return compared != 0 ? compared > 0 : left.second < right.second;
    });
    QList<qlonglong> expected;
    for (const auto &cell : std::as_const(cells))
        expected << cell.second;
    QList<qlonglong> shown;
    for (int row = 0; row < proxy.rowCount(); ++row)
        shown << proxy.index(row, 0).data(SqlTableModel::SortRole).toLongLong();
    QCOMPARE(shown, expected);

    // "rue de la Paix" is in every row; "hospitalier 7" in 11 centres of
    // 120, the 7th and the 70th to 79th.
    proxy.setFilterText("hospitalier 7");
    // The filter may still be running after setFilterText() returns, so the rows are counted only
    // once it has finished.
    QTRY_VERIFY_WITH_TIMEOUT(!proxy.isFiltering(), 20000);
    // Each of the 11 names stands beside all 120 addresses, which makes 1320 rows.
    QCOMPARE(proxy.rowCount(), 11 * 120);
}

void TestSqlTableModel::newLoadDropsTheRunningOne()
{
    // Enough rows in the first list that it is still being read when the
    // second load starts.
    QStringList rows;
    // 300 records joined with themselves give 90000 rows. The ids of the big list stay unique, as
    // b.id is below 1000.
    for (int id = 1; id <= 300; ++id)
        rows << QString("(%1, 'site %1', 'rue %1')").arg(id);
    QVERIFY(exec("INSERT INTO etablissements (id, nom, adresse) VALUES " + rows.join(',')));
    // Has four columns against two in the small list, so any batch left over from it would also
    // show in the column count.
    const QString big = "SELECT a.id * 1000 + b.id AS id, a.nom, b.adresse, a.adresse AS ailleurs "
                        "FROM etablissements a CROSS JOIN etablissements b";
    const QString small = "SELECT id, nom FROM etablissements WHERE id <= 20 ORDER BY id";

    SqlTableModel model("etablissements");
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.load(big);
    // The first reset shows that rows of the big list have started to arrive, so the second load
    // interrupts one that is really under way.
    QTRY_VERIFY_WITH_TIMEOUT(resets.count() > 0, 20000);
    // Created just before the second load, so a count of 1 below means that the replaced load did
    // not report itself as finished.
    QSignalSpy loaded(&model, &SqlTableModel::loaded);
    model.load(small);
    QVERIFY(loaded.wait(20000));
    // Whatever the first load had still to hand over never comes.
    QTest::qWait(200);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.rowCount(), 20);
    for (int row = 0; row < 20; ++row)
        QCOMPARE(model.index(row, 0).data(SqlTableModel::IdRole).toString(), QString::number(row + 1));
}

// The sizes lie just below, at and just above the first batch, where a row could be lost or read
// twice when the rest of the list follows. The last case needs several batches and ends with a
// partly filled one.
void TestSqlTableModel::backgroundLoadGivesTheRowsOfAWholeRead_data()
{
    // Around the first screen, which may come from a statement of its own.
    QTest::addColumn<int>("rows");
    QTest::newRow("one") << 1;
    QTest::newRow("one short of the first screen") << ListLoader::firstBatchRows - 1;
    QTest::newRow("the first screen") << ListLoader::firstBatchRows;
    QTest::newRow("one more") << ListLoader::firstBatchRows + 1;
    QTest::newRow("several screens") << 3 * ListLoader::firstBatchRows + 50;
}

void TestSqlTableModel::backgroundLoadGivesTheRowsOfAWholeRead()
{
    QFETCH(int, rows);
    QStringList values;
    for (int id = 1; id <= rows; ++id)
        values << QString("(%1, 'site %1', 'rue %1')").arg(id);
    QVERIFY(exec("INSERT INTO etablissements (id, nom, adresse) VALUES " + values.join(',')));
    SqlTableModel model("etablissements");
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy loaded(&model, &SqlTableModel::loaded);
    // Descending order runs against the order of insertion, so the first batch must hold the
    // highest ids. Taking the first rows stored, and sorting them afterwards, would give a
    // different list.
    model.load("SELECT id, nom, adresse FROM etablissements ORDER BY id DESC");
    QVERIFY(loaded.wait(20000));
    SqlTableModel reference("etablissements");
    reference.setQuery(model.queryText());
    QCOMPARE(model.rowCount(), rows);
    QStringList shown;
    QStringList expected;
    // The row count has been checked just before, so each record exists. Lists are compared and
    // not maps, so a row out of place or read twice is found as well.
    for (int row = 0; row < rows; ++row) {
        shown << model.record(row).value(0).toString() + ' ' + model.record(row).value(1).toString();
        expected << reference.record(row).value(0).toString() + ' ' + reference.record(row).value(1).toString();
    }
    QCOMPARE(shown, expected);
}

void TestSqlTableModel::tooltipsCountTheQuestionsNotClosed_data()
{
    QTest::addColumn<QString>("read");
    QTest::newRow("on the window's thread") << "setQuery";
    QTest::newRow("in the background") << "load";
    QTest::newRow("rows refreshed in place") << "refreshRows";
}

void TestSqlTableModel::tooltipsCountTheQuestionsNotClosed()
{
    QFETCH(QString, read);
    addEtablissements(3);
    // Establishment 1: open, answered and closed; 2: closed only; the
    // same id under another table counts for that table.
    const QString question = "INSERT INTO questions (id, table_name, record_id, field_name, field_label, status, "
                             "asked_login, asked_at, last_at) VALUES (%1, '%2', %3, 'nom', 'nom', %4, 'mroux', "
                             "'2026-01-05 10:00:00.000', '2026-01-05 10:00:00.000')";
    QVERIFY(exec(question.arg(1).arg("etablissements").arg(1).arg(0)));
    QVERIFY(exec(question.arg(2).arg("etablissements").arg(1).arg(1)));
    QVERIFY(exec(question.arg(3).arg("etablissements").arg(1).arg(2)));
    QVERIFY(exec(question.arg(4).arg("etablissements").arg(2).arg(2)));
    QVERIFY(exec(question.arg(5).arg("centres").arg(3).arg(0)));

    SqlTableModel model("etablissements");
    const QString list = "select id, nom from etablissements order by id";
    QStringList expected{"2 questions ouvertes", "", ""};
    if (read == "load") {
        model.load(list);
        QVERIFY(QTest::qWaitFor([&] { return !model.isLoading(); }, 20000));
    } else {
        model.setQuery(list);
    }
    if (read == "refreshRows") {
        QVERIFY(exec("UPDATE questions SET status = 2 WHERE id = 1"));
        QVERIFY(exec(question.arg(6).arg("etablissements").arg(3).arg(0)));
        QVERIFY(model.refreshRows({"1", "3"}));
        expected = QStringList{"1 question ouverte", "", "1 question ouverte"};
    }
    QCOMPARE(model.loadError().type(), QSqlError::NoError);
    QCOMPARE(model.rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        const QString name = model.index(row, 1).data().toString();
        const QString tip = expected[row].isEmpty() ? name : name + "\n" + expected[row];
        QCOMPARE(model.index(row, 1).data(Qt::ToolTipRole).toString(), tip);
        QCOMPARE(model.headerData(row, Qt::Vertical, Qt::ToolTipRole).toString(), expected[row]);
        // The cell shows its value alone.
        QVERIFY(!model.index(row, 1).data().toString().contains("question"));
    }
}

void TestSqlTableModel::aDatabaseWithoutQuestionsStillLists()
{
    addEtablissements(2);
    const QString engine = Schema::engineForDriver(QSqlDatabase::database().driverName());
    QVERIFY(exec("DROP TABLE question_messages"));
    QVERIFY(exec("DROP TABLE questions"));
    // Made again whatever happens below: the other tests need them.
    struct Restore {
        TestDatabase &database;
        QString engine;
        ~Restore()
        {
            for (const char *name : {"questions", "question_messages"}) {
                for (const QString &statement : Schema::tableStatements(*Schema::table(name), engine))
                    database.exec(statement);
            }
        }
    } restore{database, engine};

    SqlTableModel model("etablissements");
    model.setQuery("select id, nom from etablissements order by id");
    QCOMPARE(model.loadError().type(), QSqlError::NoError);
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(model.refreshRows({"1"}));
    QCOMPARE(model.loadError().type(), QSqlError::NoError);
    model.load(model.queryText());
    QVERIFY(QTest::qWaitFor([&] { return !model.isLoading(); }, 20000));
    QCOMPARE(model.loadError().type(), QSqlError::NoError);
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(model.completionsKnown());
    QCOMPARE(model.openQuestions(0), 0);
    QVERIFY(!model.index(0, 1).data(Qt::ToolTipRole).toString().contains("question"));
}

// Supplies main() with the application object that the icons and the event loop need. As the class
// with Q_OBJECT is defined in this source file, its moc output has to be included after it.
QTEST_MAIN(TestSqlTableModel)
#include "tst_sqltablemodel.moc"
