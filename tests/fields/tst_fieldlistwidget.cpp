#include "databasetest.h"
#include "fields/commentfieldwidget.h"
#include "fields/datefieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "fields/intfieldwidget.h"
#include "fields/mailfieldwidget.h"
#include "fields/modelfieldwidget.h"
#include "fields/saveconflictdialog.h"
#include "fields/stringfieldwidget.h"
#include "guitest.h"
#include "store/sqlhelper.h"
#include "store/sqlitefile.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlRecord>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The directory's fields, in the order a form shows them, under two
// sections so that the filters have section rows to hide.
const QList<QPair<QString, QString>> directoryFields = {{"nom", "nom"},
                                                        {"prenom", "prenom"},
                                                        {"adresse", "adresse"},
                                                        {"code postal", "code_postal"},
                                                        {"ville", "ville"},
                                                        {"pays", "pays"},
                                                        {"telephone principal", "telephone"},
                                                        {"telephone secondaire", "telephone2"},
                                                        {"numero de poste", "poste"},
                                                        {"email", "email"},
                                                        {"fax", "fax"}};

class DirectoryList : public FieldListWidget
{
public:
    DirectoryList() : FieldListWidget("annuaires")
    {
        addSection("identite");
        for (int i = 0; i < directoryFields.size(); ++i) {
            if (i == 2)
                addSection("coordonnees");
            const auto &field = directoryFields.at(i);
            AbstractFieldWidget *widget = field.second == "email"
                ? static_cast<AbstractFieldWidget *>(new MailFieldWidget)
                : new StringFieldWidget;
            addField(field.first, field.second, widget);
        }
    }
    void click(const QString &name, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            stateButton(name)->click();
    }
    // Labels of the rows shown, sections as "[title]".
    QStringList shownRows() const
    {
        QStringList rows;
        for (int row = 0; row < treeWidget()->topLevelItemCount(); ++row) {
            QTreeWidgetItem *item = treeWidget()->topLevelItem(row);
            if (!item->isHidden())
                rows << (item->text(1).isEmpty() ? "[" + item->text(2) + "]" : item->text(1));
        }
        return rows;
    }
};

// "name=state" for every stored state of one record, sorted.
QStringList storedStates(const QString &table, int id)
{
    QSqlQuery query;
    query.exec(
        QString("SELECT field_name, state FROM fields WHERE table_name='%1' AND field_id='%2'").arg(table).arg(id));
    QStringList states;
    while (query.next())
        states << query.value(0).toString() + "=" + QString::number(query.value(1).toInt());
    states.sort();
    return states;
}

// A snapshot of the whole table, other records and tables included, sorted so that it does not
// depend on the order in which the engine returns rows.
QStringList allStoredStates()
{
    QSqlQuery query("SELECT table_name, field_name, field_id, state FROM fields");
    QStringList rows;
    while (query.next())
        rows << QStringList{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                            QString::number(query.value(3).toInt())}
                    .join("|");
    rows.sort();
    return rows;
}

// Builds what storedStates() returns for a record whose eleven fields all have a state row; a
// field not in the map counts as 0. With nom at 1 and ville at -1, the other nine read "=0".
QStringList expectedStates(const QMap<QString, int> &set)
{
    QStringList states;
    for (const auto &field : directoryFields)
        states << field.second + "=" + QString::number(set.value(field.second, 0));
    states.sort();
    return states;
}

// Three fields under two sections, the middle one a line with a button;
// their widgets made in row order before being added, or made inside the
// form in reverse order, which leaves them in the window's focus chain in
// that order.
// Fields whose editors carry buttons (send, clear, calendar) between two lines.
class ButtonedFields : public FieldListWidget
{
public:
    explicit ButtonedFields(bool reverse) : FieldListWidget("annuaires")
    {
        QWidget *parent = reverse ? this : nullptr;
        auto *ville = reverse ? new StringFieldWidget(parent) : nullptr;
        auto *enfants = new IntFieldWidget(parent);
        auto *naissance = new DateFieldWidget(parent);
        auto *email = new MailFieldWidget(parent);
        auto *nom = new StringFieldWidget(parent);
        addSection("identite");
        addField("nom", "nom", nom);
        addField("email", "email", email);
        addField("naissance", "naissance", naissance);
        addField("enfants", "enfants", enfants);
        addSection("coordonnees");
        addField("ville", "ville", ville ? ville : new StringFieldWidget);
    }
    static QStringList names() { return {"nom", "email", "naissance", "enfants", "ville"}; }
    // The field holding the focus, else the focused widget's name.
    QString focusedField() const
    {
        QWidget *focus = QApplication::focusWidget();
        for (const QString &name : names()) {
            if (focus && fieldWidget(name)->isAncestorOf(focus))
                return name;
        }
        return focus ? focus->objectName() : "nothing";
    }
};

// The row whole in the view, its last line of pixels on the edge.
bool shownWhole(QTreeWidget *tree, QTreeWidgetItem *item)
{
    const QRect row = tree->visualItemRect(item);
    return row.top() >= 0 && row.bottom() <= tree->viewport()->height();
}

