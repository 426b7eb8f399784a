#include "browse/abstractformtablewidget.h"
#include "browse/tableitemdelegate.h"
#include "databasetest.h"
#include "fields/abstractfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "forms/abstractform.h"
#include "forms/etablissementform.h"
#include "forms/formdialog.h"
#include "guitest.h"
#include "list/filterproxymodel.h"
#include "list/sqltablemodel.h"
#include "listwait.h"
#include "store/sqlhelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QtTest>

namespace {

// One line edit for "nom", saved through the record helper.
class NameForm : public AbstractForm
{
    Q_OBJECT
public:
    explicit NameForm(const QString &table, QWidget *parent = nullptr)
        : AbstractForm(parent), table(table), edit(new QLineEdit)
    {
        edit->setObjectName("nomEdit");
        setWidget(edit);
    }
    bool save() override
    {
        record.setValue("nom", edit->text());
        return SqlHelper::saveRecord(table, record);
    }
    void load(QSqlRecord loaded) override
    {
        record = loaded;
        edit->setText(loaded.value("nom").toString());
        ++loads;
    }
    QString table;
    QLineEdit *edit;
    QSqlRecord record;
    int loads = 0;
};

class Browser : public AbstractFormTableWidget
{
    Q_OBJECT
public:
    Browser(const QString &table, const QString &query, bool withForm = true) : AbstractFormTableWidget(table)
    {
        if (withForm)
            setForm(new NameForm(table));
        setQuery(query);
    }
    using AbstractFormTableWidget::setForm;
    // The rows are all there on return.
    void setQuery(const QString &query)
    {
        AbstractFormTableWidget::setQuery(query);
        waitForLoad(this);
    }

    QTableView *view() const { return findChild<QTableView *>("tableView"); }
    QComboBox *chooser() const { return findChild<QComboBox *>("searchComboBox"); }
    QLineEdit *search() const { return findChild<QLineEdit *>("searchLineEdit"); }
    QStackedWidget *stack() const { return findChild<QStackedWidget *>("stackedWidget"); }
    // The cast is unchecked, so it holds only for a browser with a NameForm. Tests that set an
    // EtablissementForm use recordForm() instead.
    NameForm *nameForm() const { return static_cast<NameForm *>(recordForm()); }
    // The cast gives null while the list's own page is current, so checking the result for null
    // also tells whether a form is open.
    FormDialog *dialog() const { return qobject_cast<FormDialog *>(stack()->currentWidget()); }
    // The rows shown once the filter's pass has ended.
    int visibleRows() const
    {
        // The filter works in passes that can outlast the call that started them. After 5 seconds
        // a warning is printed and the rows counted so far are returned, so the test fails on its
        // own comparison and not here.
        auto *filter = static_cast<FilterProxyModel *>(view()->model());
        if (!QTest::qWaitFor([filter] { return !filter->isFiltering(); }, 5000))
            qWarning("the filter pass did not end within 5 s");
        return filter->rowCount();
    }
    QCheckBox *regex() const { return findChild<QCheckBox *>("regexCheckBox"); }
    QLabel *filterError() const { return findChild<QLabel *>("filterErrorLabel"); }
    QLabel *title() const { return findChild<QLabel *>("label"); }
    QHeaderView *header() const { return view()->horizontalHeader(); }
    // Chooses the filter's column by the source column it stands for.
    void chooseColumn(int column) { chooser()->setCurrentIndex(chooser()->findData(column)); }
    // The ids of the rows shown, in their order.
    QList<int> shownIds() const
    {
        QList<int> ids;
        // The row count is asked for again on each turn, so the wait for the filter is part of the
        // loop condition and an index is never taken from a pass still under way.
        for (int row = 0; row < visibleRows(); ++row)
            ids << view()->model()->index(row, 0).data(SqlTableModel::IdRole).toInt();
        return ids;
    }
    QList<int> selectedIdsShown() const
    {
        QList<int> ids;
        for (const QModelIndex &index : view()->selectionModel()->selectedRows())
            ids << index.data(SqlTableModel::IdRole).toInt();
        // Sorted by id so that the result depends neither on the list's order nor on the order in
        // which the rows were selected.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    int currentId() const { return view()->currentIndex().data(SqlTableModel::IdRole).toInt(); }
    void clickHeader(int column)
    {
        // A real click, so that the header's own switching between ascending and descending is
        // tested too. It lands 5 pixels inside the section because a press on the border itself
        // starts a resize instead of a sort.
        QTest::mouseClick(header()->viewport(), Qt::LeftButton, {},
                          QPoint(header()->sectionViewportPosition(column) + 5, header()->height() / 2));
    }
    // Shown and active, for the shortcuts and the focus.
    bool showActive()
    {
        // Shortcuts and keyboard focus work only in the active window, so a test that sends keys
        // or checks visibility has to call this and verify the result.
        resize(700, 400);
        show();
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }

    // Selects rows of the list by the ids they show.
    void selectIds(const QList<int> &ids) { ::selectIds(this, ids); }
    bool taggedInList(int id) const
    {
        for (int row = 0; row < tableModel()->rowCount(); ++row) {
            const QModelIndex index = tableModel()->index(row, 0);
            if (index.data(SqlTableModel::IdRole).toString() == QString::number(id))
                return index.data(SqlTableModel::TagRole).toBool();
        }
        return false;
    }
};

const char etablissementsQuery[] = "select id, nom, adresse from etablissements order by id";

QKeySequence exportKeys()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E);
}

} // namespace

class TestAbstractFormTableWidget : public DatabaseTest
{
    Q_OBJECT

private slots:
    void init();
    void loadWhoseConnectionFailsIsShownAndLeavesTheListUsable();

    void filterLineIsShownAndChoosesEveryOrOneColumn();
    void exportWritesTheRowsAsShown();
    void filterOnChosenColumn_data();
    void filterOnChosenColumn();
    void clearingTheFilterShowsAllRows();
    void columnChooserListsQueryFieldsAndIsReplaced();
    void idColumnIsHiddenAfterReloads();
    void addAfterEditShowsEmptyFieldsAndInserts();
    void editWithSeveralRowsSelectedEditsTheFirst();
    void cancelRereadsTheRecordAndKeepsTheForm();
    void removeAsksFirst_data();
    void removeAsksFirst();
    void removeRefusesRecordsOthersReferTo();
    void removeTakesTagsAndStatesOfThatTableOnly();
    void deletingHighestThenAddingGivesANewCleanRecord();
    void tagUntagSelectedRows();
    void sameIdInTwoTablesIsTaggedIndependently();
    void browserWithoutFormOrSelectionDoesNothing();
    void selectedRowShowsItsTintUnderBlue();
    void headerClickSorts_data();
    void headerClickSorts();
    void reloadKeepsSortSelectionScrollAndWidths();
    void savedRowIsSelected_data();
    void savedRowIsSelected();
    void labelCountsShownOverAll();
    void formOpensOnItsFirstFieldWithNoFieldFilter();
    void rowsAreOneElidedLineWithTheirTextInTooltips();
    void keys_data();
    void keys();
    void downFromTheFilterSelectsTheRowTheKeysActOn();
    void tagsChangedOnTagUntagAndDelete();

private:
    static int count(const QString &statement) { return TestDatabase::scalar(statement).toInt(); }
};

