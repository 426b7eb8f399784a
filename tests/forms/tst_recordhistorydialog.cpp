#include "browse/annuairetablewidget.h"
#include "browse/centrepatienttablewidget.h"
#include "browse/fullcentreform.h"
#include "databasetest.h"
#include "fields/fieldlistwidget.h"
#include "fields/stringfieldwidget.h"
#include "forms/annuaireform.h"
#include "forms/audithistorymodel.h"
#include "forms/formdialog.h"
#include "forms/recordhistorydialog.h"
#include "guitest.h"
#include "pythoncsv.h"
#include "serveraccount.h"
#include "store/connectionsetup.h"
#include "store/currentuser.h"
#include "store/sqlhelper.h"

#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Times are stored in UTC and shown in the user's zone: a zone an hour
// ahead of UTC in December shows the conversion.
void parisTime()
{
    qputenv("TZ", "Europe/Paris");
}
// Runs at static initialisation, before main() and so before QTEST_MAIN creates the application.
Q_CONSTRUCTOR_FUNCTION(parisTime)

class PersonFields : public FieldListWidget
{
public:
    PersonFields() : FieldListWidget("annuaires")
    {
        addField("Nom", "nom", new StringFieldWidget);
        addField("Ville", "ville", new StringFieldWidget);
        addField("Pays", "pays", new StringFieldWidget);
    }
};

const QStringList header = {"date",
                            "utilisateur",
                            QString::fromUtf8("n°"),
                            "action",
                            "champ",
                            "ancienne valeur",
                            "nouvelle valeur",
                            QString::fromUtf8("ancien état"),
                            QString::fromUtf8("nouvel état"),
                            QString::fromUtf8("ancienne valeur enregistrée"),
                            QString::fromUtf8("nouvelle valeur enregistrée")};

// What the fixture's trail holds for person 1, then for person 2 (deleted),
// as the export writes it: local times with their offset.
const QList<QStringList> personOne = {
    {"2026-12-21T10:42:00+01:00", "alice", "1", QString::fromUtf8("création"), "nom", "",
     QString::fromUtf8("Martel; \"Claire\""), "", "valide", "", QString::fromUtf8("Martel; \"Claire\"")},
    {"2026-12-21T11:05:30+01:00", "bob", "1", "modification", "ville", "Lyon",
     QString::fromUtf8("Saint-Étienne\nCedex"), "", "", "Lyon", QString::fromUtf8("Saint-Étienne\nCedex")},
    {"2026-12-21T11:06:00+01:00", "bob", "1", QString::fromUtf8("état"), "ville", "", "", QString::fromUtf8("à faire"),
     "erreur", "", ""},
};
const QList<QStringList> personTwo = {
    {"2026-12-22T00:30:00+01:00", "alice", "2", "suppression", "nom", "Roux", "", "valide", "", "Roux", ""},
};
// Patient 7's, moved to another centre: the names, days and labels beside
// what the trail keeps.
const QList<QStringList> patientSeven = {
    {"2026-12-22T09:00:00+01:00", "alice", "7", "modification", "centre_id", "C-01 (ORVELIA)", "C-02 (ORVELIA)", "", "",
     "1", "2"},
    {"2026-12-22T09:00:00+01:00", "alice", "7", "modification", "status", "inclus", "perdu de vue", "", "", "1", "3"},
    {"2026-12-22T09:00:00+01:00", "alice", "7", "modification", "date_inclusion", "", "2026-09-15", "", "", "",
     "2026-09-15"},
};

const QString trailInsert = "INSERT INTO audit_trail (table_name, record_id, field_name, old_value, new_value, "
                            "old_state, new_state, action, user_id, user_login, changed_at) VALUES ";