// More fields than the window shows at once.
class ManyFields : public FieldListWidget
{
public:
    ManyFields() : FieldListWidget("annuaires")
    {
        for (int i = 0; i < 30; ++i) {
            if (i % 10 == 0)
                addSection(QString("section %1").arg(i / 10));
            addField(QString("champ %1").arg(i), QString("champ_%1").arg(i),
                     i % 3 == 1 ? static_cast<AbstractFieldWidget *>(new DateFieldWidget)
                                : static_cast<AbstractFieldWidget *>(new StringFieldWidget));
        }
    }
};

} // namespace

class TestFieldListWidget : public DatabaseTest
{
    Q_OBJECT
private slots:
    void init();

    void newRecordIsInsertedWithOneStateRowPerField();
    void existingRecordGetsOnlyWhatChanged();
    void statesAreWrittenInColumnNameOrder_data();
    void statesAreWrittenInColumnNameOrder();
    void untouchedSaveWritesNothing();
    void anotherClientMeanwhile_data();
    void anotherClientMeanwhile();
    void aSavedFormShowsWhatALoadWouldRead_data();
    void aSavedFormShowsWhatALoadWouldRead();
    void refusedSaveChangesNothing_data();
    void refusedSaveChangesNothing();
    void untouchedColumnsKeepWhatWasStored_data();
    void untouchedColumnsKeepWhatWasStored();
    void aSaveOnAFileDamagedMeanwhileIsReadBack_data();
    void aSaveOnAFileDamagedMeanwhileIsReadBack();
    void valuesBeyondWhatAColumnHolds_data();
    void valuesBeyondWhatAColumnHolds();

    void statesAreResetBetweenRecords();
    void unknownStateReadsAsToDoAndStaysStored_data();
    void unknownStateReadsAsToDoAndStaysStored();
    void textFilterIsCaseSensitiveAndHidesSections();
    void stateFilterOffersEveryStateAndStartsOnAll();
    void unregisteredFieldReadsAsIntZero();
    void fieldNamesFollowRowsWithEmptySections();
    void tabFollowsTheRows_data();
    void tabFollowsTheRows();
    void tabScrollsTheFormToTheField();
    void keyCyclesTheFocusedFieldsState();
    void aRightClickSetsAnyState_data();
    void aRightClickSetsAnyState();
};

void TestFieldListWidget::init()
{
    QVERIFY_DB(
        database,
        seed({
            "INSERT INTO annuaires (id, nom, prenom, ville) VALUES (1, 'Martel', 'Claire', 'Lyon')",
            "INSERT INTO annuaires (id, nom, prenom, ville) VALUES (2, 'Roux', 'Paul', 'Nantes')",
            "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('annuaires', 'nom', '1', 1)",
            "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('annuaires', 'obsolete', '1', -1)",
            "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('protocoles', 'nom', '3', 1)",
        }));
}

void TestFieldListWidget::newRecordIsInsertedWithOneStateRowPerField()
{
    DirectoryList list;
    // An empty record makes save() insert a row; ids 1 and 2 are taken by init(), so it gets 3.
    list.load(SqlHelper::emptyRecord("annuaires"));
    list.setFieldValue("nom", "Lefèvre");
    list.setFieldValue("email", "l@example.org");
    list.click("nom");
    list.click("ville", 2);
    QVERIFY(list.save());

    QCOMPARE(TestDatabase::scalar("SELECT nom FROM annuaires WHERE id=3").toString(), QString("Lefèvre"));
    QCOMPARE(TestDatabase::scalar("SELECT email FROM annuaires WHERE id=3").toString(), QString("l@example.org"));
    // A new record gets a state row for each field of the form, zeros included, unlike an update.
    QCOMPARE(storedStates("annuaires", 3), expectedStates({{"nom", 1}, {"ville", -1}}));

    // Saved again, the same form updates the row it stored.
    list.setFieldValue("prenom", "Anne");
    QVERIFY(list.save());
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM annuaires").toInt(), 3);
    QCOMPARE(TestDatabase::scalar("SELECT prenom FROM annuaires WHERE id=3").toString(), QString("Anne"));
}

void TestFieldListWidget::existingRecordGetsOnlyWhatChanged()
{
    DirectoryList list;
    list.load("annuaires", 1);
    QCOMPARE(list.fieldValue("nom"), QVariant("Martel"));
    QCOMPARE(list.fieldWidget("nom")->state(), 1);
    QVERIFY(!list.isModified());
    list.setFieldValue("ville", "Grenoble");
    // prenom has no state row yet, so two clicks take it from 0 to -1 and the save adds a row.
    // ville changes its value but not its state, so no state row appears for it.
    list.click("prenom", 2);
    QVERIFY(list.isModified());
    QVERIFY(list.save());
    QVERIFY(!list.isModified());

    QCOMPARE(TestDatabase::scalar("SELECT ville FROM annuaires WHERE id=1").toString(), QString("Grenoble"));
    QCOMPARE(TestDatabase::scalar("SELECT nom FROM annuaires WHERE id=1").toString(), QString("Martel"));
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM annuaires").toInt(), 2);
    // Only the changed state is written; the others, a stale one included,
    // stay as they were, and other tables are not touched.
    QCOMPARE(storedStates("annuaires", 1), QStringList({"nom=1", "obsolete=-1", "prenom=-1"}));
    QCOMPARE(storedStates("protocoles", 3), QStringList{"nom=1"});
}