void TestAbstractFormTableWidget::init()
{
    QVERIFY_DB(database,
               seed({
                   "INSERT INTO etablissements (id, nom, adresse) VALUES (1, 'CHU Nord', '2 place Carnot, Lille'), "
                   "(2, 'Clinique du Lac', '8 quai Vert, Annecy'), (3, 'CHU Sud', '1 avenue du Prado, Marseille'), "
                   "(4, 'Hôpital Est', '5 rue Kléber, Strasbourg'), (5, 'Centre (ancien)', '9 rue Haute, Lille')",
                   "INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'cmartel'), (2, 'pdurand')",
               }));
}

void TestAbstractFormTableWidget::filterOnChosenColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("expression");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<bool>("error");
    QTest::newRow("name, any case") << 1 << false << "chu" << QList<int>{1, 3} << false;
    QTest::newRow("name, expression") << 1 << true << "^c.*(nord|lac)$" << QList<int>{1, 2} << false;
    QTest::newRow("address column") << 2 << false << "lille" << QList<int>{1, 5} << false;
    // Over every column "an" is found in "Annecy" of record 2 and in "ancien" of record 5. The
    // next row limits the same text to the name, where only record 5 is left.
    QTest::newRow("every column") << -1 << false << "an" << QList<int>{2, 5} << false;
    QTest::newRow("one column of those") << 1 << false << "an" << QList<int>{5} << false;
    // The anchors apply to each cell and not to the joined row. Record 2 fits both halves, with an
    // address that starts with "8 " and a name that starts with "Cl".
    QTest::newRow("every column, expression") << -1 << true << "^8 |^cl" << QList<int>{2} << false;
    QTest::newRow("accents, any case") << 1 << false << "HÔPITAL" << QList<int>{4} << false;
    QTest::newRow("accents left out") << 1 << false << "hopital est" << QList<int>{4} << false;
    // In plain mode the bracket is an ordinary character. The same text with the expression box
    // ticked is an invalid pattern, for which the list stays unfiltered and the error label
    // appears.
    QTest::newRow("expression characters typed as text") << 1 << false << "(ancien" << QList<int>{5} << false;
    QTest::newRow("a bracket as text") << 1 << false << "[" << QList<int>{} << false;
    QTest::newRow("invalid expression said, not applied")
        << 1 << true << "(ancien" << QList<int>{1, 2, 3, 4, 5} << true;
    QTest::newRow("empty shows all") << 1 << false << "" << QList<int>{1, 2, 3, 4, 5} << false;
}

void TestAbstractFormTableWidget::filterOnChosenColumn()
{
    QFETCH(int, column);
    QFETCH(bool, expression);
    QFETCH(QString, text);
    QFETCH(QList<int>, ids);
    QFETCH(bool, error);
    Browser browser("etablissements", etablissementsQuery);
    // The text comes last, so column and mode are already in place when it is applied.
    browser.chooseColumn(column);
    browser.regex()->setChecked(expression);
    browser.search()->setText(text);
    QList<int> shown;
    for (int row = 0; row < browser.visibleRows(); ++row)
        shown << browser.view()->model()->index(row, 0).data(SqlTableModel::IdRole).toInt();
    QCOMPARE(shown, ids);
    // The browser is never shown here, so isVisible() would be false in either case. isHidden()
    // asks only whether the label itself was hidden.
    QCOMPARE(!browser.filterError()->isHidden(), error);
}

void TestAbstractFormTableWidget::clearingTheFilterShowsAllRows()
{
    Browser browser("etablissements", etablissementsQuery);
    browser.chooseColumn(1);
    browser.search()->setText("clinique");
    // Only record 2 has "clinique" in its name, and no address contains it. The count therefore
    // goes from 1 to 0 when the column changes, without the text being typed again.
    QCOMPARE(browser.visibleRows(), 1);
    // Choosing another column applies the typed text there.
    browser.chooseColumn(2);
    QCOMPARE(browser.visibleRows(), 0);
    browser.search()->clear();
    QCOMPARE(browser.visibleRows(), 5);
    // The filter survives a reload.
    browser.search()->setText("lille");
    browser.tableModel()->refresh();
    QCOMPARE(browser.visibleRows(), 2);
}

void TestAbstractFormTableWidget::columnChooserListsQueryFieldsAndIsReplaced()
{
    Browser browser("etablissements", etablissementsQuery);
    QStringList items;
    for (int i = 0; i < browser.chooser()->count(); ++i)
        items << browser.chooser()->itemText(i);
    // The id is part of the query but is not offered as a choice. The first entry stands for all
    // columns.
    QCOMPARE(items, QStringList({"toutes les colonnes", "nom", "adresse"}));

    // A query without rows still names its fields.
    browser.setQuery("select id, numero, status from patients");
    items.clear();
    for (int i = 0; i < browser.chooser()->count(); ++i)
        items << browser.chooser()->itemText(i);
    QCOMPARE(items, QStringList({"toutes les colonnes", "numero", "status"}));
    QCOMPARE(browser.tableModel()->rowCount(), 0);
}

void TestAbstractFormTableWidget::idColumnIsHiddenAfterReloads()
{
    Browser browser("etablissements", etablissementsQuery);
    // The id stays in the model as column 0, where the tests and the record actions can use it,
    // but the user doesn't see it.
    QVERIFY(browser.view()->isColumnHidden(0));
    browser.tableModel()->refresh();
    QVERIFY(browser.view()->isColumnHidden(0));
    QVERIFY(!browser.view()->isColumnHidden(1));
}

void TestAbstractFormTableWidget::filterLineIsShownAndChoosesEveryOrOneColumn()
{
    Browser browser("etablissements", etablissementsQuery);
    QVERIFY(browser.search()->isVisibleTo(&browser));
    QVERIFY(browser.search()->isClearButtonEnabled());
    QCOMPARE(browser.chooser()->currentText(), QString("toutes les colonnes"));
    // In a Qt filter model a key column of -1 means that every column is searched.
    QCOMPARE(browser.findChild<FilterProxyModel *>()->filterKeyColumn(), -1);
    // Nothing stands for column 0, since the hidden id can't be chosen.
    QCOMPARE(browser.chooser()->findData(0), -1);
    // The chosen column stays chosen when the query is set again.
    browser.chooseColumn(2);
    browser.setQuery(etablissementsQuery);
    QCOMPARE(browser.chooser()->currentText(), QString("adresse"));
    QCOMPARE(browser.findChild<FilterProxyModel *>()->filterKeyColumn(), 2);
}

