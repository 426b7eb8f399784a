#include "browse/fullcentreform.h"
#include "browse/questiontablewidget.h"
#include "databasetest.h"
#include "fields/abstractfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "fields/questiondialog.h"
#include "forms/abstractform.h"
#include "forms/patientform.h"
#include "forms/protocoleform.h"
#include "guitest.h"
#include "list/sqltablemodel.h"
#include "listwait.h"
#include "store/currentuser.h"
#include "store/valuetext.h"

#include <QCheckBox>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A time n days before now, as the store writes them (UTC, milliseconds).
// One now for the whole test: the arguments of one call are made in no set
// order, and a close a millisecond before its ask plus 3 days is 2 days old.
QString daysAgo(int days)
{
    static const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(-600);
    return now.addDays(-days).toString("yyyy-MM-dd HH:mm:ss.zzz");
}

QString cell(QuestionTableWidget &list, int row, const QString &column)
{
    const SqlTableModel *model = list.tableModel();
    return model->index(row, model->fields().indexOf(column)).data().toString();
}

int rowOf(QuestionTableWidget &list, int id)
{
    const SqlTableModel *model = list.tableModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(SqlTableModel::IdRole).toString() == QString::number(id))
            return row;
    }
    return -1;
}

QList<int> listedIds(QuestionTableWidget &list)
{
    QList<int> ids;
    const SqlTableModel *model = list.tableModel();
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->index(row, 0).data(SqlTableModel::IdRole).toString().toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

void select(QuestionTableWidget &list, int id)
{
    auto *view = list.findChild<QTableView *>("tableView");
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 1);
        if (index.data(SqlTableModel::IdRole).toString() == QString::number(id)) {
            view->selectionModel()->setCurrentIndex(index,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return;
        }
    }
    QFAIL(qPrintable(QString("question %1 is not listed").arg(id)));
}

} // namespace

class TestQuestionTableWidget : public DatabaseTest
{
    Q_OBJECT

private slots:
    void init();

    void rowsNameEachRecordAsItsUsersKnowIt_data();
    void rowsNameEachRecordAsItsUsersKnowIt();
    void boxesNarrowTheList_data();
    void boxesNarrowTheList();
    void boxesTickOnTheirKeysFromTheRows();
    void offersNoWrite();
    void openingARowShowsItsFormAtTheField_data();
    void openingARowShowsItsFormAtTheField();
    void aRecordGoneIsSaid();
};

void TestQuestionTableWidget::init()
{
    // The session's user is Claire Durand, staff of centre 1, logged in as
    // cdurand; she once asked as "claire", under the same account.
    CurrentUser::set(2, "cdurand");
    QVERIFY_DB(
        database,
        seed({
            "INSERT INTO protocoles (id, nom) VALUES (1, 'ORVELIA'), (2, 'NEUROPAL')",
            "INSERT INTO centres (id, numero, protocole_id) VALUES (1, 'C-01', 1), (2, 'C-02', 2)",
            "INSERT INTO patients (id, centre_id, numero) VALUES (1, 1, '001')",
            "INSERT INTO annuaires (id, nom, prenom) VALUES (7, 'Durand', 'Claire'), (8, 'Roux', 'Marc')",
            "INSERT INTO utilisateurs (id, pseudo, annuaire_id) VALUES (1, 'local', NULL), (2, 'cdurand', 7), "
            "(3, 'mroux', 8)",
            "INSERT INTO annuaires_centres (id, annuaire_id, centre_id) VALUES (1, 7, 1), (2, 8, 2)",
            QString("INSERT INTO questions (id, table_name, record_id, field_name, field_label, status, outcome, "
                    "asked_by, asked_login, asked_at, last_at, closed_at) VALUES "
                    "(1, 'protocoles', 1, 'nom', 'nom', 0, NULL, 3, 'mroux', '%1', '%1', NULL), "
                    "(2, 'centres', 1, 'date_ouverture', 'date ouverture', 1, NULL, 3, 'mroux', '%2', '%3', NULL), "
                    "(3, 'patients', 1, 'numero', 'numéro', 2, 'validated', 2, 'cdurand', '%4', '%5', '%5'), "
                    "(4, 'annuaires_centres', 1, 'centre_id', 'centre', 0, NULL, 2, 'claire', '%3', '%3', NULL), "
                    "(5, 'patients', 99, 'numero', 'numéro', 0, NULL, 3, 'mroux', '%3', '%3', NULL), "
                    "(6, 'centres', 2, 'numero', 'numero', 0, NULL, 3, 'mroux', '%3', '%3', NULL)")
                .arg(daysAgo(10), daysAgo(5), daysAgo(1), daysAgo(20), daysAgo(17)),
            // Claire answered question 2.
            QString("INSERT INTO question_messages (question_id, kind, body, user_id, user_login, written_at) VALUES "
                    "(1, 'question', 'Le nom ?', 3, 'mroux', '%1'), (2, 'question', 'Une date ?', 3, 'mroux', '%2'), "
                    "(2, 'answer', 'La visite.', 2, 'cdurand', '%3')")
                .arg(daysAgo(10), daysAgo(5), daysAgo(1)),
        }));
}