void TestFieldListWidget::statesAreWrittenInColumnNameOrder_data()
{
    onlyOn(Sqlite, "insertion order is only observable through SQLite's rowid");
}

void TestFieldListWidget::statesAreWrittenInColumnNameOrder()
{
    DirectoryList list;
    list.load(SqlHelper::emptyRecord("annuaires"));
    list.setFieldValue("nom", "Nouveau");
    QVERIFY(list.save());
    QSqlQuery query("SELECT field_name FROM fields WHERE table_name='annuaires' AND field_id='3' ORDER BY rowid");
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    QCOMPARE(names,
             QStringList({"adresse", "code_postal", "email", "fax", "nom", "pays", "poste", "prenom", "telephone",
                          "telephone2", "ville"}));
}

void TestFieldListWidget::untouchedSaveWritesNothing()
{
    // NULL text and an empty text are both shown empty: an untouched save
    // must leave each as it was.
    QVERIFY(database.exec("UPDATE annuaires SET adresse = '' WHERE id = 2"));
    DirectoryList list;
    list.load("annuaires", 2);
    QVERIFY(!list.isModified());
    QVERIFY(list.save());
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM annuaires WHERE id = 2 AND pays IS NULL").toInt(), 1);
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM annuaires WHERE id = 2 AND adresse = ''").toInt(), 1);
    QCOMPARE(storedStates("annuaires", 2), QStringList());
}

void TestFieldListWidget::anotherClientMeanwhile_data()
{
    QTest::addColumn<int>("loadedId");
    QTest::addColumn<QString>("theirs");  // run by the other client after our load
    QTest::addColumn<QString>("myField"); // the field we type into
    QTest::addColumn<QString>("myState"); // the field whose state we click, or ""
    QTest::addColumn<QString>("button");  // our answer to the conflict, "" when none is expected
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("check");     // a query on the stored rows...
    QTest::addColumn<QString>("expected");  // ...and its result
    QTest::addColumn<QString>("formShows"); // what our field shows afterwards

    QTest::newRow("added a record: ours takes the next id")
        << 0 << "INSERT INTO annuaires (id, nom) VALUES (3, 'autre poste')"
        << "nom"
        << "nom"
        << "" << true << "SELECT nom FROM annuaires WHERE id = 4"
        << "Mien"
        << "Mien";
    QTest::newRow("changed another column: theirs is kept")
        << 1 << "UPDATE annuaires SET ville = 'Paris' WHERE id = 1"
        << "nom"
        << ""
        << "" << true << "SELECT nom || '|' || ville FROM annuaires WHERE id = 1"
        << "Mien|Paris"
        << "Mien";
    QTest::newRow("changed another state: theirs is kept")
        << 1 << "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('annuaires', 'ville', '1', -1)"
        << "nom"
        << "prenom"
        << "" << true
        << "SELECT COUNT(*) FROM fields WHERE field_id = '1' AND ((field_name = 'ville' AND state = -1) OR (field_name "
           "= 'prenom' AND state = 1))"
        << "2"
        << "Mien";
    QTest::newRow("same column, keep mine") << 1 << "UPDATE annuaires SET nom = 'Sien' WHERE id = 1"
                                            << "nom"
                                            << ""
                                            << "keepMineButton" << true << "SELECT nom FROM annuaires WHERE id = 1"
                                            << "Mien"
                                            << "Mien";
    QTest::newRow("same column, take theirs") << 1 << "UPDATE annuaires SET nom = 'Sien' WHERE id = 1"
                                              << "nom"
                                              << ""
                                              << "takeTheirsButton" << false << "SELECT nom FROM annuaires WHERE id = 1"
                                              << "Sien"
                                              << "Sien";
    QTest::newRow("same column, back to the form") << 1 << "UPDATE annuaires SET nom = 'Sien' WHERE id = 1"
                                                   << "nom"
                                                   << ""
                                                   << "backButton" << false << "SELECT nom FROM annuaires WHERE id = 1"
                                                   << "Sien"
                                                   << "Mien";
    QTest::newRow("same state, keep mine")
        << 1 << "UPDATE fields SET state = 0 WHERE table_name = 'annuaires' AND field_name = 'nom' AND field_id = '1'"
        << "prenom"
        << "nom"
        << "keepMineButton" << true
        << "SELECT state FROM fields WHERE table_name = 'annuaires' AND field_name = 'nom' AND field_id = '1'"
        << "-1"
        << "Mien";
    QTest::newRow("deleted, saved as a new record")
        << 2 << "DELETE FROM annuaires WHERE id = 2"
        << "nom"
        << ""
        << "keepMineButton"
        << true
        // Under an id of its own: the deleted record's, and its history, are not taken again.
        << "SELECT MAX(id) FROM annuaires WHERE nom = 'Mien'"
        << "3"
        << "Mien";
}