// What the history shows in a cell, as its view draws it.
QString shownText(const QTableView *view, int row, int column)
{
    const QModelIndex index = view->model()->index(row, column);
    auto *delegate = qobject_cast<QStyledItemDelegate *>(view->itemDelegateForIndex(index));
    // The view draws a line break as a line separator.
    return delegate ? delegate->displayText(index.data(), QLocale()).replace(QChar::LineSeparator, '\n')
                    : QString("(no delegate)");
}

// The last row of a field's action, as the history names them.
int lastRowOf(const QAbstractItemModel *model, const QString &field, const QString &action)
{
    for (int row = model->rowCount() - 1; row >= 0; --row) {
        if (model->index(row, AuditHistoryModel::Field).data().toString() == field
            && model->index(row, AuditHistoryModel::Action).data().toString() == action)
            return row;
    }
    return -1;
}

// The desktop's language for one test, then the system's again.
struct LocaleFor {
    explicit LocaleFor(const QString &name) { QLocale::setDefault(QLocale(name)); }
    ~LocaleFor() { QLocale::setDefault(QLocale::system()); }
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
    void valuesShowInTheUsersTerms_data();
    void valuesShowInTheUsersTerms();
    void longWordsShowInFullWhateverTheWidth();
    void namesThatCannotBeReadAreSaidAndTheRowsStay();
};

void TestRecordHistoryDialog::init()
{
    QVERIFY_DB(
        database,
        seed({
            "INSERT INTO annuaires (id, nom, ville) VALUES (1, 'Martel; \"Claire\"', 'Saint-Etienne')",
            "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('annuaires', 'nom', '1', 1)",
            "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('annuaires', 'ville', '1', -1)",
            "INSERT INTO utilisateurs (id, pseudo) VALUES (5, 'carole')",
            "INSERT INTO protocoles (id, nom) VALUES (1, 'ORVELIA')",
            "INSERT INTO centres (id, numero, protocole_id) VALUES (1, 'C-01', 1)",
            "INSERT INTO centres (id, numero, protocole_id) VALUES (2, 'C-02', 1)",
            "INSERT INTO statuts_patient (id, nom, arret) VALUES (1, 'inclus', 0)",
            "INSERT INTO statuts_patient (id, nom, arret) VALUES (3, 'perdu de vue', 1)",
            "INSERT INTO patients (id, centre_id, numero, status) VALUES (7, 1, 'P-007', 1)",
        }));
    // The history the tests read, in place of what the server wrote of
    // the rows above.
    QVERIFY(database.exec("DELETE FROM audit_trail"));
    const QString &insert = trailInsert;
    for (const QString &values : {
             QString::fromUtf8("('annuaires', '1', 'nom', NULL, 'Martel; \"Claire\"', NULL, 1, 'insert', 2, 'alice', "
                               "'2026-12-21 09:42:00')"),
             QString::fromUtf8("('annuaires', '1', 'ville', 'Lyon', 'Saint-Étienne\nCedex', NULL, NULL, 'update', 3, "
                               "'bob', '2026-12-21 10:05:30')"),
             QString("('annuaires', '1', 'ville', NULL, NULL, 0, -1, 'state', 3, 'bob', '2026-12-21 10:06:00')"),
             // Another table's record of the same number.
             QString(
                 "('protocoles', '1', 'nom', NULL, 'PROTO', NULL, NULL, 'insert', 2, 'alice', '2026-12-21 09:00:00')"),
             QString(
                 "('centres', '1', 'numero', NULL, 'C-01', NULL, NULL, 'insert', 2, 'alice', '2026-12-21 09:10:00')"),
             QString("('annuaires', '2', 'nom', 'Roux', NULL, 1, NULL, 'delete', 2, 'alice', '2026-12-21 23:30:00')"),
         })
        QVERIFY2(database.exec(insert + values), qPrintable(database.lastError()));
}