void TestAbstractFormTableWidget::addAfterEditShowsEmptyFieldsAndInserts()
{
    Browser browser("etablissements", etablissementsQuery);
    // Editing record 2 first leaves its values in the form. The add that follows has to clear
    // them, and saving must not write over record 2.
    browser.selectIds({2});
    browser.editRecord();
    QVERIFY(browser.dialog());
    QCOMPARE(browser.nameForm()->edit->text(), QString("Clinique du Lac"));
    browser.dialog()->findChild<QPushButton *>("cancelButton")->click();
    QCOMPARE(browser.stack()->currentIndex(), 0);

    browser.addRecord();
    QVERIFY(browser.dialog());
    QVERIFY(browser.nameForm()->isVisible() || !browser.isVisible());
    QCOMPARE(browser.nameForm()->edit->text(), QString());
    browser.nameForm()->edit->setText("Institut Pasteur");
    browser.dialog()->findChild<QPushButton *>("saveButton")->click();
    QCOMPARE(browser.stack()->currentIndex(), 0);
    // This form does not say the new id: the list is read again.
    QVERIFY(waitForLoad(&browser));
    QCOMPARE(count("SELECT COUNT(*) FROM etablissements"), 6);
    // The highest id was 5, so the new record gets 6.
    QCOMPARE(count("SELECT COUNT(*) FROM etablissements WHERE id = 6 AND nom = 'Institut Pasteur'"), 1);
    // Record 2 still has its own name, so the add didn't go to the record that was loaded before.
    QCOMPARE(count("SELECT COUNT(*) FROM etablissements WHERE id = 2 AND nom = 'Clinique du Lac'"), 1);
    QCOMPARE(browser.tableModel()->rowCount(), 6);
}

void TestAbstractFormTableWidget::editWithSeveralRowsSelectedEditsTheFirst()
{
    Browser browser("etablissements", etablissementsQuery);
    browser.selectIds({3, 4, 5});
    browser.editRecord();
    // Of the three selected rows the topmost is opened, which is record 3 while the list is in id
    // order.
    QCOMPARE(browser.nameForm()->record.value("id").toInt(), 3);
    browser.nameForm()->edit->setText("CHU Sud - site Timone");
    browser.dialog()->save();
    QCOMPARE(count("SELECT COUNT(*) FROM etablissements WHERE id = 3 AND nom = 'CHU Sud - site Timone'"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM etablissements"), 5);
}

void TestAbstractFormTableWidget::cancelRereadsTheRecordAndKeepsTheForm()
{
    Browser browser("etablissements", etablissementsQuery);
    browser.selectIds({1});
    browser.editRecord();
    browser.nameForm()->edit->setText("changed, not saved");
    // This row tells the two ways of rereading apart: a reload of the whole list would bring it in
    // and give 6 rows, while rereading record 1 alone leaves 5.
    QVERIFY(database.exec("INSERT INTO etablissements (id, nom) VALUES (9, 'meanwhile')"));
    QSignalSpy reloads(browser.tableModel(), &QAbstractItemModel::modelReset);
    // Changes a column that the form doesn't edit, so the new value can only reach the list by
    // rereading the record.
    QVERIFY(database.exec("UPDATE etablissements SET adresse = 'moved' WHERE id = 1"));
    browser.dialog()->reject();
    // The record the form showed, as stored now; not the whole list.
    QCOMPARE(reloads.count(), 0);
    QCOMPARE(browser.tableModel()->rowCount(), 5);
    QCOMPARE(browser.view()->model()->index(0, 2).data().toString(), QString("moved"));
    QCOMPARE(count("SELECT COUNT(*) FROM etablissements WHERE id = 1 AND nom = 'CHU Nord'"), 1);
    // The finished page is gone, the form survives for the next edit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(browser.stack()->count(), 1);
    // The form belongs to the browser for its whole life. If it had gone with the dialog's page,
    // the second edit below would have nothing to open.
    QVERIFY(browser.nameForm());
    browser.selectIds({2});
    browser.editRecord();
    QCOMPARE(browser.nameForm()->edit->text(), QString("Clinique du Lac"));
}

void TestAbstractFormTableWidget::removeAsksFirst_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QList<int>>("left");
    QTest::newRow("confirmed") << QMessageBox::Yes << QList<int>{1, 5};
    QTest::newRow("cancelled") << QMessageBox::No << QList<int>{1, 2, 3, 4, 5};
}

void TestAbstractFormTableWidget::removeAsksFirst()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QList<int>, left);
    QVERIFY(database.exec(
        "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', '2', 1)"));
    Browser browser("etablissements", etablissementsQuery);
    browser.selectIds({2, 3, 4});
    QSignalSpy reloads(browser.tableModel(), &QAbstractItemModel::modelReset);
    QString question;
    ModalScript script;
    script.then(
        "the question", [](QWidget *w) { return qobject_cast<QMessageBox *>(w); },
        [&question, answer](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            question = box->text() + "\n" + box->informativeText();
            box->button(answer)->click();
        });
    browser.remRecord();
    QVERIFY2(script.done(), qPrintable(script.report()));
    // It says how many, which ones and what goes with them.
    QVERIFY2(question.contains("3 enregistrements"), qPrintable(question));
    for (const char *name : {"Clinique du Lac", "CHU Sud", "Hôpital Est"})
        QVERIFY2(question.contains(QString::fromUtf8(name)), qPrintable(question));
    QVERIFY2(question.contains("suivis"), qPrintable(question));

    QList<int> ids;
    QSqlQuery query("SELECT id FROM etablissements ORDER BY id");
    while (query.next())
        ids << query.value(0).toInt();
    QCOMPARE(ids, left);
    QCOMPARE(count("SELECT COUNT(*) FROM fields"), answer == QMessageBox::Yes ? 0 : 1);
    // The deleted rows leave in place; the list is not read again.
    QCOMPARE(browser.tableModel()->rowCount(), left.size());
    QCOMPARE(reloads.count(), 0);

    // Nothing selected: nothing asked, nothing deleted.
    browser.view()->clearSelection();
    browser.remRecord();
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
}