void TestFieldListWidget::anotherClientMeanwhile()
{
    QFETCH(int, loadedId);
    QFETCH(QString, theirs);
    QFETCH(QString, myField);
    QFETCH(QString, myState);
    QFETCH(QString, button);
    QFETCH(bool, saved);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    QFETCH(QString, formShows);
    // MySQL reads || as a logical OR by default, so the concatenation needs CONCAT there.
    if (TestDatabase::driver() == "QMYSQL")
        check.replace("nom || '|' || ville", "CONCAT(nom, '|', ville)");

    DirectoryList list;
    // The order makes the scenario: load and edit first, then let the other client write, then
    // save. With the other write before the load there would be nothing to conflict with.
    list.load(loadedId ? SqlHelper::recordById("annuaires", loadedId) : SqlHelper::emptyRecord("annuaires"));
    list.setFieldValue(myField, "Mien");
    if (!myState.isEmpty())
        list.click(myState);

    QSqlDatabase other = TestDatabase::openOther("other");
    QVERIFY_SQL(QSqlQuery(other), exec(theirs));
    TestDatabase::closeOther("other");

    ModalScript script;
    // A row with no button queues no answer, and the check that unexpected() is empty then
    // requires the save to go through without a dialog.
    if (!button.isEmpty()) {
        script.then("conflict", dialogWith<SaveConflictDialog>(), [button](QWidget *w) {
            auto *dialog = qobject_cast<SaveConflictDialog *>(w);
            QVERIFY(dialog && dialog->tree()->topLevelItemCount() >= 1);
            w->findChild<QPushButton *>(button)->click();
        });
    }
    QCOMPARE(list.save(), saved);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    QCOMPARE(TestDatabase::scalar(check).toString(), expected);
    QCOMPARE(list.fieldValue(myField).toString(), formShows);
}

namespace {

// Every field as the form shows it: value, state and who set the state.
QStringList shownFields(DirectoryList &list)
{
    QStringList shown;
    for (const auto &field : directoryFields) {
        const QString &name = field.second;
        shown << QString("%1=%2|%3|%4")
                     .arg(name, list.fieldValue(name).toString())
                     .arg(list.fieldWidget(name)->state())
                     .arg(list.stateButton(name)->toolTip());
    }
    return shown;
}

} // namespace

void TestFieldListWidget::aSavedFormShowsWhatALoadWouldRead_data()
{
    QTest::addColumn<int>("loadedId");   // 0: a new record
    QTest::addColumn<QString>("theirs"); // another client's write after our load
    QTest::addColumn<QString>("state");  // the field whose state we set

    QTest::newRow("a new record") << 0 << QString() << "nom";
    QTest::newRow("one field changed") << 1 << QString() << QString();
    QTest::newRow("a field and its state") << 1 << QString() << "ville";
    QTest::newRow("another client changed another field") << 1 << "UPDATE annuaires SET prenom = 'Sienne' WHERE id = 1"
                                                          << "nom";
    QTest::newRow("another client set another state")
        << 1 << "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('annuaires', 'pays', '1', 2)"
        << "ville";
}

void TestFieldListWidget::aSavedFormShowsWhatALoadWouldRead()
{
    QFETCH(int, loadedId);
    QFETCH(QString, theirs);
    QFETCH(QString, state);
    DirectoryList list;
    list.load(loadedId ? SqlHelper::recordById("annuaires", loadedId) : SqlHelper::emptyRecord("annuaires"));
    list.setFieldValue("ville", "Grenoble");
    if (!state.isEmpty())
        list.click(state);
    if (!theirs.isEmpty()) {
        QSqlDatabase other = TestDatabase::openOther("other");
        QVERIFY_SQL(QSqlQuery(other), exec(theirs));
        TestDatabase::closeOther("other");
    }
    QVERIFY(list.save());
    QVERIFY(!list.isModified());
    const int id = loadedId ? loadedId : 3;

    // The save showed the record from what it wrote, not from a new read.
    DirectoryList fresh;
    fresh.load("annuaires", id);
    QCOMPARE(shownFields(list), shownFields(fresh));

    // What it shows is what the next save starts from: untouched, it
    // writes nothing; one more change writes that change alone.
    const qlonglong trail = TestDatabase::scalar("SELECT COUNT(*) FROM audit_trail").toLongLong();
    QVERIFY(list.save());
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM audit_trail").toLongLong(), trail);
    list.setFieldValue("fax", "04 76 00 00 00");
    QVERIFY(list.save());
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM audit_trail").toLongLong(), trail + 1);
    QCOMPARE(TestDatabase::scalar(QString("SELECT ville FROM annuaires WHERE id = %1").arg(id)).toString(),
             QString("Grenoble"));
}

void TestFieldListWidget::refusedSaveChangesNothing_data()
{
    QTest::addColumn<int>("loadedId");
    QTest::addColumn<QString>("breakage");

    QTest::newRow("new record, states table gone") << 0 << "DROP TABLE fields";
    QTest::newRow("existing record, states table gone") << 1 << "DROP TABLE fields";
    QTest::newRow("existing record, its table gone") << 1 << "ALTER TABLE annuaires RENAME TO annuaires_gone";
}