void TestRecordHistoryDialog::showsWhatTheTrailHolds_data()
{
    QTest::addColumn<int>("recordId");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("title");

    QTest::newRow("a record")
        << 1
        << QStringList{QString::fromUtf8("21/12/2026 10:42|alice|création|Nom||Martel; \"Claire\"||valide"),
                       QString::fromUtf8("21/12/2026 11:05|bob|modification|Ville|Lyon|Saint-Étienne\nCedex||"),
                       QString::fromUtf8("21/12/2026 11:06|bob|état|Ville|||à faire|erreur")};
    // Its deletion does not take its history.
    QTest::newRow("a deleted record") << 2
                                      << QStringList{
                                             QString::fromUtf8("22/12/2026 00:30|alice|suppression|Nom|Roux||valide|")};
}

void TestRecordHistoryDialog::showsWhatTheTrailHolds()
{
    QFETCH(int, recordId);
    QFETCH(QStringList, expected);

    const LocaleFor french("fr_FR");
    RecordHistoryDialog dialog("annuaires", recordId, {{"nom", "Nom"}, {"ville", "Ville"}});
    QTableView *view = dialog.view();
    QVERIFY(view->isColumnHidden(AuditHistoryModel::Record));
    QStringList shown;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            if (!view->isColumnHidden(column))
                cells << shownText(view, row, column);
        }
        shown << cells.join('|');
    }
    QCOMPARE(shown, expected);
}

void TestRecordHistoryDialog::exportReadsBackAsTheSameRows_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("recordId"); // -1: the whole table's, from its list
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QList<QStringList>>("expected");

    QTest::newRow("one record, semicolons")
        << "annuaires" << 1 << QChar(';') << (QList<QStringList>{header} + personOne);
    QTest::newRow("whole table, commas") << "annuaires" << -1 << QChar(',')
                                         << (QList<QStringList>{header} + personOne + personTwo);
    QTest::newRow("links, days and labels")
        << "patients" << 7 << QChar(';') << (QList<QStringList>{header} + patientSeven);
}

