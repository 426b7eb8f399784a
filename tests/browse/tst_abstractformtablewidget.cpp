#include "browse/abstractformtablewidget.h"
#include "browse/filterproxymodel.h"
#include "browse/sqltablemodel.h"
#include "browse/tableitemdelegate.h"
#include "forms/abstractform.h"
#include "forms/formdialog.h"
#include "store/sqlhelper.h"
#include "guitest.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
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
    bool save() override { record.setValue("nom", edit->text()); return SqlHelper::saveRecord(table, record); }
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
    Browser(const QString &table, const QString &query, bool withForm = true)
        : AbstractFormTableWidget(table)
    {
        if (withForm)
            setForm(new NameForm(table));
        setQuery(query);
    }
    using AbstractFormTableWidget::setQuery;

    QTableView *view() const { return findChild<QTableView *>("tableView"); }
    QComboBox *chooser() const { return findChild<QComboBox *>("searchComboBox"); }
    QLineEdit *search() const { return findChild<QLineEdit *>("searchLineEdit"); }
    QStackedWidget *stack() const { return findChild<QStackedWidget *>("stackedWidget"); }
    NameForm *nameForm() const { return static_cast<NameForm *>(recordForm()); }
    FormDialog *dialog() const { return qobject_cast<FormDialog *>(stack()->currentWidget()); }
    // The rows shown once the filter's pass has ended.
    int visibleRows() const
    {
        auto *filter = static_cast<FilterProxyModel *>(view()->model());
        QTest::qWaitFor([filter] { return !filter->isFiltering(); }, 5000);
        return filter->rowCount();
    }
    QCheckBox *regex() const { return findChild<QCheckBox *>("regexCheckBox"); }
    QLabel *filterError() const { return findChild<QLabel *>("filterErrorLabel"); }

    // Selects rows of the list by the ids they show.
    void selectIds(const QList<int> &ids)
    {
        view()->clearSelection();
        QAbstractItemModel *shown = view()->model();
        for (int id : ids) {
            for (int row = 0; row < shown->rowCount(); ++row) {
                if (shown->index(row, 0).data(SqlTableModel::IdRole).toString() == QString::number(id))
                    view()->selectionModel()->select(shown->index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
        }
    }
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

} // namespace

class TestAbstractFormTableWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void filterOnChosenColumn_data();
    void filterOnChosenColumn();
    void clearingTheFilterShowsAllRows();
    void columnChooserListsQueryFieldsAndIsReplaced();
    void idColumnIsHiddenAfterReloads();
    void addAfterEditShowsEmptyFieldsAndInserts();
    void editWithSeveralRowsSelectedEditsTheFirst();
    void cancelReloadsAndKeepsTheForm();
    void removeAsksFirst_data();
    void removeAsksFirst();
    void removeRefusesRecordsOthersReferTo();
    void removeTakesTagsAndStatesOfThatTableOnly();
    void deletingHighestThenAddingGivesCleanRecord();
    void tagUntagSelectedRows();
    void sameIdInTwoTablesIsTaggedIndependently();
    void browserWithoutFormOrSelectionDoesNothing();
    void selectedRowShowsItsTintUnderBlue();

private:
    static int count(const QString &statement) { return TestDatabase::scalar(statement).toInt(); }
    TestDatabase database;
};

void TestAbstractFormTableWidget::initTestCase()
{
    QVERIFY2(database.open(), qPrintable(database.lastError()));
}

void TestAbstractFormTableWidget::init()
{
    QVERIFY2(database.clear(), qPrintable(database.lastError()));
    const QStringList rows{"1, 'CHU Nord', '2 place Carnot, Lille'",
                           "2, 'Clinique du Lac', '8 quai Vert, Annecy'",
                           "3, 'CHU Sud', '1 avenue du Prado, Marseille'",
                           "4, 'Hôpital Est', '5 rue Kléber, Strasbourg'",
                           "5, 'Centre (ancien)', '9 rue Haute, Lille'"};
    for (const QString &row : rows)
        QVERIFY(database.exec("INSERT INTO etablissements (id, nom, adresse) VALUES (" + row + ")"));
    QVERIFY(database.exec("INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'cmartel')"));
    QVERIFY(database.exec("INSERT INTO utilisateurs (id, pseudo) VALUES (2, 'pdurand')"));
}