void TestFieldListWidget::refusedSaveChangesNothing()
{
    QFETCH(int, loadedId);
    QFETCH(QString, breakage);

    // Recreated for the next case, which starts from init() again.
    const auto restore = qScopeGuard([this] {
        database.close();
        QVERIFY2(database.open(), qPrintable(database.lastError()));
    });

    DirectoryList list;
    list.load(loadedId ? SqlHelper::recordById("annuaires", loadedId) : SqlHelper::emptyRecord("annuaires"));
    list.setFieldValue("ville", "Brest");
    if (breakage.isEmpty())
        list.setFieldValue("adresse", QString(70000, QChar('x')));
    list.click("ville");
    const QStringList statesBefore = allStoredStates();
    if (!breakage.isEmpty())
        QVERIFY(database.exec(breakage));

    ModalScript script;
    script.then("error box", messageBoxWithText("cannot save..."), [](QWidget *w) {
        QCOMPARE(w->windowTitle(), QString("error"));
        ModalScript::close(w);
    });
    QVERIFY(!list.save());
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));

    if (breakage != "DROP TABLE fields")
        QCOMPARE(allStoredStates(), statesBefore);
    if (!breakage.contains("annuaires_gone")) {
        QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM annuaires").toInt(), 2);
        QCOMPARE(TestDatabase::scalar("SELECT ville FROM annuaires WHERE id=1").toString(), QString("Lyon"));
    }
}

void TestFieldListWidget::untouchedColumnsKeepWhatWasStored_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored"); // SQL literal

    EngineRows rows;
    rows.add(AnyEngine, "NULL number") << "nb_patient_prevu"
                                       << "NULL";
    rows.add(AnyEngine, "zero") << "nb_patient_prevu"
                                << "0";
    rows.add(AnyEngine, "negative number") << "nb_patient_prevu"
                                           << "-7";
    // Only SQLite's integer columns hold 64 bits.
    rows.add(Sqlite, "integer beyond int") << "nb_patient_prevu"
                                           << "5000000000";
    rows.add(AnyEngine, "NULL text") << "etat"
                                     << "NULL";
    rows.add(AnyEngine, "empty text") << "etat"
                                      << "''";
    rows.add(AnyEngine, "text with blanks around") << "etat"
                                                   << "'  ouvert  '";
    rows.add(AnyEngine, "NULL date") << "date_signature"
                                     << "NULL";
    rows.add(AnyEngine, "date before the editor's range") << "date_signature"
                                                          << "'1700-01-01'";
    rows.add(AnyEngine, "NULL choice") << "reseau_id"
                                       << "NULL";
    rows.add(AnyEngine, "choice missing from the list") << "reseau_id"
                                                        << "13";
    rows.add(AnyEngine, "NULL comment") << "commentaire"
                                        << "NULL";
    // Another program's, which only SQLite takes: the field cannot show
    // it as what it is, and keeps it while the user leaves it alone.
    rows.add(Sqlite, "text in a number's column") << "nb_patient_prevu"
                                                  << "'abc'";
    rows.add(Sqlite, "text in a date's column") << "date_signature"
                                                << "'2024-13-45'";
}

void TestFieldListWidget::untouchedColumnsKeepWhatWasStored()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);

    // A missing choice exists only where rows predate the references.
    QVERIFY2(database.execWithoutReferences({"INSERT INTO reseaux (id, nom) VALUES (1, 'Ouest')",
                                             "INSERT INTO centres (id, numero) VALUES (1, '01')",
                                             QString("UPDATE centres SET %1 = %2 WHERE id = 1").arg(column, stored)}),
             qPrintable(database.lastError()));
    const auto raw = [&column] {
        QSqlQuery query;
        query.exec("SELECT " + column + ", " + column + " IS NULL FROM centres WHERE id = 1");
        return query.next() ? query.value(0).toString() + (query.value(1).toInt() ? "|null" : "|value")
                            : QString("no row");
    };
    const QString before = raw();

    FieldListWidget list("centres");
    list.addField("numero", "numero", new StringFieldWidget);
    list.addField("etat", "etat", new StringFieldWidget);
    list.addField("prevus", "nb_patient_prevu", new IntFieldWidget);
    list.addField("signature", "date_signature", new DateFieldWidget);
    list.addField("reseau", "reseau_id", new ModelFieldWidget("reseaux", "nom"));
    list.addField("commentaire", "commentaire", new CommentFieldWidget);
    list.load("centres", 1);
    QVERIFY(!list.isModified());
    QVERIFY(list.save());
    QCOMPARE(raw(), before);

    // Another field changed: this one still keeps what was stored.
    list.setFieldValue("numero", "02");
    QVERIFY(list.save());
    QCOMPARE(TestDatabase::scalar("SELECT numero FROM centres WHERE id = 1").toString(), QString("02"));
    QCOMPARE(raw(), before);

    // Touched and still no value the field takes: that save is refused, the
    // field named.
    if (QByteArray(QTest::currentDataTag()).startsWith("text in")) {
        QLineEdit *edit = list.fieldWidget(column)->findChild<QLineEdit *>();
        QVERIFY(edit);
        edit->setText(stored.mid(1, stored.size() - 2) + "x");
        ModalScript script;
        QString said;
        script.then("the refusal", anyMessageBox(), [&said](QWidget *w) {
            said = qobject_cast<QMessageBox *>(w)->informativeText();
            ModalScript::close(w);
        });
        QVERIFY(!list.save());
        QVERIFY2(script.done(), qPrintable(script.report()));
        const QString label = column == "nb_patient_prevu" ? "prevus" : "signature";
        QVERIFY2(said.contains(QString::fromUtf8("« %1 »").arg(label)), qPrintable(said));
        QCOMPARE(raw(), before);
    }
}

