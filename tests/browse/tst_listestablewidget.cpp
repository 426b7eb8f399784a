#include "app/mainwindow.h"
#include "browse/listestablewidget.h"
#include "databasetest.h"
#include "fields/fieldlistwidget.h"
#include "fields/stringfieldwidget.h"
#include "forms/fieldlistform.h"
#include "forms/formdialog.h"
#include "guitest.h"
#include "list/sqltablemodel.h"
#include "listwait.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

QStringList entries(const QString &table)
{
    QSqlQuery query;
    query.exec(
        QString("SELECT %1 FROM %2 ORDER BY id").arg(table == "thematiques" ? "id, cnu, nom" : "id, nom", table));
    QStringList lines;
    while (query.next()) {
        QString line = query.value(0).toString() + " " + query.value(1).toString();
        if (table == "thematiques")
            line += " " + query.value(2).toString();
        lines << line;
    }
    return lines;
}

FormDialog *dialog(ListesTableWidget *browser)
{
    return qobject_cast<FormDialog *>(browser->findChild<QStackedWidget *>("stackedWidget")->currentWidget());
}

// setCurrentIndex() runs the slots of the change before it returns, so a question about unsaved
// typing is met inside this call. Choosing the list already shown changes no index and so triggers
// nothing. An unknown label gives index -1, which the callers notice by comparing currentList().
void choose(ListesTableWidget *browser, const QString &label)
{
    browser->listChooser()->setCurrentIndex(browser->listChooser()->findText(label));
    waitForLoad(browser);
}

void type(ListesTableWidget *browser, const QString &field, const QString &text)
{
    auto *form = static_cast<FieldListForm *>(browser->openForm());
    static_cast<StringFieldWidget *>(form->fieldListWidget()->fieldWidget(field))->lineEdit()->setText(text);
}