void TestAbstractFormTableWidget::cleanupTestCase()
{
    database.close();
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
    QTest::newRow("id column, expression") << 0 << true << "^4$" << QList<int>{4} << false;
    QTest::newRow("accents, any case") << 1 << false << "HÔPITAL" << QList<int>{4} << false;
    QTest::newRow("accents left out") << 1 << false << "hopital est" << QList<int>{4} << false;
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
    browser.chooser()->setCurrentIndex(column);
    browser.regex()->setChecked(expression);
    browser.search()->setText(text);
    QList<int> shown;
    for (int row = 0; row < browser.visibleRows(); ++row)
        shown << browser.view()->model()->index(row, 0).data(SqlTableModel::IdRole).toInt();
    QCOMPARE(shown, ids);
    QCOMPARE(!browser.filterError()->isHidden(), error);
}

void TestAbstractFormTableWidget::clearingTheFilterShowsAllRows()
{
    Browser browser("etablissements", etablissementsQuery);
    browser.chooser()->setCurrentIndex(1);
    browser.search()->setText("clinique");
    QCOMPARE(browser.visibleRows(), 1);
    // Choosing another column applies the typed text there.
    browser.chooser()->setCurrentIndex(2);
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
    QCOMPARE(items, QStringList({"id", "nom", "adresse"}));

    // A query without rows still names its fields.
    browser.setQuery("select id, numero, status from patients");
    items.clear();
    for (int i = 0; i < browser.chooser()->count(); ++i)
        items << browser.chooser()->itemText(i);
    QCOMPARE(items, QStringList({"id", "numero", "status"}));
    QCOMPARE(browser.tableModel()->rowCount(), 0);
}

void TestAbstractFormTableWidget::idColumnIsHiddenAfterReloads()
{
    Browser browser("etablissements", etablissementsQuery);
    QVERIFY(browser.view()->isColumnHidden(0));
    browser.tableModel()->refresh();
    QVERIFY(browser.view()->isColumnHidden(0));
    QVERIFY(!browser.view()->isColumnHidden(1));
    QVERIFY(!browser.findChild<QWidget *>("searchWidget")->isVisibleTo(&browser));
    browser.findChild<QToolButton *>("searchButton")->click();
    QVERIFY(browser.findChild<QWidget *>("searchWidget")->isVisibleTo(&browser));
}

