#include "browse/annuairetablewidget.h"
#include "browse/fullcentreform.h"
#include "fields/fieldlistwidget.h"
#include "fields/stringfieldwidget.h"
#include "forms/annuaireform.h"
#include "forms/audithistorymodel.h"
#include "forms/formdialog.h"
#include "forms/recordhistorydialog.h"
#include "guitest.h"
#include "store/sqlhelper.h"
#include "pythoncsv.h"
#include "databasetest.h"
#include "store/currentuser.h"

#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Times are stored in UTC and shown in the user's zone: a zone an hour
// ahead of UTC in December shows the conversion.
void parisTime()
{
    qputenv("TZ", "Europe/Paris");
}
Q_CONSTRUCTOR_FUNCTION(parisTime)

class PersonFields : public FieldListWidget
{
public:
    PersonFields()
        : FieldListWidget("annuaires")
    {
        addField("Nom", "nom", new StringFieldWidget);
        addField("Ville", "ville", new StringFieldWidget);
        addField("Pays", "pays", new StringFieldWidget);
    }
};

const QStringList header = {"date", "utilisateur", QString::fromUtf8("n°"), "action", "champ",
                            "ancienne valeur", "nouvelle valeur", QString::fromUtf8("ancien état"),
                            QString::fromUtf8("nouvel état")};

// What the fixture's trail holds for person 1, then for person 2 (deleted),
// as the export writes it: local times with their offset.
const QList<QStringList> personOne = {
    {"2026-12-21T10:42:00+01:00", "alice", "1", QString::fromUtf8("création"), "nom", "", QString::fromUtf8("Martel; \"Claire\""), "", "valide"},
    {"2026-12-21T11:05:30+01:00", "bob", "1", "modification", "ville", "Lyon", QString::fromUtf8("Saint-Étienne\nCedex"), "", ""},
    {"2026-12-21T11:06:00+01:00", "bob", "1", QString::fromUtf8("état"), "ville", "", "", QString::fromUtf8("à faire"), "erreur"},
};
const QList<QStringList> personTwo = {
    {"2026-12-22T00:30:00+01:00", "alice", "2", "suppression", "nom", "Roux", "", "valide", ""},
};

} // namespace

class TestRecordHistoryDialog : public DatabaseTest
{
    Q_OBJECT
private slots:
    void init();

    void showsWhatTheTrailHolds_data();
    void showsWhatTheTrailHolds();
    void exportReadsBackAsTheSameRows_data();
    void exportReadsBackAsTheSameRows();
    void stateButtonTellsWhoSetTheStateAndWhen();
    void formShowsTheHistoryOfTheRecordItHolds_data();
    void formShowsTheHistoryOfTheRecordItHolds();
};

void TestRecordHistoryDialog::init()
{
    QVERIFY_DB(database, seed({
        "INSERT INTO annuaires (id, nom, ville) VALUES (1, 'Martel; \"Claire\"', 'Saint-Etienne')",
        "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('annuaires', 'nom', '1', 1)",
        "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('annuaires', 'ville', '1', -1)",
        "INSERT INTO utilisateurs (id, pseudo) VALUES (5, 'carole')",
        "INSERT INTO protocoles (id, nom) VALUES (1, 'ORVELIA')",
        "INSERT INTO centres (id, numero, protocole_id) VALUES (1, 'C-01', 1)",
    }));
    // The history the tests read, in place of what the server wrote of
    // the rows above.
    QVERIFY(database.exec("DELETE FROM audit_trail"));
    const QString insert = "INSERT INTO audit_trail (table_name, record_id, field_name, old_value, new_value, "
                           "old_state, new_state, action, user_id, user_login, changed_at) VALUES ";
    for (const QString &values : {
             QString::fromUtf8("('annuaires', '1', 'nom', NULL, 'Martel; \"Claire\"', NULL, 1, 'insert', 2, 'alice', "
                               "'2026-12-21 09:42:00')"),
             QString::fromUtf8("('annuaires', '1', 'ville', 'Lyon', 'Saint-Étienne\nCedex', NULL, NULL, 'update', 3, "
                               "'bob', '2026-12-21 10:05:30')"),
             QString("('annuaires', '1', 'ville', NULL, NULL, 0, -1, 'state', 3, 'bob', '2026-12-21 10:06:00')"),
             // Another table's record of the same number.
             QString("('protocoles', '1', 'nom', NULL, 'PROTO', NULL, NULL, 'insert', 2, 'alice', '2026-12-21 09:00:00')"),
             QString("('centres', '1', 'numero', NULL, 'C-01', NULL, NULL, 'insert', 2, 'alice', '2026-12-21 09:10:00')"),
             QString("('annuaires', '2', 'nom', 'Roux', NULL, 1, NULL, 'delete', 2, 'alice', '2026-12-21 23:30:00')"),
         })
        QVERIFY2(database.exec(insert + values), qPrintable(database.lastError()));
}

void TestRecordHistoryDialog::showsWhatTheTrailHolds_data()
{
    QTest::addColumn<int>("recordId");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("title");

    QTest::newRow("a record") << 1
                              << QStringList{QString::fromUtf8("21/12/2026 10:42|alice|création|Nom||Martel; \"Claire\"||valide"),
                                             QString::fromUtf8("21/12/2026 11:05|bob|modification|Ville|Lyon|Saint-Étienne\nCedex||"),
                                             QString::fromUtf8("21/12/2026 11:06|bob|état|Ville|||à faire|erreur")};
    // Its deletion does not take its history.
    QTest::newRow("a deleted record") << 2
                                      << QStringList{QString::fromUtf8("22/12/2026 00:30|alice|suppression|Nom|Roux||valide|")};
}