void selectId(ListesTableWidget *browser, int id)
{
    waitForLoad(browser);
    auto *view = browser->findChild<QTableView *>("tableView");
    view->clearSelection();
    QAbstractItemModel *shown = view->model();
    for (int row = 0; row < shown->rowCount(); ++row) {
        if (shown->index(row, 0).data(SqlTableModel::IdRole).toString() == QString::number(id))
            view->selectionModel()->select(shown->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// The text is captured by value because the matcher runs later, when a box opens. A part of the
// text is enough, and a widget that is no message box doesn't match.
ModalScript::Match messageBox(const QString &text)
{
    return [text](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        return box && box->text().contains(text);
    };
}

// Goes with messageBox(), which has already checked the type. The box must offer the button, as
// QMessageBox::button() returns null for one it lacks.
ModalScript::Action press(QMessageBox::StandardButton button)
{
    return [button](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(button)->click(); };
}

} // namespace

class TestListesTableWidget : public DatabaseTest
{
    Q_OBJECT

private slots:
    void init();

    void theToolbarTextOpensIt();
    void eachListShowsItsEntriesAndAddsOne_data();
    void eachListShowsItsEntriesAndAddsOne();
    void deleteIsRefusedWhileUsedAndAskedOtherwise_data();
    void deleteIsRefusedWhileUsedAndAskedOtherwise();
    void aModifiedFormIsAskedAboutBeforeAnotherList();
};

void TestListesTableWidget::init()
{
    // Entry 1 of each list is in use, entry 2 is not; themes are named by
    // text, never referred to.
    QVERIFY_DB(database,
               seed({
                   "INSERT INTO promoteur_types (id, nom) VALUES (1, 'Industriel'), (2, 'Associatif')",
                   "INSERT INTO phases (id, nom) VALUES (1, 'Phase II'), (2, 'Phase III')",
                   "INSERT INTO type_essaies (id, nom) VALUES (1, 'Observationnel'), (2, 'Autre')",
                   "INSERT INTO reseaux (id, nom) VALUES (1, 'Réseau Nord'), (2, 'Réseau Sud')",
                   "INSERT INTO thematiques (id, cnu, nom) VALUES (1, '47-02', 'Cancérologie'), "
                   "(2, '51-02', 'Cardiologie')",
                   "INSERT INTO promoteurs (id, nom, promoteur_type_id) VALUES (1, 'Labo', 1)",
                   "INSERT INTO protocoles (id, nom, phase_id, type_essaie_id, thematique) "
                   "VALUES (1, 'ONCO', 1, 1, 'Cancérologie')",
                   "INSERT INTO etablissements (id, nom) VALUES (1, 'CHU Nord')",
                   "INSERT INTO centres (id, numero, protocole_id, etablissement_id, reseau_id) "
                   "VALUES (1, '01', 1, 1, 1)",
                   "INSERT INTO statuts_patient (id, nom) VALUES (1, 'Inclus'), (2, 'Sorti d''étude')",
                   "INSERT INTO patients (id, centre_id, numero, status) VALUES (1, 1, 'P-001', 1)",
                   "INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'cmartel')",
               }));
}

void TestListesTableWidget::theToolbarTextOpensIt()
{
    // The factory returns the base type and the caller owns the widget. The cast below checks that
    // the text "listes" really leads to this class.
    std::unique_ptr<AbstractFormTableWidget> browser(MainWindow::createTableWidget("listes"));
    auto *listes = qobject_cast<ListesTableWidget *>(browser.get());
    QVERIFY(listes);
    QVERIFY(waitForLoad(listes));
    // No list was chosen here: this is the one shown at the start.
    QCOMPARE(listes->currentList(), QString("promoteur_types"));
    QCOMPARE(listes->tableModel()->rowCount(), 2);
}

void TestListesTableWidget::eachListShowsItsEntriesAndAddsOne_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("cnu");

    QTest::newRow("sponsor types") << "types de promoteur"
                                   << "promoteur_types"
                                   << "Industriel"
                                   << "";
    QTest::newRow("phases") << "phases"
                            << "phases"
                            << "Phase II"
                            << "";
    QTest::newRow("trial types") << "types d'essai"
                                 << "type_essaies"
                                 << "Observationnel"
                                 << "";
    QTest::newRow("networks") << QString::fromUtf8("réseaux") << "reseaux" << QString::fromUtf8("Réseau Nord") << "";
    QTest::newRow("themes") << QString::fromUtf8("thématiques") << "thematiques" << QString::fromUtf8("Cancérologie")
                            << "49-01";
    QTest::newRow("patient statuses") << "statuts de patient"
                                      << "statuts_patient"
                                      << "Inclus"
                                      << "";
}

void TestListesTableWidget::eachListShowsItsEntriesAndAddsOne()
{
    QFETCH(QString, label);
    QFETCH(QString, table);
    QFETCH(QString, first);
    QFETCH(QString, cnu);
    ListesTableWidget browser;
    // From another list, so that every row really switches.
    choose(&browser, table == "phases" ? "types de promoteur" : "phases");
    choose(&browser, label);
    QCOMPARE(browser.currentList(), table);
    QCOMPARE(browser.tableModel()->rowCount(), 2);
    QCOMPARE(browser.tableModel()->record(0).value("nom").toString(), first);
    QCOMPARE(browser.tableModel()->fields().contains("cnu"), !cnu.isEmpty());

    // Opens an empty form as the current page of the stack, where dialog() finds it.
    browser.addRecord();
    QVERIFY(dialog(&browser));
    if (!cnu.isEmpty())
        type(&browser, "cnu", cnu);
    type(&browser, "nom", QString::fromUtf8("Nouvelle entrée"));
    QVERIFY(dialog(&browser)->findChild<QPushButton *>("saveButton"));
    dialog(&browser)->findChild<QPushButton *>("saveButton")->click();
    // A successful save closes the form; one that was refused would still be the current page.
    QVERIFY(!dialog(&browser));

    // For themes the result is "3 49-01 Nouvelle entrée". The other text has no %1, so arg()
    // leaves it as "3 Nouvelle entrée".
    const QString added = QString::fromUtf8(cnu.isEmpty() ? "3 Nouvelle entrée" : "3 %1 Nouvelle entrée").arg(cnu);
    QCOMPARE(entries(table).size(), 3);
    QCOMPARE(entries(table).last(), added);
    // The test asks for no refresh: the browser has to show the new row by itself after the save.
    QCOMPARE(browser.tableModel()->rowCount(), 3);
}

void TestListesTableWidget::deleteIsRefusedWhileUsedAndAskedOtherwise_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("user"); // what refers to entry 1; empty for none

    QTest::newRow("sponsor types") << "types de promoteur"
                                   << "promoteur_types"
                                   << "promoteur";
    QTest::newRow("phases") << "phases"
                            << "phases"
                            << "protocole";
    QTest::newRow("trial types") << "types d'essai"
                                 << "type_essaies"
                                 << "protocole";
    QTest::newRow("networks") << QString::fromUtf8("réseaux") << "reseaux"
                              << "centre";
    QTest::newRow("themes") << QString::fromUtf8("thématiques") << "thematiques"
                            << "";
    QTest::newRow("patient statuses") << "statuts de patient"
                                      << "statuts_patient"
                                      << "patient";
}