void TestAbstractFormTableWidget::addAfterEditShowsEmptyFieldsAndInserts()
{
    Browser browser("etablissements", etablissementsQuery);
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
    QCOMPARE(count("SELECT COUNT(*) FROM etablissements"), 6);
    QCOMPARE(count("SELECT COUNT(*) FROM etablissements WHERE id = 6 AND nom = 'Institut Pasteur'"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM etablissements WHERE id = 2 AND nom = 'Clinique du Lac'"), 1);
    QCOMPARE(browser.tableModel()->rowCount(), 6);
}

void TestAbstractFormTableWidget::editWithSeveralRowsSelectedEditsTheFirst()
{
    Browser browser("etablissements", etablissementsQuery);
    browser.selectIds({3, 4, 5});
    browser.editRecord();
    QCOMPARE(browser.nameForm()->record.value("id").toInt(), 3);
    browser.nameForm()->edit->setText("CHU Sud - site Timone");
    browser.dialog()->save();
    QCOMPARE(count("SELECT COUNT(*) FROM etablissements WHERE id = 3 AND nom = 'CHU Sud - site Timone'"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM etablissements"), 5);
}

void TestAbstractFormTableWidget::cancelReloadsAndKeepsTheForm()
{
    Browser browser("etablissements", etablissementsQuery);
    browser.selectIds({1});
    browser.editRecord();
    browser.nameForm()->edit->setText("changed, not saved");
    QVERIFY(database.exec("INSERT INTO etablissements (id, nom) VALUES (9, 'meanwhile')"));
    QSignalSpy reloads(browser.tableModel(), &QAbstractItemModel::modelReset);
    browser.dialog()->reject();
    QCOMPARE(reloads.count(), 1);
    QCOMPARE(browser.tableModel()->rowCount(), 6);
    QCOMPARE(count("SELECT COUNT(*) FROM etablissements WHERE id = 1 AND nom = 'CHU Nord'"), 1);
    // The finished page is gone, the form survives for the next edit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(browser.stack()->count(), 1);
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
    QVERIFY(database.exec("INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', '2', 1)"));
    Browser browser("etablissements", etablissementsQuery);
    browser.selectIds({2, 3, 4});
    QSignalSpy reloads(browser.tableModel(), &QAbstractItemModel::modelReset);
    QString question;
    ModalScript script;
    script.then("the question", [](QWidget *w) { return qobject_cast<QMessageBox *>(w); },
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
    QCOMPARE(browser.tableModel()->rowCount(), left.size());
    QCOMPARE(reloads.count(), answer == QMessageBox::Yes ? 1 : 0);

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
    script.then("the refusal", [](QWidget *w) { return qobject_cast<QMessageBox *>(w); },
                [&message](QWidget *w) {
                    auto *box = qobject_cast<QMessageBox *>(w);
                    message = box->text() + "\n" + box->informativeText();
                    ModalScript::close(w);
                });
    browser.remRecord();
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    // The one that is referred to is named with what refers to it; nothing
    // is deleted, not even the free one.
    QVERIFY2(message.contains("CHU Sud") && message.contains("2 centre(s)") && message.contains("7, 8"),
             qPrintable(message));
    QVERIFY2(!message.contains("Clinique du Lac"), qPrintable(message));
    QCOMPARE(count("SELECT COUNT(*) FROM etablissements"), 5);
    QCOMPARE(count("SELECT COUNT(*) FROM centres WHERE etablissement_id = 3"), 2);
}

void TestAbstractFormTableWidget::removeTakesTagsAndStatesOfThatTableOnly()
{
    QVERIFY(database.exec("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (1, 'etablissements', '3', 1)"));
    QVERIFY(database.exec("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (2, 'etablissements', '3', 2)"));
    QVERIFY(database.exec("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (3, 'centres', '3', 1)"));
    QVERIFY(database.exec("INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', '3', 1)"));
    QVERIFY(database.exec("INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('centres', 'nom', '3', -1)"));
    QVERIFY(database.exec("INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', '4', 0)"));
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

void TestAbstractFormTableWidget::deletingHighestThenAddingGivesCleanRecord()
{
    Browser browser("etablissements", etablissementsQuery);
    browser.selectIds({5});
    browser.addTag();
    QVERIFY(database.exec("INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', '5', -1)"));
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
    QCOMPARE(count("SELECT COUNT(*) FROM etablissements WHERE id = 5 AND nom = 'Clinique Neuve'"), 1);
    QVERIFY(!browser.taggedInList(5));
    QCOMPARE(count("SELECT COUNT(*) FROM table_monitors WHERE table_id = '5'"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM fields WHERE field_id = '5'"), 0);
}

void TestAbstractFormTableWidget::tagUntagSelectedRows()
{
    Browser browser("etablissements", etablissementsQuery);
    browser.selectIds({1, 2, 3});
    QSignalSpy reloads(browser.tableModel(), &QAbstractItemModel::modelReset);
    browser.addTag();
    QCOMPARE(reloads.count(), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM table_monitors WHERE table_nom = 'etablissements' AND utilisateur_id = 1"), 3);
    for (int id : {1, 2, 3})
        QVERIFY(browser.taggedInList(id));
    QVERIFY(!browser.taggedInList(4));

    // Tagging again adds no second row; another user's tag is theirs.
    QVERIFY(database.exec("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (50, 'etablissements', '2', 2)"));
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

    // With no selection both buttons only reload.
    browser.view()->clearSelection();
    reloads.clear();
    browser.addTag();
    browser.remTag();
    QCOMPARE(reloads.count(), 2);
    QCOMPARE(count("SELECT COUNT(*) FROM table_monitors"), 3);
}

void TestAbstractFormTableWidget::sameIdInTwoTablesIsTaggedIndependently()
{
    QVERIFY(database.exec("INSERT INTO centres (id, numero) VALUES (2, 'C-02')"));
    Browser etablissements("etablissements", etablissementsQuery);
    Browser centres("centres", "select id, numero from centres");
    etablissements.selectIds({2});
    etablissements.addTag();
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
    Browser bare("", "", false);
    bare.addRecord();
    bare.editRecord();
    QCOMPARE(bare.stack()->count(), 1);
    QCOMPARE(bare.tableModel()->rowCount(), 0);

    Browser browser("etablissements", etablissementsQuery);
    const int loads = browser.nameForm()->loads;
    browser.view()->clearSelection();
    browser.editRecord();
    QCOMPARE(browser.nameForm()->loads, loads);
    QCOMPARE(browser.stack()->currentIndex(), 0);
}

void TestAbstractFormTableWidget::selectedRowShowsItsTintUnderBlue()
{
    // Record 2 complete (green), record 3 all in error (red).
    QVERIFY(database.exec("INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', '3', -1)"));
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

QTEST_MAIN(TestAbstractFormTableWidget)
#include "tst_abstractformtablewidget.moc"