void TestAbstractFormTableWidget::removeRefusesRecordsOthersReferTo()
{
    QVERIFY(database.exec("INSERT INTO protocoles (id, nom) VALUES (1, 'ONCO-1')"));
    QVERIFY(database.exec("INSERT INTO centres (id, numero, protocole_id, etablissement_id) VALUES (7, '01', 1, 3)"));
    QVERIFY(database.exec("INSERT INTO centres (id, numero, protocole_id, etablissement_id) VALUES (8, '02', 1, 3)"));
    Browser browser("etablissements", etablissementsQuery);
    browser.selectIds({2, 3});
    QString message;
    ModalScript script;
    script.then(
        "the refusal", [](QWidget *w) { return qobject_cast<QMessageBox *>(w); },
        [&message](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            message = box->text() + "\n" + box->informativeText();
            ModalScript::close(w);
        });
    browser.remRecord();
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    // The one that is referred to is named with what refers to it, each
    // centre by its number and protocol; nothing is deleted, not even the
    // free one.
    QVERIFY2(message.contains("CHU Sud") && message.contains("2 centre(s) : 01 (ONCO-1), 02 (ONCO-1)"),
             qPrintable(message));
    QVERIFY2(!message.contains("Clinique du Lac"), qPrintable(message));
    QCOMPARE(count("SELECT COUNT(*) FROM etablissements"), 5);
    QCOMPARE(count("SELECT COUNT(*) FROM centres WHERE etablissement_id = 3"), 2);
}

void TestAbstractFormTableWidget::removeTakesTagsAndStatesOfThatTableOnly()
{
    QVERIFY(database.exec(
        "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (1, 'etablissements', '3', 1)"));
    QVERIFY(database.exec(
        "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (2, 'etablissements', '3', 2)"));
    QVERIFY(database.exec(
        "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (3, 'centres', '3', 1)"));
    QVERIFY(database.exec(
        "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', '3', 1)"));
    QVERIFY(database.exec(
        "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('centres', 'nom', '3', -1)"));
    QVERIFY(database.exec(
        "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', '4', 0)"));
    Browser browser("etablissements", etablissementsQuery);
    browser.selectIds({3});
    ModalScript script;
    script.then("the question", messageBoxWithText("Supprimer cet enregistrement ?"),
                [](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click(); });
    browser.remRecord();
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(count("SELECT COUNT(*) FROM table_monitors WHERE table_nom = 'etablissements'"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM table_monitors WHERE table_nom = 'centres'"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM fields WHERE table_name = 'etablissements' AND field_id = '3'"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM fields WHERE field_id = '4'"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM fields WHERE table_name = 'centres'"), 1);
}

void TestAbstractFormTableWidget::deletingHighestThenAddingGivesANewCleanRecord()
{
    Browser browser("etablissements", etablissementsQuery);
    browser.selectIds({5});
    browser.addTag();
    QVERIFY(database.exec(
        "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', '5', -1)"));
    browser.tableModel()->refresh();
    QVERIFY(browser.taggedInList(5));

    browser.selectIds({5});
    ModalScript script;
    script.then("the question", messageBoxWithText("Supprimer cet enregistrement ?"),
                [](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click(); });
    browser.remRecord();
    QVERIFY2(script.done(), qPrintable(script.report()));
    browser.addRecord();
    browser.nameForm()->edit->setText("Clinique Neuve");
    browser.dialog()->save();
    // Not the deleted one's id: its history stays its own.
    QCOMPARE(count("SELECT COUNT(*) FROM etablissements WHERE id = 6 AND nom = 'Clinique Neuve'"), 1);
    QVERIFY(!browser.taggedInList(6));
    QCOMPARE(count("SELECT COUNT(*) FROM table_monitors WHERE table_id IN ('5', '6')"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM fields WHERE field_id = '6' AND state <> 0"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM fields WHERE field_id = '5'"), 0);
}