// A file damaged while it is open still answers from the pages read
// before: the save that lands on it is read again from the disk, and says
// so when it cannot be.
void TestFieldListWidget::aSaveOnAFileDamagedMeanwhileIsReadBack_data()
{
    onlyOn(Sqlite, "a server's files are its own");
}

void TestFieldListWidget::aSaveOnAFileDamagedMeanwhileIsReadBack()
{
    QStringList fill{"BEGIN"};
    for (int id = 10; id < 600; ++id)
        fill << QString("INSERT INTO annuaires (id, nom, ville) VALUES (%1, 'n%1', '%2')")
                    .arg(id)
                    .arg(QString(200, 'a'));
    fill << "COMMIT";
    for (const QString &statement : std::as_const(fill))
        QVERIFY2(database.exec(statement), qPrintable(database.lastError()));
    DirectoryList list;
    list.load("annuaires", 300);
    QCOMPARE(list.fieldValue("nom").toString(), QString("n300"));
    const int root = TestDatabase::scalar("SELECT rootpage FROM sqlite_master WHERE name = 'annuaires'").toInt();
    const int pageSize = TestDatabase::scalar("PRAGMA page_size").toInt();
    QVERIFY(root > 1 && pageSize > 0);
    {
        // Another program (a disk, a sync) spoils the table's first page.
        QFile file(database.databaseName());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(qint64(root - 1) * pageSize + 16));
        file.write(QByteArray(pageSize - 32, '\x5a'));
    }
    // The file's check, run on a connection of its own, finds the damage.
    QStringList problems;
    QSqlError error;
    QVERIFY2(SqliteFile::check(database.databaseName(), &problems, &error), qPrintable(error.text()));
    QVERIFY(!problems.isEmpty());
    QVERIFY(SqliteFile::damageSeen());
    list.setFieldValue("ville", "Grenoble");
    ModalScript script;
    QString said;
    script.then("the failure", anyMessageBox(), [&said](QWidget *w) {
        said = qobject_cast<QMessageBox *>(w)->informativeText();
        ModalScript::close(w);
    });
    QVERIFY(!list.save());
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(said.contains(QString::fromUtf8("endommagé")), qPrintable(said));
    QCOMPARE(list.fieldValue("ville").toString(), QString("Grenoble"));
}

void TestFieldListWidget::valuesBeyondWhatAColumnHolds_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("stored");

    QTest::newRow("a 1 MB comment") << "commentaire" << QVariant(QString(1 << 20, QChar(0x00e9))) << true;
    // Only SQLite's integer columns hold 64 bits.
    QTest::newRow("5,000,000,000 months")
        << "duree_total" << QVariant(Q_INT64_C(5000000000)) << byEngine(true, false, false);
}

void TestFieldListWidget::valuesBeyondWhatAColumnHolds()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, stored);

    FieldListWidget list("protocoles");
    list.addField("nom", "nom", new StringFieldWidget);
    list.addField("commentaire", "commentaire", new StringFieldWidget);
    list.addField("duree total", "duree_total", new IntFieldWidget);
    list.load(SqlHelper::emptyRecord("protocoles"));
    list.setFieldValue("nom", "ONCO-9");
    list.setFieldValue(column, value);

    QString said;
    ModalScript script;
    if (!stored) {
        script.then("refusal", messageBoxWithText("cannot save..."), [&said](QWidget *w) {
            said = qobject_cast<QMessageBox *>(w)->informativeText();
            ModalScript::close(w);
        });
    }
    QCOMPARE(list.save(), stored);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    if (stored) {
        // Read back whole by a query of its own, not through the form.
        QCOMPARE(TestDatabase::scalar("SELECT " + column + " FROM protocoles WHERE nom = 'ONCO-9'").toString(),
                 value.toString());
    } else {
        QVERIFY2(said.contains(QString::fromUtf8("« duree total »")), qPrintable(said));
        QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM protocoles").toInt(), 0);
    }
}

void TestFieldListWidget::statesAreResetBetweenRecords()
{
    DirectoryList list;
    list.load("annuaires", 1);
    // The same row item is checked again after the second load: loading refills the rows and does
    // not rebuild them.
    QTreeWidgetItem *row = list.fieldItem("nom");
    QCOMPARE(list.fieldWidget("nom")->state(), 1);
    QCOMPARE(row->background(1).color(), QColor(0, 255, 0, 50));
    QVERIFY(!list.stateButton("nom")->icon().isNull());
    // An unsaved state on record 1, which must not carry over to record 2.
    list.click("prenom");

    list.load("annuaires", 2);
    for (const auto &field : directoryFields)
        QCOMPARE(list.fieldWidget(field.second)->state(), 0);
    QCOMPARE(row->background(1).style(), Qt::NoBrush);
    QVERIFY(list.stateButton("nom")->icon().isNull());
    QCOMPARE(list.fieldValue("nom"), QVariant("Roux"));
}