void TestQuestionTableWidget::rowsNameEachRecordAsItsUsersKnowIt_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("cells"); // table, record, field, centre, protocol, status, age, asked by
    QTest::newRow("protocol") << 1
                              << QStringList{"protocoles", "ORVELIA", "nom", "", "ORVELIA", "ouverte", "10", "mroux"};
    QTest::newRow("centre") << 2 << QStringList{"centres", "C-01 (ORVELIA)", "date ouverture",
                                                "C-01",    "ORVELIA",        QString::fromUtf8("répondue"),
                                                "5",       "mroux"};
    // Closed: its age stops at the close.
    QTest::newRow("patient") << 3 << QStringList{"patients", "001 (C-01)", QString::fromUtf8("numéro"),
                                                 "C-01",     "ORVELIA",    QString::fromUtf8("fermée"),
                                                 "3",        "cdurand"};
    QTest::newRow("staff link")
        << 4
        << QStringList{
               "annuaires_centres", "Claire Durand (C-01)", "centre", "C-01", "ORVELIA", "ouverte", "1", "claire"};
    QTest::newRow("record gone")
        << 5 << QStringList{"patients", QString::fromUtf8("n° 99"), QString::fromUtf8("numéro"), "", "", "ouverte", "1",
                            "mroux"};
}

void TestQuestionTableWidget::rowsNameEachRecordAsItsUsersKnowIt()
{
    QFETCH(int, id);
    QFETCH(QStringList, cells);
    QuestionTableWidget list;
    QVERIFY(waitForLoad(&list));
    QCOMPARE(list.tableModel()->loadError().type(), QSqlError::NoError);
    const int row = rowOf(list, id);
    QVERIFY(row >= 0);
    QStringList shown;
    for (const char *column : {"table", "fiche", "champ", "centre", "protocole", "statut", "age_jours", "posee_par"})
        shown << cell(list, row, column);
    QCOMPARE(shown, cells);
    // The last activity is a day, as every list shows its dates.
    const QVariant last = list.tableModel()
                              ->index(row, list.tableModel()->fields().indexOf("derniere_activite"))
                              .data(SqlTableModel::SortRole);
    QVERIFY2(ValueText::dayOf(last).isValid(), qPrintable(last.toString()));
}

void TestQuestionTableWidget::boxesNarrowTheList_data()
{
    QTest::addColumn<bool>("mine");
    QTest::addColumn<bool>("myCentres");
    QTest::addColumn<bool>("unclosed");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("none") << false << false << false << QList<int>{1, 2, 3, 4, 5, 6};
    // Answered by her (2), asked by her login (3) or by her account (4).
    QTest::newRow("mine") << true << false << false << QList<int>{2, 3, 4};
    // Her centre, its patient and its staff; not the protocol itself.
    QTest::newRow("my centres") << false << true << false << QList<int>{2, 3, 4};
    QTest::newRow("unclosed") << false << false << true << QList<int>{1, 2, 4, 5, 6};
    QTest::newRow("mine, unclosed") << true << false << true << QList<int>{2, 4};
    QTest::newRow("all three") << true << true << true << QList<int>{2, 4};
}

void TestQuestionTableWidget::boxesNarrowTheList()
{
    QFETCH(bool, mine);
    QFETCH(bool, myCentres);
    QFETCH(bool, unclosed);
    QFETCH(QList<int>, ids);
    QuestionTableWidget list;
    QVERIFY(waitForLoad(&list));
    list.mineCheckBox()->setChecked(mine);
    list.myCentresCheckBox()->setChecked(myCentres);
    list.unclosedCheckBox()->setChecked(unclosed);
    QVERIFY(waitForLoad(&list));
    QCOMPARE(list.tableModel()->loadError().type(), QSqlError::NoError);
    QCOMPARE(listedIds(list), ids);

    // Unticked, the list is whole again.
    for (QCheckBox *box : {list.mineCheckBox(), list.myCentresCheckBox(), list.unclosedCheckBox()})
        box->setChecked(false);
    QVERIFY(waitForLoad(&list));
    QCOMPARE(listedIds(list), (QList<int>{1, 2, 3, 4, 5, 6}));
}