void TestAbstractFormTableWidget::tagUntagSelectedRows()
{
    Browser browser("etablissements", etablissementsQuery);
    browser.selectIds({1, 2, 3});
    QSignalSpy reloads(browser.tableModel(), &QAbstractItemModel::modelReset);
    browser.addTag();
    QCOMPARE(reloads.count(), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM table_monitors WHERE table_nom = 'etablissements' AND utilisateur_id = 1"), 3);
    for (int id : {1, 2, 3})
        QVERIFY(browser.taggedInList(id));
    QVERIFY(!browser.taggedInList(4));

    // Tagging again adds no second row; another user's tag is theirs.
    QVERIFY(database.exec(
        "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (50, 'etablissements', '2', 2)"));
    browser.selectIds({2});
    browser.addTag();
    QCOMPARE(count("SELECT COUNT(*) FROM table_monitors WHERE table_id = '2' AND utilisateur_id = 1"), 1);
    QVERIFY(browser.taggedInList(2));

    // Untagging removes the user's tag only, and leaves untagged rows alone.
    browser.selectIds({2, 4});
    browser.remTag();
    QCOMPARE(count("SELECT COUNT(*) FROM table_monitors WHERE table_id = '2'"), 1);
    QVERIFY(!browser.taggedInList(2));
    QVERIFY(browser.taggedInList(1));
    QVERIFY(browser.taggedInList(3));

    // With no selection both buttons change nothing.
    browser.view()->clearSelection();
    reloads.clear();
    browser.addTag();
    browser.remTag();
    QCOMPARE(reloads.count(), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM table_monitors"), 3);
}

void TestAbstractFormTableWidget::sameIdInTwoTablesIsTaggedIndependently()
{
    // A centre with the same id as the institution that is tagged below.
    QVERIFY(database.exec("INSERT INTO centres (id, numero) VALUES (2, 'C-02')"));
    Browser etablissements("etablissements", etablissementsQuery);
    Browser centres("centres", "select id, numero from centres");
    etablissements.selectIds({2});
    etablissements.addTag();
    // Each list is read again after the other one was changed, so the checks compare what is
    // stored and not what was last shown.
    centres.tableModel()->refresh();
    QVERIFY(etablissements.taggedInList(2));
    QVERIFY(!centres.taggedInList(2));

    centres.selectIds({2});
    centres.addTag();
    centres.selectIds({2});
    centres.remTag();
    etablissements.tableModel()->refresh();
    QVERIFY(etablissements.taggedInList(2));
    QCOMPARE(count("SELECT COUNT(*) FROM table_monitors WHERE table_nom = 'etablissements' AND table_id = '2'"), 1);
}

void TestAbstractFormTableWidget::browserWithoutFormOrSelectionDoesNothing()
{
    // A browser with no table, no query and no form. Its stack keeps the single list page, which
    // shows that add and edit opened nothing.
    Browser bare("", "", false);
    bare.addRecord();
    bare.editRecord();
    QCOMPARE(bare.stack()->count(), 1);
    QCOMPARE(bare.tableModel()->rowCount(), 0);

    Browser browser("etablissements", etablissementsQuery);
    // Compared with the count after the call, because setting up the browser may already have
    // loaded the form.
    const int loads = browser.nameForm()->loads;
    browser.view()->clearSelection();
    browser.editRecord();
    QCOMPARE(browser.nameForm()->loads, loads);
    QCOMPARE(browser.stack()->currentIndex(), 0);
}

void TestAbstractFormTableWidget::selectedRowShowsItsTintUnderBlue()
{
    // Record 2 complete (green), record 3 all in error (red).
    QVERIFY(database.exec(
        "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', '3', -1)"));
    Browser browser("etablissements", etablissementsQuery);
    browser.resize(700, 400);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    browser.selectIds({2, 3});
    const QImage image = browser.view()->viewport()->grab().toImage();
    const int x = browser.view()->viewport()->width() - 4; // right of any text
    for (int id : {1, 2, 3}) {
        const int y = browser.view()->rowViewportPosition(id - 1) + 2;
        QColor expected = TableItemDelegate::completionColor(id == 3 ? 0.0 : 1.0);
        const QColor base = browser.view()->palette().color(QPalette::Base);
        auto over = [](const QColor &fill, const QColor &under) {
            const double a = fill.alphaF();
            return QColor(int(fill.red() * a + under.red() * (1 - a) + 0.5),
                          int(fill.green() * a + under.green() * (1 - a) + 0.5),
                          int(fill.blue() * a + under.blue() * (1 - a) + 0.5));
        };
        expected = over(expected, base);
        if (id != 1)
            expected = over(QColor(0, 0, 255, 70), expected);
        const QColor actual = image.pixelColor(x, y);
        QVERIFY2(qAbs(actual.red() - expected.red()) <= 3 && qAbs(actual.green() - expected.green()) <= 3
                     && qAbs(actual.blue() - expected.blue()) <= 3,
                 qPrintable(QString("row %1: got %2, expected %3").arg(id).arg(actual.name(), expected.name())));
    }
}

namespace {

// Kinds of cells the header sorts: text in French collation, dates and
// numbers by value, empty cells last; ties by id.
const char centresQuery[] = "select id, numero, date_signature, nb_patient_prevu from centres";

bool addCentres(TestDatabase &database)
{
    const QStringList rows{"1, 'Étape', '2024-03-05', 10", "2, 'ecole', '2023-12-31', 9", "3, 'Zèbre', NULL, NULL",
                           "4, 'Eau', '2024-01-15', 100", "5, NULL, '2024-03-05', 9"};
    for (const QString &row : rows) {
        if (!database.exec("INSERT INTO centres (id, numero, date_signature, nb_patient_prevu) VALUES (" + row + ")"))
            return false;
    }
    return true;
}

} // namespace

void TestAbstractFormTableWidget::headerClickSorts_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("ascending");
    QTest::addColumn<QList<int>>("descending");
    // Upwards this reads Eau, ecole, Étape, Zèbre and then the empty cell. Downwards the names
    // turn round, but the empty cell of record 5 stays at the end.
    QTest::newRow("accented text") << 1 << QList<int>{4, 2, 1, 3, 5} << QList<int>{3, 1, 2, 4, 5};
    // Records 1 and 5 have the same date. They stay in id order in both directions, so the
    // downward list is not simply the upward one reversed.
    QTest::newRow("date") << 2 << QList<int>{2, 4, 1, 5, 3} << QList<int>{1, 5, 4, 2, 3};
    // By value 9, 9, 10, 100; compared as text, 10 and 100 would come before 9.
    QTest::newRow("number") << 3 << QList<int>{2, 5, 1, 4, 3} << QList<int>{4, 1, 2, 5, 3};
}

void TestAbstractFormTableWidget::headerClickSorts()
{
    QFETCH(int, column);
    QFETCH(QList<int>, ascending);
    QFETCH(QList<int>, descending);
    QVERIFY(addCentres(database));
    // The query's order is not the list's: by id until a header is clicked.
    Browser browser("centres", QString(centresQuery) + " order by numero desc");
    QVERIFY(browser.showActive());
    QCOMPARE(browser.shownIds(), QList<int>({1, 2, 3, 4, 5}));
    // Another column sorted downwards first: a new one still starts upwards.
    browser.clickHeader(column == 1 ? 2 : 1);
    // The second click turns the other column downwards. If the direction were carried over, the
    // first click on the tested column would sort it downwards too.
    browser.clickHeader(column == 1 ? 2 : 1);
    browser.clickHeader(column);
    QCOMPARE(browser.shownIds(), ascending);
    QCOMPARE(browser.header()->sortIndicatorSection(), column);
    QCOMPARE(browser.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    browser.clickHeader(column);
    QCOMPARE(browser.shownIds(), descending);
    QCOMPARE(browser.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // A reload has to apply the chosen sort again, because the query itself asks for another
    // order.
    browser.tableModel()->refresh();
    QCOMPARE(browser.shownIds(), descending);
    QCOMPARE(browser.header()->sortIndicatorSection(), column);
}

void TestAbstractFormTableWidget::reloadKeepsSortSelectionScrollAndWidths()
{
    for (int id = 6; id <= 80; ++id)
        QVERIFY(database.exec(
            QString("INSERT INTO etablissements (id, nom) VALUES (%1, 'site %2')").arg(id).arg(id, 3, 10, QChar('0'))));
    Browser browser("etablissements", etablissementsQuery);
    QVERIFY(browser.showActive());
    browser.clickHeader(1);
    browser.clickHeader(1); // nom, downwards: "site 080" first
    QCOMPARE(browser.shownIds().first(), 80);
    browser.selectIds({40, 41});
    browser.view()->selectionModel()->setCurrentIndex(browser.view()->selectionModel()->selectedRows().last(),
                                                      QItemSelectionModel::NoUpdate);
    const int current = browser.currentId();
    browser.view()->verticalScrollBar()->setValue(20);
    browser.header()->resizeSection(1, 123);

    // Each way of reloading, the button and F5, and a tag, which updates
    // the tagged rows in place.
    auto reloads = QList<std::function<void()>>{
        [&] { browser.findChild<QToolButton *>("refreshButton")->click(); },
        [&] { QTest::keyClick(browser.view(), Qt::Key_F5); },
        [&] { browser.addTag(); },
    };
    for (int i = 0; i < reloads.size(); ++i) {
        const bool whole = i < 2;
        QVERIFY(database.exec(QString("INSERT INTO etablissements (id, nom) VALUES (%1, 'aaa')").arg(100 + i)));
        QSignalSpy reset(browser.tableModel(), &QAbstractItemModel::modelReset);
        reloads[i]();
        QVERIFY(waitForLoad(&browser));
        QCOMPARE(reset.count(), whole ? 1 : 0);
        QCOMPARE(browser.tableModel()->rowCount(), whole ? 81 + i : 82);
        QCOMPARE(browser.shownIds().first(), 80);
        QCOMPARE(browser.selectedIdsShown(), QList<int>({40, 41}));
        QCOMPARE(browser.currentId(), current);
        QCOMPARE(browser.view()->verticalScrollBar()->value(), 20);
        QCOMPARE(browser.header()->sectionSize(1), 123);
        QCOMPARE(browser.header()->sortIndicatorSection(), 1);
        QCOMPARE(browser.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    }
}

void TestAbstractFormTableWidget::savedRowIsSelected_data()
{
    QTest::addColumn<bool>("fieldListForm");
    QTest::addColumn<bool>("adding");
    // Both kinds of form are tested because they differ after an add: a form may say the new
    // record's id or leave the list to find it.
    QTest::newRow("edit") << false << false;
    QTest::newRow("add") << false << true;
    QTest::newRow("edit, field list form") << true << false;
    QTest::newRow("add, field list form") << true << true;
}

void TestAbstractFormTableWidget::savedRowIsSelected()
{
    QFETCH(bool, fieldListForm);
    QFETCH(bool, adding);
    // With 80 records an added one ends up well below the visible part, so the check on scrolling
    // means something.
    for (int id = 6; id <= 80; ++id)
        QVERIFY(database.exec(QString("INSERT INTO etablissements (id, nom) VALUES (%1, 'site')").arg(id)));
    // The browser gets either its NameForm here or the real form below, never both.
    Browser browser("etablissements", etablissementsQuery, !fieldListForm);
    if (fieldListForm)
        browser.setForm(new EtablissementForm);
    QVERIFY(browser.showActive());
    browser.selectIds({3});
    if (adding)
        browser.addRecord();
    else
        browser.editRecord();
    QVERIFY(browser.dialog());
    // Someone else adds a row meanwhile: it is not the one saved.
    QVERIFY(database.exec("INSERT INTO etablissements (id, nom) VALUES (90, 'meanwhile')"));
    if (fieldListForm) {
        // The real form builds its editors from a list of fields, so the value is set by field
        // name and not through a line edit.
        auto *fields = browser.recordForm()->findChild<FieldListWidget *>();
        fields->setFieldValue("nom", "Institut Curie");
    } else {
        browser.nameForm()->edit->setText("Institut Curie");
    }
    browser.dialog()->save();
    QCOMPARE(browser.stack()->currentIndex(), 0);
    // A form that does not say a new record's id has the list read again.
    QVERIFY(waitForLoad(&browser));
    const int saved = TestDatabase::scalar("SELECT id FROM etablissements WHERE nom = 'Institut Curie'").toInt();
    // The row added meanwhile has id 90, so the new record gets 91; an edit keeps 3. Selecting the
    // other person's row would show up as 90.
    QCOMPARE(saved, adding ? 91 : 3);
    QCOMPARE(browser.selectedIdsShown(), QList<int>({saved}));
    QCOMPARE(browser.currentId(), saved);
    // Scrolled to it: the added one is the last row, below the fold.
    const QRect row = browser.view()->visualRect(browser.view()->currentIndex());
    // The middle of the row is tested, so a row that is cut off slightly at the edge still counts
    // as visible.
    QVERIFY(browser.view()->viewport()->rect().contains(row.center()));
}

void TestAbstractFormTableWidget::labelCountsShownOverAll()
{
    Browser browser("etablissements", etablissementsQuery);
    QCOMPARE(browser.title()->text(), QString::fromUtf8("etablissements — 5 / 5"));
    browser.search()->setText("lille");
    // Called only for its wait: the label is compared once the filter has finished. The returned
    // number isn't needed.
    browser.visibleRows();
    QCOMPARE(browser.title()->text(), QString::fromUtf8("etablissements — 2 / 5"));
    QVERIFY(database.exec("INSERT INTO etablissements (id, nom, adresse) VALUES (6, 'Polyclinique', 'Lille')"));
    QVERIFY(database.exec("INSERT INTO etablissements (id, nom, adresse) VALUES (7, 'Clinique', 'Lyon')"));
    // Of the two new records only number 6 is in Lille. The shown count goes from 2 to 3 and the
    // total from 5 to 7.
    browser.tableModel()->refresh();
    browser.visibleRows();
    QCOMPARE(browser.title()->text(), QString::fromUtf8("etablissements — 3 / 7"));
    browser.search()->clear();
    browser.visibleRows();
    QCOMPARE(browser.title()->text(), QString::fromUtf8("etablissements — 7 / 7"));
}

void TestAbstractFormTableWidget::formOpensOnItsFirstFieldWithNoFieldFilter()
{
    Browser browser("etablissements", etablissementsQuery, false);
    browser.setForm(new EtablissementForm);
    QVERIFY(browser.showActive());
    auto *fields = browser.recordForm()->findChild<FieldListWidget *>();
    // The editor of the first field, which should have the focus each time the form opens.
    QWidget *first = fields->fieldWidget(fields->fieldNames().first())->editor();
    browser.selectIds({2});
    browser.editRecord();
    // Leaves a filter text and the focus in the field filter, so that the next opening has
    // something to reset. The form is kept between uses and would otherwise still have both.
    fields->filterLineEdit()->setText("adresse");
    fields->filterLineEdit()->setFocus();
    browser.dialog()->reject();
    QCOMPARE(browser.stack()->currentIndex(), 0);
    // Editing and adding reach the form by different calls, so the reset is checked for each.
    for (bool adding : {false, true}) {
        if (adding)
            browser.addRecord();
        else
            browser.editRecord();
        QCOMPARE(fields->filterLineEdit()->text(), QString());
        QVERIFY(!fields->fieldItem(fields->fieldNames().first())->isHidden());
        // Focus may arrive only once events have been handled, so the comparison is repeated until
        // it holds or times out.
        QTRY_COMPARE(QApplication::focusWidget(), first);
        browser.dialog()->reject();
    }
}

void TestAbstractFormTableWidget::rowsAreOneElidedLineWithTheirTextInTooltips()
{
    // The 19 characters repeated 30 times give 570, or 569 without the last space, which is far
    // wider than the column may become.
    const QString longName = QString("Centre hospitalier ").repeated(30).trimmed();
    QVERIFY(database.exec("INSERT INTO etablissements (id, nom, adresse) VALUES (6, '" + longName
                          + "', 'ligne 1\nligne 2')"));
    Browser browser("etablissements", etablissementsQuery);
    QVERIFY(browser.showActive());
    QVERIFY(!browser.view()->wordWrap());
    QCOMPARE(browser.view()->textElideMode(), Qt::ElideRight);
    // The long text neither widens its column past the cap nor heightens
    // its row; it is whole in the tooltip.
    QVERIFY(browser.header()->sectionSize(1) <= 400);
    // The lower limit makes sure that the column was fitted to its contents, and not merely kept
    // narrow.
    QVERIFY(browser.header()->sectionSize(1) >= browser.view()->fontMetrics().horizontalAdvance("Clinique du Lac"));
    // Row 5 holds the new record, as ids start at 1 and rows at 0. Its address contains a line
    // break and still doesn't make the row taller.
    QCOMPARE(browser.view()->rowHeight(5), browser.view()->rowHeight(0));
    // Less than two text lines, so a second line can't fit in any row of this height.
    QVERIFY(browser.view()->rowHeight(0) < 2 * browser.view()->fontMetrics().height());
    QCOMPARE(browser.view()->model()->index(5, 1).data(Qt::ToolTipRole).toString(), longName);
    // Widths are fitted once: a reload keeps the user's.
    browser.header()->resizeSection(1, 50);
    browser.tableModel()->refresh();
    QCOMPARE(browser.header()->sectionSize(1), 50);
}

void TestAbstractFormTableWidget::keys_data()
{
    QTest::addColumn<QString>("target"); // "list", "filter" or "form"
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("Enter opens the selected row") << "list" << QKeySequence(Qt::Key_Return) << "edit";
    QTest::newRow("keypad Enter too") << "list" << QKeySequence(Qt::Key_Enter) << "edit";
    QTest::newRow("Ctrl+N adds") << "list" << QKeySequence(Qt::CTRL | Qt::Key_N) << "add";
    QTest::newRow("Ctrl+N from the filter line") << "filter" << QKeySequence(Qt::CTRL | Qt::Key_N) << "add";
    QTest::newRow("Delete asks") << "list" << QKeySequence(Qt::Key_Delete) << "asked";
    QTest::newRow("Delete in the filter line is typing") << "filter" << QKeySequence(Qt::Key_Delete) << "nothing";
    QTest::newRow("F5 reloads") << "list" << QKeySequence(Qt::Key_F5) << "reloaded";
    QTest::newRow("Ctrl+F to the filter") << "list" << QKeySequence(Qt::CTRL | Qt::Key_F) << "filter";
    QTest::newRow("Ctrl+S saves the form") << "form" << QKeySequence(Qt::CTRL | Qt::Key_S) << "saved";
    QTest::newRow("Escape cancels the form") << "form" << QKeySequence(Qt::Key_Escape) << "cancelled";
    QTest::newRow("no list keys in the form") << "form" << QKeySequence(Qt::Key_F5) << "nothing";
    QTest::newRow("Ctrl+Shift+E exports") << "list" << exportKeys() << "exporter";
    QTest::newRow("Ctrl+Shift+E from the filter line") << "filter" << exportKeys() << "exporter";
    QTest::newRow("no export from the form") << "form" << exportKeys() << "nothing";
    QTest::newRow("Ctrl+Shift+H exports the history")
        << "list" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H) << "historique";
    QTest::newRow("Ctrl+T follows") << "list" << QKeySequence(Qt::CTRL | Qt::Key_T) << "tagged";
    QTest::newRow("Ctrl+T from the filter line") << "filter" << QKeySequence(Qt::CTRL | Qt::Key_T) << "tagged";
    QTest::newRow("Ctrl+Shift+T no longer follows")
        << "list" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T) << "untagged";
    QTest::newRow("Alt+R ticks the expression box, the keys stay in the rows")
        << "list" << QKeySequence(Qt::ALT | Qt::Key_R) << "expression";
    QTest::newRow("Alt+R from the filter line") << "filter" << QKeySequence(Qt::ALT | Qt::Key_R) << "expression";
}

void TestAbstractFormTableWidget::keys()
{
    QFETCH(QString, target);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, outcome);
    Browser browser("etablissements", etablissementsQuery);
    QVERIFY(browser.showActive());
    browser.selectIds({2});
    browser.view()->setCurrentIndex(browser.view()->selectionModel()->selectedRows().first());
    QWidget *receiver = browser.view();
    if (target == "filter") {
        receiver = browser.search();
    } else if (target == "form") {
        browser.editRecord();
        browser.nameForm()->edit->setText("Clinique du Lac d'Annecy");
        receiver = browser.nameForm()->edit;
    }
    receiver->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), receiver);
    if (outcome == "untagged")
        browser.addTag();
    QVERIFY(browser.taggedInList(2) == (outcome == "untagged"));
    const int loads = browser.nameForm()->loads;
    QSignalSpy reset(browser.tableModel(), &QAbstractItemModel::modelReset);
    ModalScript script;
    QString title;
    script.then(
        "a question or a file to choose", [](QWidget *) { return true; },
        [&title](QWidget *w) {
            title = w->windowTitle();
            ModalScript::close(w);
        });
    QTest::keySequence(receiver, keys);

    if (outcome == "edit" || outcome == "add") {
        QVERIFY(browser.dialog());
        QCOMPARE(browser.nameForm()->loads, loads + 1);
        QCOMPARE(browser.nameForm()->edit->text(), outcome == "edit" ? QString("Clinique du Lac") : QString());
    } else if (outcome == "asked") {
        QVERIFY2(script.done(), qPrintable(script.report()));
        QCOMPARE(count("SELECT COUNT(*) FROM etablissements WHERE nom LIKE 'Clinique du Lac%'"), 1);
    } else if (outcome == "reloaded") {
        QVERIFY(waitForLoad(&browser));
        QCOMPARE(reset.count(), 1);
    } else if (outcome == "filter") {
        QCOMPARE(QApplication::focusWidget(), browser.search());
    } else if (outcome == "cancelled") {
        QCOMPARE(browser.stack()->currentIndex(), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM etablissements WHERE nom = 'Clinique du Lac'"), 1);
    } else if (outcome == "saved") {
        QCOMPARE(browser.stack()->currentIndex(), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM etablissements WHERE nom = 'Clinique du Lac d''Annecy'"), 1);
    } else if (outcome == "exporter" || outcome == "historique") {
        QVERIFY2(script.done(), qPrintable(script.report()));
        QCOMPARE(title, outcome);
    } else if (outcome == "tagged" || outcome == "untagged") {
        QTRY_COMPARE(browser.taggedInList(2), outcome == "tagged");
        QCOMPARE(QApplication::focusWidget(), receiver);
    } else if (outcome == "expression") {
        QVERIFY(browser.regex()->isChecked());
        QCOMPARE(QApplication::focusWidget(), receiver);
    } else {
        QCOMPARE(reset.count(), 0);
        QCOMPARE(browser.nameForm()->loads, loads);
        QCOMPARE(browser.stack()->currentIndex(), target == "form" ? 1 : 0);
    }
    if (outcome != "asked")
        QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    if (outcome == "nothing")
        QVERIFY2(!script.done(), qPrintable(title));
    // The buttons say their keys.
    QVERIFY(browser.findChild<QToolButton *>("addButton")
                ->toolTip()
                .contains(QKeySequence(QKeySequence::New).toString(QKeySequence::NativeText)));
    QVERIFY(browser.findChild<QToolButton *>("refreshButton")->toolTip().contains("F5"));
    const QMap<QString, QKeySequence> said = {{"exportButton", exportKeys()},
                                              {"exportHistoryButton", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H)},
                                              {"addTagButton", QKeySequence(Qt::CTRL | Qt::Key_T)},
                                              {"remTagButton", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)},
                                              {"regexCheckBox", QKeySequence(Qt::ALT | Qt::Key_R)}};
    for (auto it = said.cbegin(); it != said.cend(); ++it) {
        const QString tip = browser.findChild<QWidget *>(it.key())->toolTip();
        QVERIFY2(tip.contains(it.value().toString(QKeySequence::NativeText)), qPrintable(it.key() + ": " + tip));
    }
}