void TestRecordHistoryDialog::exportReadsBackAsTheSameRows()
{
    QFETCH(QString, table);
    QFETCH(int, recordId);
    QFETCH(QChar, separator);
    QFETCH(QList<QStringList>, expected);
    if (QStandardPaths::findExecutable("python3").isEmpty())
        QSKIP("python3 is needed to read the file back");

    for (const char *field : {"centre_id", "status", "date_inclusion"}) {
        const QString old = QString(field) == "date_inclusion" ? "NULL" : "'1'";
        const QString now = QString(field) == "centre_id" ? "'2'" : QString(field) == "status" ? "'3'" : "'2026-09-15'";
        QVERIFY2(database.exec(trailInsert
                               + QString("('patients', '7', '%1', %2, %3, NULL, NULL, 'update', 2, 'alice', "
                                         "'2026-12-22 08:00:00')")
                                     .arg(field, old, now)),
                 qPrintable(database.lastError()));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("historique.csv");
    if (recordId < 0) {
        AnnuaireTableWidget people;
        QVERIFY(people.exportHistoryTo(path, separator));
    } else {
        RecordHistoryDialog dialog(table, recordId, {});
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

    // A state set now shows its author and the server's time; from error
    // the button goes on to "sans objet".
    CurrentUser::set(5, "carole");
    form.stateButton("ville")->click();
    QVERIFY(form.save());
    const QString today = QDateTime::currentDateTime().toString("dd/MM/yyyy");
    const QString tip = form.stateButton("ville")->toolTip();
    // The login Cardine declares on a file; a server names its account.
    const QString who = TestDatabase::isSqlite() ? QString("carole") : TestDatabase::user();
    QVERIFY2(tip.startsWith(QString::fromUtf8("sans objet — %1, ").arg(who) + today), qPrintable(tip));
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
    script.then(
        "the history", [](QWidget *w) { return qobject_cast<RecordHistoryDialog *>(w); },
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
    script.then(
        "the notice", [](QWidget *w) { return qobject_cast<QMessageBox *>(w); },
        [&told](QWidget *w) {
            told = qobject_cast<QMessageBox *>(w)->text();
            ModalScript::close(w);
        });
    button->click();
    QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    QVERIFY2(told.contains(QString::fromUtf8("pas encore enregistrée")), qPrintable(told));
}

void TestRecordHistoryDialog::valuesShowInTheUsersTerms_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("recordId");
    QTest::addColumn<QStringList>("statements"); // writes, or rows of the trail as a step writes them
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("shown");  // old, new
    QTest::addColumn<QStringList>("stored"); // the tooltips' stored values, old and new; empty for none

    const QString update = QString::fromUtf8("modification");
    const auto row = [](const QString &field, const QString &old, const QString &now, const QString &action) {
        return trailInsert
            + QString("('patients', '7', %1, %2, %3, NULL, NULL, '%4', 2, 'alice', '2026-12-22 08:00:00')")
                  .arg(field, old, now, action);
    };

    // The engine's own trail of real writes.
    QTest::newRow("a linked centre, named as its list names it")
        << "patients" << 7 << QStringList{"UPDATE patients SET centre_id = 2 WHERE id = 7"} << "fr_FR"
        << "centre_id" << update << QStringList{"C-01 (ORVELIA)", "C-02 (ORVELIA)"} << QStringList{"1", "2"};
    QTest::newRow("a coded status, by its label")
        << "patients" << 7 << QStringList{"UPDATE patients SET status = 3 WHERE id = 7"} << "fr_FR"
        << "status" << update << QStringList{"inclus", "perdu de vue"} << QStringList{"1", "3"};
    QTest::newRow("a linked record renamed since, by its name now")
        << "patients" << 7
        << QStringList{"UPDATE patients SET centre_id = 2 WHERE id = 7",
                       "UPDATE centres SET numero = 'C-09' WHERE id = 2"}
        << "fr_FR"
        << "centre_id" << update << QStringList{"C-01 (ORVELIA)", "C-09 (ORVELIA)"} << QStringList{"1", "2"};
    QTest::newRow("a day, in the desktop's form")
        << "patients" << 7 << QStringList{"UPDATE patients SET date_inclusion = '2026-09-15' WHERE id = 7"} << "fr_FR"
        << "date_inclusion" << update << QStringList{"", "15/09/2026"} << QStringList{"", "2026-09-15"};
    QTest::newRow("a day, in another desktop's form, the year whole")
        << "patients" << 7 << QStringList{"UPDATE patients SET date_inclusion = '2026-09-15' WHERE id = 7"} << "en_US"
        << "date_inclusion" << update << QStringList{"", "9/15/2026"} << QStringList{"", "2026-09-15"};
    QTest::newRow("a deleted record's links, named")
        << "patients" << 7 << QStringList{"DELETE FROM patients WHERE id = 7"} << "fr_FR"
        << "centre_id"
        << "suppression" << QStringList{"C-01 (ORVELIA)", ""} << QStringList{"1", ""};
    QTest::newRow("a flag, by its word") << "statuts_patient" << 3
                                         << QStringList{"UPDATE statuts_patient SET arret = 0 WHERE id = 3"} << "fr_FR"
                                         << "arret" << update << QStringList{"oui", "non"} << QStringList{"1", "0"};
    QTest::newRow("a text, as typed") << "patients" << 7
                                      << QStringList{"UPDATE patients SET numero = 'P-008' WHERE id = 7"} << "fr_FR"
                                      << "numero" << update << QStringList{"P-007", "P-008"} << QStringList{"", ""};
    QTest::newRow("a number, as typed") << "centres" << 2
                                        << QStringList{"UPDATE centres SET nb_patient_prevu = 12 WHERE id = 2"}
                                        << "fr_FR"
                                        << "nb_patient_prevu" << update << QStringList{"", "12"} << QStringList{"", ""};
    // Rows as the trail holds them.
    QTest::newRow("a link to no record") << "patients" << 7 << QStringList{row("'centre_id'", "'1'", "'99'", "update")}
                                         << "fr_FR"
                                         << "centre_id" << update << QStringList{"C-01 (ORVELIA)", "#99 (inconnu)"}
                                         << QStringList{"1", "99"};
    QTest::newRow("a question's words, on a link, are words")
        << "patients" << 7 << QStringList{row("'centre_id'", "NULL", "'2'", "question")} << "fr_FR"
        << "centre_id" << QString::fromUtf8("question posée") << QStringList{"", "2"} << QStringList{"", ""};
    QTest::newRow("a day kept with its midnight")
        << "patients" << 7 << QStringList{row("'date_inclusion'", "NULL", "'2026-09-15 00:00:00'", "update")} << "fr_FR"
        << "date_inclusion" << update << QStringList{"", "15/09/2026"} << QStringList{"", "2026-09-15 00:00:00"};
    QTest::newRow("a day that reads as none, as kept")
        << "patients" << 7 << QStringList{row("'date_inclusion'", "NULL", "'2026-09-15 10:30:00'", "update")} << "fr_FR"
        << "date_inclusion" << update << QStringList{"", "2026-09-15 10:30:00"} << QStringList{"", ""};
}

void TestRecordHistoryDialog::valuesShowInTheUsersTerms()
{
    QFETCH(QString, table);
    QFETCH(int, recordId);
    QFETCH(QStringList, statements);
    QFETCH(QString, locale);
    QFETCH(QString, field);
    QFETCH(QString, action);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, stored);

    for (const QString &statement : statements)
        QVERIFY2(database.exec(statement), qPrintable(database.lastError()));
    const LocaleFor desktop(locale);
    RecordHistoryDialog dialog(table, recordId, {});
    QVERIFY2(!dialog.findChild<QLabel *>("historyFailure")->isVisibleTo(&dialog),
             qPrintable(dialog.findChild<QLabel *>("historyFailure")->text()));
    const QTableView *view = dialog.view();
    const int row = lastRowOf(view->model(), field, action);
    QVERIFY2(row >= 0, qPrintable(field + " " + action));
    QCOMPARE((QStringList{shownText(view, row, AuditHistoryModel::OldValue),
                          shownText(view, row, AuditHistoryModel::NewValue)}),
             shown);
    // What the trail keeps stays in reach, where the words differ from it.
    QStringList tips;
    for (const int column : {AuditHistoryModel::OldValue, AuditHistoryModel::NewValue}) {
        const QString tip = view->model()->index(row, column).data(Qt::ToolTipRole).toString();
        tips << QString(tip).remove(QString::fromUtf8("valeur enregistrée : "));
        QVERIFY2(tip.isEmpty() || tip.startsWith(QString::fromUtf8("valeur enregistrée : ")), qPrintable(tip));
    }
    QCOMPARE(tips, stored);
}

void TestRecordHistoryDialog::longWordsShowInFullWhateverTheWidth()
{
    // An unlock's reason and a question's words, long as people write them.
    const QString reason =
        QString::fromUtf8("Correction demandée par l'investigateur après relecture du dossier source. ")
            .repeated(12)
            .trimmed();
    const QString question =
        QString::fromUtf8("La date de consentement précède-t-elle la visite de sélection ? ").repeated(40);
    const auto literal = [](QString text) { return "'" + text.replace('\'', "''") + "'"; };
    QVERIFY2(database.exec(trailInsert + "('patients', '7', NULL, NULL, " + literal(reason)
                           + ", NULL, NULL, 'unlock', 2, 'alice', '2026-12-22 08:00:00')"),
             qPrintable(database.lastError()));
    QVERIFY2(database.exec(trailInsert + "('patients', '7', 'date_consentement', NULL, " + literal(question)
                           + ", NULL, NULL, 'question', 2, 'alice', '2026-12-22 08:05:00')"),
             qPrintable(database.lastError()));

    RecordHistoryDialog dialog("patients", 7, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableView *view = dialog.view();
    QCOMPARE(view->model()->rowCount(), 2);
    const QAbstractItemView *items = view;
    const int lineHeight = view->fontMetrics().lineSpacing();
    for (const int width : {900, 520}) {
        dialog.resize(width, 480);
        QTRY_COMPARE(view->rowHeight(0), items->sizeHintForRow(0));
        for (int row = 0; row < 2; ++row) {
            const QString text = row == 0 ? reason : question;
            QCOMPARE(shownText(view, row, AuditHistoryModel::NewValue), text);
            // Each row as high as its wrapped words need, and more than a line.
            QTRY_VERIFY2(
                view->rowHeight(row) >= items->sizeHintForRow(row),
                qPrintable(
                    QString("%1 < %2 at %3").arg(view->rowHeight(row)).arg(items->sizeHintForRow(row)).arg(width)));
            // At least what the words need across the whole column.
            const int columnWidth = view->columnWidth(AuditHistoryModel::NewValue);
            const int needed =
                view->fontMetrics().boundingRect(QRect(0, 0, columnWidth, 1 << 20), Qt::TextWordWrap, text).height();
            QVERIFY2(view->rowHeight(row) >= needed && needed > 3 * lineHeight,
                     qPrintable(QString("row %1: %2 for %3 needed at %4")
                                    .arg(row)
                                    .arg(view->rowHeight(row))
                                    .arg(needed)
                                    .arg(width)));
        }
    }
    // A row taller than the window is read through, every line of it in
    // sight at some point of the scroll.
    const int tall = view->rowHeight(1);
    const int seen = view->viewport()->height();
    QVERIFY(tall > seen);
    QScrollBar *bar = view->verticalScrollBar();
    int shownTo = 0; // the row's lines seen from its top, without a gap
    for (int value = bar->minimum(); value <= bar->maximum(); value += std::max(1, bar->pageStep() / 2)) {
        bar->setValue(value);
        const QRect cell = view->visualRect(view->model()->index(1, AuditHistoryModel::NewValue));
        if (-cell.top() <= shownTo)
            shownTo = std::max(shownTo, seen - cell.top());
    }
    bar->setValue(bar->maximum());
    const QRect cell = view->visualRect(view->model()->index(1, AuditHistoryModel::NewValue));
    if (-cell.top() <= shownTo)
        shownTo = std::max(shownTo, seen - cell.top());
    QVERIFY2(shownTo >= tall, qPrintable(QString("seen to %1 of %2").arg(shownTo).arg(tall)));
}

void TestRecordHistoryDialog::namesThatCannotBeReadAreSaidAndTheRowsStay()
{
    QVERIFY(database.exec("UPDATE patients SET status = 3, date_inclusion = '2026-09-15' WHERE id = 7"));

    // The list the names come from cannot be read: on a server, by an
    // account given no right to it; in a file, from a damaged page of it.
    std::unique_ptr<QSqlDatabase> owner;
    std::unique_ptr<ServerAccount> member;
    QByteArray savedPage;
    qint64 pageAt = -1;
    const QString file = database.db().databaseName();
    const auto bumpChangeCounter = [&file] {
        // So that the open connection reads the pages again.
        QFile f(file);
        if (!f.open(QIODevice::ReadWrite))
            return false;
        f.seek(24);
        QByteArray counter = f.read(4);
        quint32 value =
            (quint8(counter[0]) << 24) | (quint8(counter[1]) << 16) | (quint8(counter[2]) << 8) | quint8(counter[3]);
        ++value;
        for (int i = 0; i < 4; ++i)
            counter[i] = char(value >> (24 - 8 * i));
        return f.seek(24) && f.write(counter) == 4 && f.seek(92) && f.write(counter) == 4;
    };
    const auto writePage = [&](const QByteArray &bytes) {
        QFile f(file);
        return f.open(QIODevice::ReadWrite) && f.seek(pageAt) && f.write(bytes) == bytes.size() && bumpChangeCounter();
    };
    if (TestDatabase::isSqlite()) {
        const qint64 root =
            TestDatabase::scalar("SELECT rootpage FROM sqlite_master WHERE name = 'statuts_patient'").toLongLong();
        const qint64 pageSize = TestDatabase::scalar("PRAGMA page_size").toLongLong();
        QVERIFY(root > 1 && pageSize > 0);
        pageAt = (root - 1) * pageSize;
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly) && f.seek(pageAt));
        savedPage = f.read(pageSize);
        f.close();
        QVERIFY(writePage(QByteArray(pageSize, '\xff')));
    } else {
        owner = std::make_unique<QSqlDatabase>(TestDatabase::openOther("history-owner"));
        member = std::make_unique<ServerAccount>(
            *owner, database.databaseName(), "h",
            QMap<QString, QString>{
                {"audit_trail", "SELECT"}, {"patients", "SELECT"}, {"centres", "SELECT"}, {"protocoles", "SELECT"}});
        QVERIFY2(member->isMade(), qPrintable(member->error()));
        // The window's connection is the member's.
        QSqlDatabase::database().close();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        ConnectionSetup setup = TestDatabase::setupFor(database.databaseName());
        setup.user = member->name();
        setup.password = member->password();
        QString error;
        QVERIFY2(setup.open(QString(), &error), qPrintable(error));
    }
    const struct Mend {
        std::function<void()> mend;
        ~Mend() { mend(); }
    } mend{[&] {
        if (TestDatabase::isSqlite()) {
            writePage(savedPage);
            return;
        }
        QSqlDatabase::database().close();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        QString error;
        if (!TestDatabase::attach(database.databaseName(), &error))
            qWarning() << "cannot reopen the test's connection:" << error;
        member.reset();
        if (owner) {
            owner->close();
            owner.reset();
            TestDatabase::closeOther("history-owner");
        }
    }};

    const LocaleFor french("fr_FR");
    RecordHistoryDialog dialog("patients", 7, {});
    auto *failure = dialog.findChild<QLabel *>("historyFailure");
    QVERIFY(failure->isVisibleTo(&dialog));
    // With the engine's own reason.
    QVERIFY2(failure->text().contains(QString::fromUtf8("Les noms des fiches liées n'ont pas pu être lus : "))
                 && failure->text().contains(TestDatabase::isSqlite() ? "malformed" : "denied"),
             qPrintable(failure->text()));
    // The rows are there, links by what the trail keeps, days still read.
    const QTableView *view = dialog.view();
    QVERIFY(view->isVisibleTo(&dialog));
    const int status = lastRowOf(view->model(), "status", "modification");
    const int day = lastRowOf(view->model(), "date_inclusion", "modification");
    QVERIFY(status >= 0 && day >= 0);
    QCOMPARE(shownText(view, status, AuditHistoryModel::NewValue), QString("3"));
    QCOMPARE(shownText(view, day, AuditHistoryModel::NewValue), QString("15/09/2026"));

    // No file with ids where names belong, of the record or of its list.
    QTemporaryDir dir;
    const QString path = dir.filePath("historique.csv");
    CentrePatientTableWidget patients;
    for (const bool wholeTable : {false, true}) {
        QString said;
        ModalScript script;
        script.then("the refusal", anyMessageBox(), readAndClose(&said));
        QVERIFY(wholeTable ? !patients.exportHistoryTo(path, ';') : !dialog.exportTo(path, ';'));
        QVERIFY2(script.done(), qPrintable(script.report()));
        QVERIFY2(said.contains(QString::fromUtf8("Les noms des fiches liées n'ont pas pu être lus"))
                     && said.contains(QString::fromUtf8("Rien n'a été exporté")),
                 qPrintable(said));
        QVERIFY(!QFile::exists(path));
    }
}

QTEST_MAIN(TestRecordHistoryDialog)
#include "tst_recordhistorydialog.moc"