void TestRecordHistoryDialog::showsWhatTheTrailHolds()
{
    QFETCH(int, recordId);
    QFETCH(QStringList, expected);

    RecordHistoryDialog dialog("annuaires", recordId, {{"nom", "Nom"}, {"ville", "Ville"}});
    QTableView *view = dialog.view();
    QVERIFY(view->isColumnHidden(AuditHistoryModel::Record));
    QStringList shown;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            if (view->isColumnHidden(column))
                continue;
            const QVariant value = view->model()->index(row, column).data();
            cells << (value.metaType().id() == QMetaType::QDateTime ? value.toDateTime().toString("dd/MM/yyyy HH:mm")
                                                                    : value.toString());
        }
        shown << cells.join('|');
    }
    QCOMPARE(shown, expected);
}

void TestRecordHistoryDialog::exportReadsBackAsTheSameRows_data()
{
    QTest::addColumn<bool>("wholeTable");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QList<QStringList>>("expected");

    QTest::newRow("one record, semicolons") << false << QChar(';') << (QList<QStringList>{header} + personOne);
    QTest::newRow("whole table, commas") << true << QChar(',') << (QList<QStringList>{header} + personOne + personTwo);
}

void TestRecordHistoryDialog::exportReadsBackAsTheSameRows()
{
    QFETCH(bool, wholeTable);
    QFETCH(QChar, separator);
    QFETCH(QList<QStringList>, expected);
    if (QStandardPaths::findExecutable("python3").isEmpty())
        QSKIP("python3 is needed to read the file back");

    QTemporaryDir dir;
    const QString path = dir.filePath("historique.csv");
    if (wholeTable) {
        AnnuaireTableWidget people;
        QVERIFY(people.exportHistoryTo(path, separator));
    } else {
        RecordHistoryDialog dialog("annuaires", 1, {});
        QVERIFY(dialog.exportTo(path, separator));
    }
    QList<QStringList> rows;
    QString error;
    QVERIFY2(readCsvWithPython(path, separator, &rows, &error), qPrintable(error));
    QCOMPARE(rows, expected);
}

void TestRecordHistoryDialog::stateButtonTellsWhoSetTheStateAndWhen()
{
    PersonFields form;
    form.load("annuaires", 1);
    QCOMPARE(form.stateButton("nom")->toolTip(), QString::fromUtf8("valide — alice, 21/12/2026 10:42"));
    QCOMPARE(form.stateButton("ville")->toolTip(), QString::fromUtf8("erreur — bob, 21/12/2026 11:06"));
    const QString hint = form.stateButton("pays")->toolTip();
    QVERIFY2(!hint.contains(QString::fromUtf8("—")), qPrintable(hint));

    // A state set now shows its author and the server's time.
    CurrentUser::set(5, "carole");
    form.stateButton("ville")->click();
    QVERIFY(form.save());
    const QString today = QDateTime::currentDateTime().toString("dd/MM/yyyy");
    const QString tip = form.stateButton("ville")->toolTip();
    // The login Cardine declares on a file; a server names its account.
    const QString who = TestDatabase::isSqlite() ? QString("carole") : TestDatabase::user();
    QVERIFY2(tip.startsWith(QString::fromUtf8("à faire — %1, ").arg(who) + today), qPrintable(tip));
    QCOMPARE(form.stateButton("nom")->toolTip(), QString::fromUtf8("valide — alice, 21/12/2026 10:42"));
}

void TestRecordHistoryDialog::formShowsTheHistoryOfTheRecordItHolds_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("title");

    // The form's own labels name the fields.
    QTest::newRow("person") << "annuaires"
                            << QStringList({QString::fromUtf8("nom création"), "ville modification",
                                            QString::fromUtf8("ville état")})
                            << QString::fromUtf8("Historique — personne « Martel; \"Claire\" »");
    // The centre's form holds its lists in tabs beside its fields.
    QTest::newRow("centre") << "centres" << QStringList({QString::fromUtf8("numero création")})
                            << QString::fromUtf8("Historique — centre « C-01 (ORVELIA) »");
}

void TestRecordHistoryDialog::formShowsTheHistoryOfTheRecordItHolds()
{
    QFETCH(QString, table);
    QFETCH(QStringList, expected);
    QFETCH(QString, title);
    AbstractForm *form = nullptr;
    if (table == "centres")
        form = new FullCentreForm;
    else
        form = new AnnuaireForm;
    FormDialog dialog(form);
    auto *button = dialog.findChild<QPushButton *>("historyButton");
    QVERIFY(button);

    form->load(SqlHelper::recordById(table, 1));
    QStringList shown;
    ModalScript script;
    script.then("the history", [](QWidget *w) { return qobject_cast<RecordHistoryDialog *>(w); },
                [&shown, &title](QWidget *w) {
                    auto *history = qobject_cast<RecordHistoryDialog *>(w);
                    QCOMPARE(history->windowTitle(), title);
                    QAbstractItemModel *model = history->view()->model();
                    for (int row = 0; row < model->rowCount(); ++row)
                        shown << model->index(row, AuditHistoryModel::Field).data().toString() + " "
                                     + model->index(row, AuditHistoryModel::Action).data().toString();
                    ModalScript::close(w);
                });
    button->click();
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(shown, expected);

    // A record not saved yet has none, and the user is told so.
    form->load(SqlHelper::emptyRecord(table));
    QString told;
    script.then("the notice", [](QWidget *w) { return qobject_cast<QMessageBox *>(w); }, [&told](QWidget *w) {
        told = qobject_cast<QMessageBox *>(w)->text();
        ModalScript::close(w);
    });
    button->click();
    QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    QVERIFY2(told.contains(QString::fromUtf8("pas encore enregistrée")), qPrintable(told));
}

QTEST_MAIN(TestRecordHistoryDialog)
#include "tst_recordhistorydialog.moc"