void TestAbstractFormTableWidget::downFromTheFilterSelectsTheRowTheKeysActOn()
{
    Browser browser("etablissements", etablissementsQuery);
    QVERIFY(browser.showActive());
    browser.focusList();
    QCOMPARE(browser.currentId(), 1);
    // The filter drops the selected row; the view keeps a current one.
    browser.focusFilter();
    QTest::keyClicks(browser.search(), "Annecy");
    QTRY_COMPARE(browser.visibleRows(), 1);
    QTest::keyClick(browser.search(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), browser.view());
    QCOMPARE(browser.selectedIdsShown(), QList<int>{2});
    QTest::keyClick(browser.view(), Qt::Key_Return);
    QVERIFY(browser.dialog());
    QCOMPARE(browser.nameForm()->edit->text(), QString("Clinique du Lac"));

    // Back on the list, Tab goes from the filter line to its column, then
    // to the expression box.
    QTest::keyClick(browser.nameForm()->edit, Qt::Key_Escape);
    QTRY_COMPARE(browser.stack()->currentIndex(), 0);
    browser.focusFilter();
    QTest::keyClick(browser.search(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), browser.chooser());
    QTest::keyClick(browser.chooser(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), browser.regex());
}

void TestAbstractFormTableWidget::tagsChangedOnTagUntagAndDelete()
{
    Browser browser("etablissements", etablissementsQuery);
    QSignalSpy changed(&browser, &AbstractFormTableWidget::tagsChanged);
    browser.view()->clearSelection();
    browser.addTag();
    // Without a selection nothing changes, so no signal is sent.
    QCOMPARE(changed.count(), 0);
    browser.selectIds({1, 2});
    browser.addTag();
    // Two rows were tagged in one call, and that gives one signal, not one per row.
    QCOMPARE(changed.count(), 1);
    browser.selectIds({1});
    browser.remTag();
    QCOMPARE(changed.count(), 2);
    // Record 2 still has its tag, as only record 1 was untagged. Deleting it therefore removes a
    // tag and has to be announced like the other two changes.
    browser.selectIds({2});
    ModalScript script;
    script.then("the question", messageBoxWithText("Supprimer cet enregistrement ?"),
                [](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click(); });
    browser.remRecord();
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(changed.count(), 3);
}