void TestListesTableWidget::deleteIsRefusedWhileUsedAndAskedOtherwise()
{
    QFETCH(QString, label);
    QFETCH(QString, table);
    QFETCH(QString, user);
    ListesTableWidget browser;
    choose(&browser, label);
    QCOMPARE(browser.currentList(), table);
    const QStringList before = entries(table);

    if (!user.isEmpty()) {
        QString refusal;
        ModalScript script;
        script.then("the refusal", messageBox("Suppression impossible"), [&refusal](QWidget *w) {
            refusal = qobject_cast<QMessageBox *>(w)->informativeText();
            ModalScript::close(w);
        });
        selectId(&browser, 1);
        browser.remRecord();
        QVERIFY2(script.done(), qPrintable(script.report()));
        QVERIFY2(refusal.contains(user), qPrintable(refusal));
        QCOMPARE(entries(table), before);
    }

    ModalScript script;
    script.then("the question", messageBox("Supprimer cet enregistrement ?"), press(QMessageBox::Yes));
    selectId(&browser, 2);
    browser.remRecord();
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(entries(table), before.mid(0, 1));
    QCOMPARE(browser.tableModel()->rowCount(), 1);
}

void TestListesTableWidget::aModifiedFormIsAskedAboutBeforeAnotherList()
{
    ListesTableWidget browser;
    choose(&browser, "phases");
    browser.addRecord();
    type(&browser, "nom", "Phase IV");

    // Staying keeps the list, its chooser and the typing.
    {
        ModalScript script;
        script.then("the question", messageBox("Enregistrer les modifications"), press(QMessageBox::Cancel));
        choose(&browser, "types d'essai");
        QVERIFY2(script.done(), qPrintable(script.report()));
    }
    QCOMPARE(browser.currentList(), QString("phases"));
    QCOMPARE(browser.listChooser()->currentText(), QString("phases"));
    QVERIFY(dialog(&browser));
    QVERIFY(browser.openForm()->isModified());

    // Saving stores the entry in the list it was typed for.
    {
        ModalScript script;
        script.then("the question", messageBox("Enregistrer les modifications"), press(QMessageBox::Save));
        choose(&browser, "types d'essai");
        QVERIFY2(script.done(), qPrintable(script.report()));
    }
    QCOMPARE(browser.currentList(), QString("type_essaies"));
    QVERIFY(!dialog(&browser));
    QCOMPARE(entries("phases").last(), QString("3 Phase IV"));
    QCOMPARE(entries("type_essaies").size(), 2);
    QCOMPARE(browser.tableModel()->rowCount(), 2);
}

QTEST_MAIN(TestListesTableWidget)
#include "tst_listestablewidget.moc"