void TestFieldListWidget::unknownStateReadsAsToDoAndStaysStored_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QColor>("color");

    QTest::newRow("not applicable") << 2 << 2 << QColor(128, 128, 128, 70);
    // What a later version may store: to do here, as an earlier version
    // shows "sans objet".
    QTest::newRow("a number above") << 7 << 0 << QColor(255, 255, 0, 50);
    QTest::newRow("a number below") << -5 << 0 << QColor(255, 255, 0, 50);
}

void TestFieldListWidget::unknownStateReadsAsToDoAndStaysStored()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    QFETCH(QColor, color);
    QVERIFY(database.exec(QString("INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('annuaires', "
                                  "'ville', '2', %1)")
                              .arg(stored)));
    DirectoryList list;
    list.load("annuaires", 2);
    QCOMPARE(list.fieldWidget("ville")->state(), shown);
    QCOMPARE(list.fieldItem("ville")->data(0, Qt::UserRole), QVariant(shown));
    QCOMPARE(list.fieldItem("ville")->background(1).color(), color);
    QVERIFY(!list.stateButton("ville")->icon().isNull());
    QCOMPARE(list.stateComboBox()->itemData(
                 list.stateComboBox()->findText(QString::fromUtf8(shown == 2 ? "sans objet" : "à faire"))),
             QVariant(shown));

    // Another field saved, the state is left as it is stored.
    list.setFieldValue("pays", "France");
    QVERIFY(list.save());
    QCOMPARE(TestDatabase::scalar("SELECT state FROM fields WHERE table_name = 'annuaires' AND field_id = '2' AND "
                                  "field_name = 'ville'")
                 .toInt(),
             stored);
    // Set by the user, it is theirs.
    list.click("ville");
    QCOMPARE(list.fieldWidget("ville")->state(), shown == 2 ? 0 : 1);
    QVERIFY(list.save());
    QCOMPARE(TestDatabase::scalar("SELECT state FROM fields WHERE table_name = 'annuaires' AND field_id = '2' AND "
                                  "field_name = 'ville'")
                 .toInt(),
             shown == 2 ? 0 : 1);
}

void TestFieldListWidget::textFilterIsCaseSensitiveAndHidesSections()
{
    DirectoryList list;
    // The text is searched for inside the label, so "nom" also finds "prenom". The section rows go
    // too, even the one above the matches.
    list.filterLineEdit()->setText("nom");
    QCOMPARE(list.shownRows(), QStringList({"nom", "prenom"}));
    list.filterLineEdit()->setText("Nom");
    QCOMPARE(list.shownRows(), QStringList());
    list.filterLineEdit()->setText("");
    QCOMPARE(list.shownRows().size(), directoryFields.size() + 2);
}

void TestFieldListWidget::stateFilterOffersEveryStateAndStartsOnAll()
{
    DirectoryList list;
    QComboBox *combo = list.stateComboBox();
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i) + "=" + combo->itemData(i).toString();
    QCOMPARE(entries,
             QStringList({"tous=-2", QString::fromUtf8("valide=1"), QString::fromUtf8("à faire=0"), "erreur=-1",
                          "sans objet=2"}));
    QCOMPARE(combo->currentIndex(), 0);
    // Registering the fields hid nothing.
    QCOMPARE(list.shownRows().size(), directoryFields.size() + 2);

    list.load("annuaires", 1);
    list.click("ville", 2);
    combo->setCurrentIndex(1);
    QCOMPARE(list.shownRows(), QStringList{"nom"});
    combo->setCurrentIndex(3);
    QCOMPARE(list.shownRows(), QStringList{"ville"});
    list.click("pays", 3);
    combo->setCurrentIndex(4);
    QCOMPARE(list.shownRows(), QStringList{"pays"});
    combo->setCurrentIndex(2);
    QCOMPARE(list.shownRows().size(), directoryFields.size() - 3);
    // The chosen filter holds for the next record too.
    list.load("annuaires", 2);
    QCOMPARE(list.shownRows().size(), directoryFields.size());
    combo->setCurrentIndex(0);
    QCOMPARE(list.shownRows().size(), directoryFields.size() + 2);
}

void TestFieldListWidget::unregisteredFieldReadsAsIntZero()
{
    DirectoryList list;
    // An unknown name gives a valid int 0 rather than an invalid QVariant, and setting it leaves
    // nom as it was.
    const QVariant value = list.fieldValue("no_such_field");
    QCOMPARE(value.metaType(), QMetaType::fromType<int>());
    QCOMPARE(value.toInt(), 0);
    list.setFieldValue("no_such_field", "ignored");
    QCOMPARE(list.fieldValue("nom"), QVariant(QString("")));
}

void TestFieldListWidget::fieldNamesFollowRowsWithEmptySections()
{
    DirectoryList list;
    // An empty name stands for a section row, so an index in this list is also the row number: nom
    // is at 1, prenom at 2, the second section at 3.
    QStringList expected{""};
    for (int i = 0; i < directoryFields.size(); ++i) {
        if (i == 2)
            expected << "";
        expected << directoryFields.at(i).second;
    }
    QCOMPARE(list.fieldNames(), expected);
}