void TestAbstractFormTableWidget::exportWritesTheRowsAsShown()
{
    Browser browser("etablissements", etablissementsQuery);
    browser.search()->setText("lille");
    QCOMPARE(browser.visibleRows(), 2);
    // Set through the header, as a click would do. Downwards "CHU Nord" comes before "Centre
    // (ancien)", which is not what a mere reversal of the file's rows by chance would need to
    // show.
    browser.header()->setSortIndicator(1, Qt::DescendingOrder);
    QTemporaryDir dir;
    const QString file = dir.filePath("liste.csv");
    QVERIFY(browser.exportRowsTo(file, ';'));

    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // A byte-order mark, the header of the visible columns (the id is
    // hidden), then the rows filtered and in the order shown.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // The first 3 bytes are the mark checked above. The addresses contain commas but no semicolon,
    // so with this separator they are written without quotes.
    QCOMPARE(QString::fromUtf8(bytes.mid(3)),
             QString::fromUtf8("nom;adresse\r\n"
                               "CHU Nord;2 place Carnot, Lille\r\n"
                               "Centre (ancien);9 rue Haute, Lille\r\n"));
}

void TestAbstractFormTableWidget::loadWhoseConnectionFailsIsShownAndLeavesTheListUsable()
{
    // The list's own connection is opened with the login's settings: a
    // database that cannot be reached any more makes it fail.
    QSqlDatabase login = QSqlDatabase::database();
    const QString reachable = login.databaseName();
    login.setDatabaseName(TestDatabase::isSqlite() ? database.databaseName() + "-missing/none.sqlite"
                                                   : QString("cardine_no_such_database"));
    Browser browser("etablissements", etablissementsQuery);
    login.setDatabaseName(reachable);
    QWidget *panel = browser.findChild<QWidget *>("loadFailurePanel");
    QVERIFY(panel);
    QVERIFY(browser.showActive());
    QVERIFY(panel->isVisible());
    QVERIFY(!browser.view()->isVisible());
    const QString said = browser.findChild<QLabel *>("loadFailureLabel")->text();
    QVERIFY2(said.contains(QString::fromUtf8("La liste n'a pas pu être lue.")), qPrintable(said));
    QVERIFY2(said.contains(browser.tableModel()->loadError().text().trimmed()), qPrintable(said));
    QVERIFY(!browser.tableModel()->loadError().text().trimmed().isEmpty());
    QVERIFY(!browser.tableModel()->isLoading());
    // The failure in place of the count; an export writes nothing and says why.
    QCOMPARE(browser.title()->text(), QString::fromUtf8("etablissements — la liste n'a pas pu être lue"));
    QTemporaryDir dir;
    QString told;
    {
        ModalScript script;
        script.then("why nothing is exported", anyMessageBox(), readAndClose(&told));
        QVERIFY(!browser.exportRowsTo(dir.filePath("liste.csv"), ';'));
        QVERIFY2(script.done(), qPrintable(script.report()));
    }
    QVERIFY(!QFile::exists(dir.filePath("liste.csv")));
    QVERIFY2(told.contains(QString::fromUtf8("rien n'a été exporté")) && told.contains(said.section('\n', 1).trimmed()),
             qPrintable(told));

    // The window still answers, and the next try, with the database back,
    // shows the rows.
    browser.search()->setText("CHU");
    QCOMPARE(browser.search()->text(), QString("CHU"));
    browser.search()->clear();
    browser.findChild<QPushButton *>("retryLoadButton")->click();
    QVERIFY(waitForLoad(&browser));
    QVERIFY(!panel->isVisible());
    QVERIFY(browser.view()->isVisible());
    QCOMPARE(browser.visibleRows(), 5);
    QCOMPARE(browser.title()->text(), QString::fromUtf8("etablissements — 5 / 5"));
}

QTEST_MAIN(TestAbstractFormTableWidget)
#include "tst_abstractformtablewidget.moc"