void TestQuestionTableWidget::boxesTickOnTheirKeysFromTheRows()
{
    QuestionTableWidget list;
    list.show();
    list.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    QVERIFY(waitForLoad(&list));
    list.focusList();
    QWidget *rows = list.findChild<QTableView *>("tableView");
    QTRY_COMPARE(QApplication::focusWidget(), rows);
    const QList<std::pair<QCheckBox *, Qt::Key>> boxes = {
        {list.mineCheckBox(), Qt::Key_M}, {list.myCentresCheckBox(), Qt::Key_C}, {list.unclosedCheckBox(), Qt::Key_O}};
    for (const auto &[box, key] : boxes) {
        QVERIFY2(box->toolTip().contains(QKeySequence(Qt::ALT | key).toString(QKeySequence::NativeText)),
                 qPrintable(box->toolTip()));
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        QVERIFY(box->isChecked());
        QVERIFY(waitForLoad(&list));
        // The keys stay in the rows, for Down and Enter.
        QCOMPARE(QApplication::focusWidget(), rows);
    }
    QCOMPARE(listedIds(list), (QList<int>{2, 4}));
    QTest::keyClick(rows, Qt::Key_O, Qt::AltModifier);
    QVERIFY(!list.unclosedCheckBox()->isChecked());
    QVERIFY(waitForLoad(&list));
    QCOMPARE(listedIds(list), (QList<int>{2, 3, 4}));
}

void TestQuestionTableWidget::offersNoWrite()
{
    QuestionTableWidget list;
    list.show();
    QVERIFY(waitForLoad(&list));
    for (const char *name : {"addButton", "remButton", "addTagButton", "remTagButton", "exportHistoryButton"})
        QVERIFY2(!list.findChild<QWidget *>(name)->isVisible(), name);
    QVERIFY(list.findChild<QWidget *>("openRecordButton")->isVisible());
    select(list, 1);
    const int before = list.tableModel()->rowCount();
    list.addRecord();
    list.remRecord();
    QVERIFY(!list.openForm());
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM questions").toInt(), before);
}

void TestQuestionTableWidget::openingARowShowsItsFormAtTheField_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("formClass");
    QTest::addColumn<QString>("field");
    QTest::newRow("protocol") << 1 << "ProtocoleForm"
                              << "nom";
    QTest::newRow("centre, on its information tab") << 2 << "FullCentreForm"
                                                    << "date_ouverture";
    QTest::newRow("patient") << 3 << "PatientForm"
                             << "numero";
}

void TestQuestionTableWidget::openingARowShowsItsFormAtTheField()
{
    QFETCH(int, id);
    QFETCH(QString, formClass);
    QFETCH(QString, field);
    QuestionTableWidget list;
    list.resize(900, 700);
    list.show();
    QVERIFY(waitForLoad(&list));
    select(list, id);
    list.editRecord();

    AbstractForm *form = list.openForm();
    QVERIFY(form);
    QCOMPARE(QString(form->metaObject()->className()), formClass);
    FieldListWidget *fields = form->recordFields();
    QVERIFY(fields);
    QVERIFY(fields->isVisible());
    QCOMPARE(fields->record().value("id").toInt(),
             TestDatabase::scalar(QString("SELECT record_id FROM questions WHERE id = %1").arg(id)).toInt());
    QCOMPARE(fields->treeWidget()->currentItem(), fields->fieldItem(field));
    QWidget *editor = fields->fieldWidget(field)->editor();
    QWidget *focused = list.window()->focusWidget();
    QVERIFY2(focused == editor || editor->isAncestorOf(focused),
             qPrintable(focused ? focused->objectName() : QString("nothing")));

    QuestionDialog *dialog = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        for (QuestionDialog *open : fields->findChildren<QuestionDialog *>())
            dialog = open->isVisible() ? open : dialog;
        return dialog != nullptr;
    }));
    QCOMPARE(dialog->field(), field);
    QVERIFY(QTest::qWaitFor([&] { return dialog->question().id == id; }));
    dialog->close();
    list.dropForm();
    QVERIFY(!list.openForm());
}

void TestQuestionTableWidget::aRecordGoneIsSaid()
{
    QuestionTableWidget list;
    list.show();
    QVERIFY(waitForLoad(&list));
    select(list, 5);
    ModalScript script;
    script.then(
        "the notice",
        [](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            return box && box->text().contains(QString::fromUtf8("n'existe plus")) && box->text().contains("99");
        },
        [](QWidget *w) { ModalScript::close(w); });
    list.editRecord();
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY(!list.openForm());
}

QTEST_MAIN(TestQuestionTableWidget)
#include "tst_questiontablewidget.moc"