void TestFieldListWidget::tabFollowsTheRows_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::newRow("editors made in row order") << false;
    QTest::newRow("editors made in reverse order inside the form") << true;
}

void TestFieldListWidget::tabFollowsTheRows()
{
    QFETCH(bool, reverse);
    ButtonedFields list(reverse);
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));

    // Once per field: a field's buttons are no stops of their own.
    list.fieldWidget("nom")->editor()->setFocus();
    QStringList visited{list.focusedField()};
    for (int i = 1; i < ButtonedFields::names().size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << list.focusedField();
    }
    QCOMPARE(visited, ButtonedFields::names());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(list.focusedField(), QString("enfants"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(list.focusedField(), QString("naissance"));

    // Typed Tab after Tab, each value lands in its own field.
    list.fieldWidget("email")->editor()->findChild<QLineEdit *>()->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "a@b.fr");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "12/06/2018");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "18");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(list.fieldValue("email"), QVariant("a@b.fr"));
    QCOMPARE(list.fieldValue("naissance"), QVariant(QDate(2018, 6, 12)));
    QCOMPARE(list.fieldValue("enfants").toLongLong(), 18);
    QCOMPARE(list.focusedField(), QString("ville"));
}

void TestFieldListWidget::tabScrollsTheFormToTheField()
{
    ManyFields list;
    list.resize(500, 260);
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    QTreeWidget *tree = list.treeWidget();
    const QStringList names = list.fieldNames();
    QString first;
    for (const QString &name : names) {
        if (!name.isEmpty() && first.isEmpty())
            first = name;
    }
    list.fieldWidget(first)->editor()->setFocus();
    QStringList unseen;
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        if (name != first)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(list.fieldWidget(name)->isAncestorOf(QApplication::focusWidget()), qPrintable(name));
        if (!shownWhole(tree, list.fieldItem(name)))
            unseen << name;
    }
    QVERIFY2(unseen.isEmpty(), qPrintable("not shown when reached: " + unseen.join(", ")));
    // And back up with Shift+Tab, from the last field to the tenth.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QVERIFY(list.fieldWidget("champ_9")->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(shownWhole(tree, list.fieldItem("champ_9")));
}

void TestFieldListWidget::keyCyclesTheFocusedFieldsState()
{
    ButtonedFields list(false);
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    QVERIFY(list.stateButton("email")->toolTip().contains("F2"));

    // Inside the field: its line, not the field widget itself.
    auto *line = list.fieldWidget("email")->findChild<QLineEdit *>();
    QVERIFY(line);
    line->setFocus();
    QList<int> states;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        states << list.fieldWidget("email")->state();
    }
    QCOMPARE(states, QList<int>({1, -1, 2}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QCOMPARE(list.fieldWidget("email")->state(), 0);
    QCOMPARE(list.fieldWidget("nom")->state(), 0);
    QCOMPARE(list.fieldWidget("ville")->state(), 0);
    QCOMPARE(QApplication::focusWidget(), line);

    // Outside the fields the key has no field to change.
    list.filterLineEdit()->setFocus();
    QTest::keyClick(list.filterLineEdit(), Qt::Key_F2);
    for (const QString &field : QStringList{"nom", "email", "ville"})
        QCOMPARE(list.fieldWidget(field)->state(), 0);

    // Ctrl+F from a field goes to the fields' filter, which says so.
    line->setFocus();
    QTest::keyClick(line, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), list.filterLineEdit());
    QVERIFY2(
        list.filterLineEdit()->toolTip().contains(QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText)),
        qPrintable(list.filterLineEdit()->toolTip()));
}

void TestFieldListWidget::aRightClickSetsAnyState_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("color");

    QTest::newRow("not applicable") << QString::fromUtf8("sans objet") << 2 << QColor(128, 128, 128, 70);
    QTest::newRow("error") << QString::fromUtf8("erreur") << -1 << QColor(255, 0, 0, 50);
    QTest::newRow("back to do") << QString::fromUtf8("à faire") << 0 << QColor(255, 255, 0, 50);
}

void TestFieldListWidget::aRightClickSetsAnyState()
{
    QFETCH(QString, choice);
    QFETCH(int, state);
    QFETCH(QColor, color);
    DirectoryList list;
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    list.load("annuaires", 1);
    QToolButton *button = list.stateButton("nom");
    QStringList offered;
    QTimer::singleShot(0, &list, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (!action->text().isEmpty() && action->isCheckable())
                offered << action->text() + (action->isChecked() ? "*" : "");
            if (action->text() == choice)
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    emit button->customContextMenuRequested(QPoint(2, 2));
    // The stored state, valid, is the one ticked.
    QCOMPARE(offered, QStringList({"valide*", QString::fromUtf8("à faire"), "erreur", "sans objet"}));
    QCOMPARE(list.fieldWidget("nom")->state(), state);
    QCOMPARE(list.fieldItem("nom")->background(1).color(), color);
    QVERIFY(list.save());
    QCOMPARE(storedStates("annuaires", 1).first(), QString("nom=%1").arg(state));
}

QTEST_MAIN(TestFieldListWidget)
#include "tst_fieldlistwidget.moc"
