#include "browse/annuairetablewidget.h"
#include "browse/centreannuairetablewidget.h"
#include "browse/centrepatienttablewidget.h"
#include "browse/centretablewidget.h"
#include "browse/etablissementtablewidget.h"
#include "browse/fullcentreform.h"
#include "browse/promoteurtablewidget.h"
#include "browse/protocoletablewidget.h"
#include "databasetest.h"
#include "fields/datefieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "fields/intfieldwidget.h"
#include "fields/linkfieldwidget.h"
#include "fields/mailfieldwidget.h"
#include "fields/stringfieldwidget.h"
#include "fields/thematiquefieldwidget.h"
#include "forms/abstractform.h"
#include "forms/centreform.h"
#include "forms/formdialog.h"
#include "guitest.h"
#include "list/sqltablemodel.h"
#include "listwait.h"
#include "store/sqlhelper.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// The staff and patient lists show centre 1.
std::unique_ptr<AbstractFormTableWidget> makeBrowser(const QString &name)
{
    // The strings must match the "browser" column of the data functions exactly, as nothing else
    // links a test row to its widget class.
    if (name == "directory")
        return std::make_unique<AnnuaireTableWidget>();
    if (name == "sponsors")
        return std::make_unique<PromoteurTableWidget>();
    if (name == "protocols")
        return std::make_unique<ProtocoleTableWidget>();
    if (name == "centres")
        return std::make_unique<CentreTableWidget>();
    if (name == "establishments")
        return std::make_unique<EtablissementTableWidget>();
    if (name == "patients of a centre") {
        auto browser = std::make_unique<CentrePatientTableWidget>();
        // The centre is set before buildBrowser() waits, so the rows waited for are those of
        // centre 1.
        browser->setCentreId(1);
        return browser;
    }
    if (name == "staff of a centre") {
        auto browser = std::make_unique<CentreAnnuaireTableWidget>();
        browser->setCentreId(1);
        return browser;
    }
    // A name outside the chain gives null, which buildBrowser() passes on without waiting.
    return nullptr;
}

// With its rows loaded.
std::unique_ptr<AbstractFormTableWidget> buildBrowser(const QString &name)
{
    auto browser = makeBrowser(name);
    // The result of the wait is dropped here. A test that must know whether the load succeeded
    // calls waitForLoad() again and checks it, as headersAndForm() does.
    if (browser)
        waitForLoad(browser.get());
    return browser;
}

// Looks the view up by its object name, so renaming "tableView" in the widget makes this return
// null, and the helpers below use the pointer unchecked.
QTableView *view(AbstractFormTableWidget *browser)
{
    return browser->findChild<QTableView *>("tableView");
}

// Returns the header texts in model order, leaving out hidden columns. They are read through the
// view's own model, since isColumnHidden() counts columns in that model. For the establishments,
// the hidden id drops out and "nom", "adresse" remain.
QStringList visibleHeaders(AbstractFormTableWidget *browser)
{
    waitForLists(browser);
    QStringList headers;
    QAbstractItemModel *shown = view(browser)->model();
    for (int column = 0; column < shown->columnCount(); ++column) {
        if (!view(browser)->isColumnHidden(column))
            headers << shown->headerData(column, Qt::Horizontal).toString();
    }
    return headers;
}

// Collects the ids of rows whose TagRole is true. Unlike listedIds() it keeps the row order, so an
// expectation of several ids would have to follow the list.
QList<int> taggedIds(AbstractFormTableWidget *browser)
{
    waitForLists(browser);
    QList<int> ids;
    for (int row = 0; row < browser->tableModel()->rowCount(); ++row) {
        const QModelIndex index = browser->tableModel()->index(row, 0);
        if (index.data(SqlTableModel::TagRole).toBool())
            ids << index.data(SqlTableModel::IdRole).toInt();
    }
    return ids;
}

// The cell of one record under a header.
QString cell(AbstractFormTableWidget *browser, int id, const QString &header)
{
    waitForLists(browser);
    const SqlTableModel *model = browser->tableModel();
    // The header is looked up as a field name. indexOf() returns the first field of that name, or
    // -1 if there is none, so a caller expecting an empty text should first make sure that the
    // column exists.
    const int column = model->fields().indexOf(header);
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(SqlTableModel::IdRole).toInt() == id)
            return model->index(row, column).data().toString();
    }
    // A missing record gives a text such as "<no row 7>" and not an empty string, so it can't pass
    // for an empty cell.
    return "<no row " + QString::number(id) + ">";
}

// Runs the statement on the default connection and returns each row as its values joined by "|",
// for instance "1|1|3". A NULL becomes an empty text, and a statement that fails gives an empty
// list.
QStringList rowsOf(const QString &statement)
{
    QSqlQuery query(statement);
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i).toString();
        rows << values.join("|");
    }
    // Sorting makes the result independent of the order the engine returns. It is a text sort, so
    // "10|x" would come before "2|x", and expected lists have to be written that way.
    rows.sort();
    return rows;
}

} // namespace

class TestEntityBrowsers : public DatabaseTest
{
    Q_OBJECT

private slots:
    void init();

    void headersAndForm_data();
    void headersAndForm();
    void everyListedColumnIsEditedInItsForm_data();
    void everyListedColumnIsEditedInItsForm();
    void listedRecords_data();
    void listedRecords();
    void missingReferencesShowEmptyCells_data();
    void missingReferencesShowEmptyCells();
    void listsComeInIdOrder_data();
    void listsComeInIdOrder();
    void enrolmentOfCentres_data();
    void enrolmentOfCentres();
    void enrolmentOfProtocols_data();
    void enrolmentOfProtocols();
    void editingACentreShowsItsTabs();
    void removingStaffRemovesTheLinkOnly();
    void tagsGoUnderTheBrowsersTable_data();
    void tagsGoUnderTheBrowsersTable();
    void countsStayTrue_data();
    void countsStayTrue();
    void keysReachTheRecords();
    void anEmptyListKeepsItsIdHiddenWhenItsFirstRowComes();
    void aNewRecordStartsAtItsFirstFieldToFill();
};

void TestEntityBrowsers::init()
{
    // Sponsor 30 has no type and 40 a type that is gone; protocol 2 has no
    // sponsor nor type, 3 no centre; centre 3 has no protocol and 4 no
    // establishment. Centre 3 has as many patients as planned, 4 more, 5
    // no target.
    // Staff link 2 names person 1, so a delete by the wrong table shows.
    // User 1 is the one the tags go to.
    QVERIFY_DB(
        database,
        seed({
            "INSERT INTO promoteur_types (id, nom) VALUES (4, 'academique'), (7, 'industriel')",
            "INSERT INTO promoteurs (id, nom, promoteur_type_id) VALUES (10, 'Laboratoires Sorbier', 7), "
            "(20, 'Fondation Arcadie', 4), (30, 'Kerlinn Biotech', NULL)",
            "INSERT INTO phases (id, nom) VALUES (13, 'phase III')",
            "INSERT INTO type_essaies (id, nom) VALUES (21, 'interventionnel')",
            "INSERT INTO protocoles (id, nom, etat, promoteur_id, phase_id, type_essaie_id, duree_total, "
            "nb_patient_cible) VALUES (1, 'ORVELIA', 'ouvert', 20, 13, 21, 96, 30), "
            "(2, 'NEUROPAL', 'ouvert', NULL, 13, NULL, 18, NULL), (3, 'CALYPSO', 'en préparation', 10, 13, 21, 12, 20)",
            "INSERT INTO etablissements (id, nom, adresse) VALUES (5, 'CHU de Valbreuse', '1 place'), "
            "(6, 'Clinique Sainte-Odile', '27 rue')",
            "INSERT INTO centres (id, numero, protocole_id, etablissement_id, nb_patient_prevu) VALUES "
            "(1, 'C-01', 1, 5, 40), (2, 'C-02', 2, 6, 12), (3, 'C-03', NULL, 5, 3), (4, 'C-04', 1, NULL, 1), "
            "(5, 'C-05', 2, 6, NULL)",
            "INSERT INTO statuts_patient (id, nom) VALUES (0, 'Pré-inclus'), (1, 'Inclus'), (2, 'En suivi'), "
            "(3, 'Fin d''étude')",
            "INSERT INTO patients (id, centre_id, numero, status) VALUES (1, 1, 'P-101', 1), (2, 2, 'P-201', 0), "
            "(3, 3, 'P-301', 0), (4, 3, 'P-302', 0), (5, 3, 'P-303', 0), (6, 4, 'P-401', 0), (7, 4, 'P-402', 0), "
            "(8, 5, 'P-501', 0), (9, 1, 'P-102', 0)",
            "INSERT INTO annuaires (id, nom, prenom, ville) VALUES (1, 'Martel', 'Claire', 'Valbreuse'), "
            "(2, 'Roux', 'Paul', 'Nantes'), (3, 'Nguyen', 'Linh', 'Kerlann')",
            "INSERT INTO annuaires_centres (id, centre_id, annuaire_id) VALUES (2, 1, 1), (1, 1, 3), (5, 2, 1)",
            "INSERT INTO utilisateurs (id, pseudo, annuaire_id) VALUES (1, 'cmartel', 1)",
        }));
    // Left over from before references were enforced.
    QVERIFY2(database.execWithoutReferences(
                 {"INSERT INTO promoteurs (id, nom, promoteur_type_id) VALUES (40, 'Quervia', 99)"}),
             qPrintable(database.lastError()));
}

void TestEntityBrowsers::headersAndForm_data()
{
    QTest::addColumn<QString>("browser");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QString>("form");

    QTest::newRow("directory") << "directory" << QStringList{"nom", "prenom", "adresse", "ville", "telephone", "email"}
                               << "AnnuaireForm";
    QTest::newRow("sponsors") << "sponsors"
                              << QStringList{"type", "nom",       "region", "rue",   "code_postal", "ville",
                                             "pays", "telephone", "fax",    "email", "website"}
                              << "PromoteurForm";
    QTest::newRow("protocols") << "protocols"
                               << QStringList{"etat",  "nom",         "titre",          "code",       "Promoteur",
                                              "Phase", "Type",        "numero_eudract", "numero_chu", "thematique",
                                              "lien",  "duree_total", "attendus",       "prevus",     "inclus"}
                               << "ProtocoleForm";
    QTest::newRow("centres") << "centres"
                             << QStringList{"numero", "protocole", "etablissement",  "nb_patient_prevu",
                                            "inclus", "objectif",  "date_ouverture", "date_reelle_fermeture"}
                             << "FullCentreForm";
    QTest::newRow("establishments") << "establishments" << QStringList{"nom", "adresse"} << "EtablissementForm";
    QTest::newRow("patients of a centre") << "patients of a centre" << QStringList{"numero", "status"} << "PatientForm";
    QTest::newRow("staff of a centre") << "staff of a centre" << QStringList{"nom", "prenom"} << "CentreAnnuaireForm";
}

void TestEntityBrowsers::headersAndForm()
{
    QFETCH(QString, browser);
    QFETCH(QStringList, headers);
    QFETCH(QString, form);

    const auto widget = buildBrowser(browser);
    // Waits again to check the result that buildBrowser() ignores; without it a failed load would
    // show up only as a missing row or header.
    QVERIFY(waitForLoad(widget.get()));
    QVERIFY(widget->tableModel()->rowCount() > 0);
    // The hidden first column is the one the browser takes ids from.
    QCOMPARE(widget->tableModel()->fields().fieldName(0), QString("id"));
    QVERIFY(view(widget.get())->isColumnHidden(0));
    QCOMPARE(visibleHeaders(widget.get()), headers);
    QVERIFY(widget->recordForm());
    // className() comes from the object's real class, so a base form or another subclass in its
    // place fails. Both sides are C strings here, which QCOMPARE compares by content and not by
    // address.
    QCOMPARE(widget->recordForm()->metaObject()->className(), qPrintable(form));
}

void TestEntityBrowsers::everyListedColumnIsEditedInItsForm_data()
{
    QTest::addColumn<QString>("browser");
    QTest::addColumn<QString>("table");
    // Listed column → the form's field; computed columns map to nothing.
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("directory") << "directory"
                               << "annuaires" << QStringList{"nom", "prenom", "adresse", "ville", "telephone", "email"}
                               << QStringList{"nom", "prenom", "adresse", "ville", "telephone", "email"};
    QTest::newRow("sponsors") << "sponsors"
                              << "promoteurs"
                              << QStringList{"type", "nom",       "region", "rue",   "code_postal", "ville",
                                             "pays", "telephone", "fax",    "email", "website"}
                              << QStringList{
                                     "promoteur_type_id", "nom", "region", "rue",    "code_postal", "ville", "pays",
                                     "telephone",         "fax", "email",  "website"};
    QTest::newRow("protocols") << "protocols"
                               << "protocoles"
                               << QStringList{"etat",  "nom",         "titre",          "code",       "Promoteur",
                                              "Phase", "Type",        "numero_eudract", "numero_chu", "thematique",
                                              "lien",  "duree_total", "attendus",       "prevus",     "inclus"}
                               << QStringList{"etat",
                                              "nom",
                                              "titre",
                                              "code",
                                              "promoteur_id",
                                              "phase_id",
                                              "type_essaie_id",
                                              "numero_eudract",
                                              "numero_chu",
                                              "thematique",
                                              "lien",
                                              "duree_total",
                                              "nb_patient_cible",
                                              "",
                                              ""};
    QTest::newRow("centres") << "centres"
                             << "centres"
                             << QStringList{"numero", "protocole", "etablissement",  "nb_patient_prevu",
                                            "inclus", "objectif",  "date_ouverture", "date_reelle_fermeture"}
                             << QStringList{"numero", "protocole_id",   "etablissement_id",     "nb_patient_prevu", "",
                                            "",       "date_ouverture", "date_reelle_fermeture"};
    QTest::newRow("establishments") << "establishments"
                                    << "etablissements" << QStringList{"nom", "adresse"}
                                    << QStringList{"nom", "adresse"};
    QTest::newRow("patients of a centre")
        << "patients of a centre"
        << "patients" << QStringList{"numero", "status"} << QStringList{"numero", "status"};
    // The names are the person's, chosen whole.
    QTest::newRow("staff of a centre") << "staff of a centre"
                                       << "annuaires_centres" << QStringList{"nom", "prenom"}
                                       << QStringList{"annuaire_id", "annuaire_id"};
}

void TestEntityBrowsers::everyListedColumnIsEditedInItsForm()
{
    QFETCH(QString, browser);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, fields);

    const auto widget = buildBrowser(browser);
    QVERIFY(waitForLoad(widget.get()));
    QCOMPARE(visibleHeaders(widget.get()), columns);
    AbstractForm *form = widget->recordForm();
    if (auto *full = qobject_cast<FullCentreForm *>(form))
        form = full->informationForm();
    FieldListWidget *list = form->findChild<FieldListWidget *>();
    QVERIFY(list);

    // Each typed value goes through its editor, is stored and is listed.
    const int id = listedIds(widget.get()).constFirst();
    form->load(SqlHelper::recordById(table, id));
    QHash<QString, QVariant> typed;
    for (const QString &field : fields) {
        if (field.isEmpty())
            continue;
        AbstractFieldWidget *editor = list->fieldWidget(field);
        QVERIFY2(editor, qPrintable(field + " has no editor"));
        QVariant value;
        if (dynamic_cast<StringFieldWidget *>(editor) || qobject_cast<ThematiqueFieldWidget *>(editor))
            value = "saisi " + field;
        else if (qobject_cast<IntFieldWidget *>(editor))
            value = 7;
        else if (qobject_cast<DateFieldWidget *>(editor))
            value = QDate(2026, 1, 15);
        else if (qobject_cast<LinkFieldWidget *>(editor))
            value = "https://example.org/etude";
        else if (qobject_cast<MailFieldWidget *>(editor))
            value = "etude@example.org";
        else
            continue; // a choice: its list names the chosen record
        editor->setValue(value);
        typed.insert(field, value);
    }
    QVERIFY(form->save());
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        const QVariant stored =
            TestDatabase::scalar(QString("SELECT %1 FROM %2 WHERE id=%3").arg(it.key(), table).arg(id));
        if (it.value().metaType().id() == QMetaType::QDate)
            QCOMPARE(stored.toString().left(10), it.value().toDate().toString(Qt::ISODate));
        else
            QCOMPARE(stored.toString(), it.value().toString());
    }
}

// The lists include records with empty or dangling references: an inner join on the type would
// lose sponsors 30 and 40. The staff ids are those of the links and not of the people: links 1 and
// 2 belong to centre 1, while link 5 belongs to centre 2. Ids are in ascending order because
// listedIds() sorts them.
void TestEntityBrowsers::listedRecords_data()
{
    QTest::addColumn<QString>("browser");
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("sponsors: also without type or with a lost type") << "sponsors" << QList<int>{10, 20, 30, 40};
    QTest::newRow("protocols: also without sponsor, type or centre") << "protocols" << QList<int>{1, 2, 3};
    QTest::newRow("centres: also without protocol or establishment") << "centres" << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("directory") << "directory" << QList<int>{1, 2, 3};
    QTest::newRow("patients of centre 1") << "patients of a centre" << QList<int>{1, 9};
    QTest::newRow("staff of centre 1") << "staff of a centre" << QList<int>{1, 2};
}

void TestEntityBrowsers::listedRecords()
{
    QFETCH(QString, browser);
    QFETCH(QList<int>, ids);
    const auto widget = buildBrowser(browser);
    QCOMPARE(listedIds(widget.get()), ids);
}

void TestEntityBrowsers::missingReferencesShowEmptyCells_data()
{
    QTest::addColumn<QString>("browser");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("shown");

    QTest::newRow("sponsor: type") << "sponsors" << 10 << "type"
                                   << "industriel";
    QTest::newRow("sponsor: name beside the type's") << "sponsors" << 10 << "nom"
                                                     << "Laboratoires Sorbier";
    QTest::newRow("sponsor without type") << "sponsors" << 30 << "type"
                                          << "";
    QTest::newRow("sponsor without type: its name") << "sponsors" << 30 << "nom"
                                                    << "Kerlinn Biotech";
    QTest::newRow("sponsor with a lost type") << "sponsors" << 40 << "type"
                                              << "";
    QTest::newRow("protocol: sponsor") << "protocols" << 1 << "Promoteur"
                                       << "Fondation Arcadie";
    QTest::newRow("protocol: type") << "protocols" << 1 << "Type"
                                    << "interventionnel";
    QTest::newRow("protocol without sponsor") << "protocols" << 2 << "Promoteur"
                                              << "";
    QTest::newRow("protocol without sponsor: phase") << "protocols" << 2 << "Phase"
                                                     << "phase III";
    QTest::newRow("protocol without type") << "protocols" << 2 << "Type"
                                           << "";
    QTest::newRow("protocol without type: duration") << "protocols" << 2 << "duree_total"
                                                     << "18";
    QTest::newRow("centre: protocol") << "centres" << 1 << "protocole"
                                      << "ORVELIA";
    QTest::newRow("centre: establishment") << "centres" << 1 << "etablissement"
                                           << "CHU de Valbreuse";
    QTest::newRow("centre without protocol") << "centres" << 3 << "protocole"
                                             << "";
    QTest::newRow("centre without protocol: establishment") << "centres" << 3 << "etablissement"
                                                            << "CHU de Valbreuse";
    QTest::newRow("centre without establishment") << "centres" << 4 << "etablissement"
                                                  << "";
    QTest::newRow("centre without establishment: protocol") << "centres" << 4 << "protocole"
                                                            << "ORVELIA";
}

void TestEntityBrowsers::missingReferencesShowEmptyCells()
{
    QFETCH(QString, browser);
    QFETCH(int, id);
    QFETCH(QString, header);
    QFETCH(QString, shown);

    const auto widget = buildBrowser(browser);
    // Counts the fields with this name, each match adding 1. cell() takes the first match, so with
    // two columns of one name it could read the wrong one, and with none an expected empty text
    // would prove nothing.
    int named = 0;
    for (int i = 0; i < widget->tableModel()->fields().count(); ++i)
        named += widget->tableModel()->fields().fieldName(i) == header;
    QCOMPARE(named, 1);
    QCOMPARE(cell(widget.get(), id, header), shown);
}

void TestEntityBrowsers::listsComeInIdOrder_data()
{
    QTest::addColumn<QString>("browser");
    QTest::addColumn<QString>("table");
    QTest::newRow("directory") << "directory"
                               << "annuaires";
    QTest::newRow("sponsors") << "sponsors"
                              << "promoteurs";
    QTest::newRow("protocols") << "protocols"
                               << "protocoles";
    QTest::newRow("centres") << "centres"
                             << "centres";
    QTest::newRow("establishments") << "establishments"
                                    << "etablissements";
    QTest::newRow("patients of a centre") << "patients of a centre"
                                          << "patients";
    QTest::newRow("staff of a centre") << "staff of a centre"
                                       << "annuaires_centres";
}

void TestEntityBrowsers::listsComeInIdOrder()
{
    QFETCH(QString, browser);
    QFETCH(QString, table);
    // PostgreSQL writes an updated row anew, after the others: unordered,
    // its first row would come last.
    const QString first = TestDatabase::scalar("SELECT MIN(id) FROM " + table).toString();
    // Setting the id to itself changes no value but still counts as an update of the row. It has
    // to happen before the browser is built, so that the list is read after the row has moved.
    QVERIFY2(database.exec("UPDATE " + table + " SET id = id WHERE id = " + first), qPrintable(database.lastError()));

    const auto widget = buildBrowser(browser);
    // The ids are read straight from the model because listedIds() would sort them and hide a
    // wrong order.
    QList<int> ids;
    for (int row = 0; row < widget->tableModel()->rowCount(); ++row)
        ids << widget->tableModel()->index(row, 0).data(SqlTableModel::IdRole).toInt();
    QList<int> ordered = ids;
    std::sort(ordered.begin(), ordered.end());
    // An empty list equals its own sorted copy, so without this check a browser that lists nothing
    // would pass.
    QVERIFY(!ids.isEmpty());
    QCOMPARE(ids, ordered);
}

void TestEntityBrowsers::enrolmentOfCentres_data()
{
    QTest::addColumn<int>("centre");
    QTest::addColumn<QString>("included");
    QTest::addColumn<QString>("target");

    QTest::newRow("below its target") << 1 << "2"
                                      << "";
    QTest::newRow("a protocol's other centre, below") << 2 << "1"
                                                      << "";
    QTest::newRow("at its target, without protocol") << 3 << "3"
                                                     << "atteint";
    QTest::newRow("above its target") << 4 << "2"
                                      << "atteint";
    QTest::newRow("without a target") << 5 << "1"
                                      << "";
}

void TestEntityBrowsers::enrolmentOfCentres()
{
    QFETCH(int, centre);
    QFETCH(QString, included);
    QFETCH(QString, target);

    // Built directly, without buildBrowser(): cell() waits for the lists each time it is called.
    CentreTableWidget browser;
    const QString id = QString::number(centre);
    QCOMPARE(cell(&browser, centre, "inclus"), included);
    // Counts the patients apart from the browser's query, so the expected numbers are also held
    // against the fixture itself.
    QCOMPARE(cell(&browser, centre, "inclus").toLongLong(),
             TestDatabase::scalar("SELECT COUNT(*) FROM patients WHERE centre_id=" + id).toLongLong());
    QCOMPARE(cell(&browser, centre, "objectif"), target);
}

void TestEntityBrowsers::enrolmentOfProtocols_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("expected"); // the protocol's own target
    QTest::addColumn<QString>("planned");  // its centres', summed
    QTest::addColumn<QString>("included");

    QTest::newRow("two centres, one without establishment") << 1 << "30"
                                                            << "41"
                                                            << "4";
    QTest::newRow("two centres, one without target") << 2 << ""
                                                     << "12"
                                                     << "2";
    QTest::newRow("no centre") << 3 << "20"
                               << ""
                               << "0";
}

void TestEntityBrowsers::enrolmentOfProtocols()
{
    QFETCH(int, protocol);
    QFETCH(QString, expected);
    QFETCH(QString, planned);
    QFETCH(QString, included);

    ProtocoleTableWidget browser;
    const QString id = QString::number(protocol);
    // The two figures of patients side by side, each under its own name,
    // as the recruitment window shows them.
    QCOMPARE(cell(&browser, protocol, "attendus"), expected);
    // Aggregates come back as other types on each engine: read as numbers.
    QCOMPARE(cell(&browser, protocol, "prevus").toDouble(), planned.toDouble());
    QCOMPARE(cell(&browser, protocol, "prevus").isEmpty(), planned.isEmpty());
    QCOMPARE(cell(&browser, protocol, "prevus").toDouble(),
             TestDatabase::scalar("SELECT SUM(nb_patient_prevu) FROM centres WHERE protocole_id=" + id).toDouble());
    QCOMPARE(cell(&browser, protocol, "inclus"), included);
    QCOMPARE(cell(&browser, protocol, "inclus").toLongLong(),
             TestDatabase::scalar("SELECT COUNT(*) FROM patients pa JOIN centres c ON pa.centre_id = c.id "
                                  "WHERE c.protocole_id="
                                  + id)
                 .toLongLong());
}

// Opens centre 2 from the list and follows the widgets down to the hosted form: current page of
// the stack, dialog, form. Each cast gives null on another type, so each is checked before use.
void TestEntityBrowsers::editingACentreShowsItsTabs()
{
    CentreTableWidget browser;
    selectIds(&browser, {2});
    browser.editRecord();
    auto *dialog = qobject_cast<FormDialog *>(browser.findChild<QStackedWidget *>("stackedWidget")->currentWidget());
    QVERIFY(dialog);
    auto *form = qobject_cast<FullCentreForm *>(dialog->hostedForm());
    QVERIFY(form);
    QCOMPARE(listedIds(form->patientList()), QList<int>{2});
    // Link 5 is the one row that ties a person to centre 2. The id expected is the link's, though
    // the person it names has id 1.
    QCOMPARE(listedIds(form->annuaireList()), QList<int>{5});
}

// Link 2 ties person 1 to centre 1, and a person 2 exists as well. Deleting id 2 from annuaires
// would remove that other person, and following the link would remove person 1; the comparisons
// below catch both.
void TestEntityBrowsers::removingStaffRemovesTheLinkOnly()
{
    CentreAnnuaireTableWidget staff;
    staff.setCentreId(1);
    selectIds(&staff, {2});
    ModalScript script;
    // The answer is prepared before remRecord(), which is what brings up the question. The box is
    // recognised by its text, so a change of wording has to be made here too.
    script.then("the question", messageBoxWithText("Supprimer cet enregistrement ?"),
                [](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click(); });
    staff.remRecord();
    // Checks that the question was really asked; a removal without confirmation would otherwise
    // pass the comparisons that follow.
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(rowsOf("SELECT id, centre_id, annuaire_id FROM annuaires_centres"), QStringList({"1|1|3", "5|2|1"}));
    QCOMPARE(rowsOf("SELECT id, nom FROM annuaires"), QStringList({"1|Martel", "2|Roux", "3|Nguyen"}));
    QCOMPARE(listedIds(&staff), QList<int>{1});
}

// Both rows use id 2, which exists in annuaires_centres and in annuaires, so just the table name
// tells the two tags apart.
void TestEntityBrowsers::tagsGoUnderTheBrowsersTable_data()
{
    QTest::addColumn<QString>("browser");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("tag");

    QTest::newRow("staff of a centre") << "staff of a centre" << 2 << "annuaires_centres|2";
    QTest::newRow("directory") << "directory" << 2 << "annuaires|2";
}

void TestEntityBrowsers::tagsGoUnderTheBrowsersTable()
{
    QFETCH(QString, browser);
    QFETCH(int, id);
    QFETCH(QString, tag);

    const auto widget = buildBrowser(browser);
    selectIds(widget.get(), {id});
    widget->addTag();
    // The list must match as a whole, so a second tag, or one under another table, fails as well.
    QCOMPARE(rowsOf("SELECT table_nom, table_id FROM table_monitors"), QStringList{tag});
    QCOMPARE(taggedIds(widget.get()), QList<int>{id});
}

void TestEntityBrowsers::countsStayTrue_data()
{
    QTest::addColumn<QString>("browser");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("patients of a centre, delete") << "patients of a centre"
                                                  << "delete" << 9 << "2 / 2"
                                                  << "1 / 1";
    QTest::newRow("staff of a centre, delete") << "staff of a centre"
                                               << "delete" << 2 << "2 / 2"
                                               << "1 / 1";
    QTest::newRow("sponsors, delete") << "sponsors"
                                      << "delete" << 30 << "4 / 4"
                                      << "3 / 3";
    QTest::newRow("patients of a centre, tag") << "patients of a centre"
                                               << "tag" << 9 << "2 / 2"
                                               << "2 / 2";
    QTest::newRow("directory, add") << "directory"
                                    << "add" << 0 << "3 / 3"
                                    << "4 / 4";
    QTest::newRow("patients of a centre, add") << "patients of a centre"
                                               << "add" << 0 << "2 / 2"
                                               << "3 / 3";
}

void TestEntityBrowsers::countsStayTrue()
{
    QFETCH(QString, browser);
    QFETCH(QString, action);
    QFETCH(int, id);
    QFETCH(QString, before);
    QFETCH(QString, after);

    const auto widget = buildBrowser(browser);
    auto *count = widget->findChild<QLabel *>("label");
    QVERIFY(count);
    waitForLists(widget.get());
    QVERIFY2(count->text().endsWith(before), qPrintable(count->text()));
    if (action == "delete") {
        selectIds(widget.get(), {id});
        ModalScript script;
        script.then(
            "the question", [](QWidget *w) { return qobject_cast<QMessageBox *>(w); },
            [](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click(); });
        widget->remRecord();
        QVERIFY2(script.done(), qPrintable(script.report()));
    } else if (action == "tag") {
        selectIds(widget.get(), {id});
        widget->addTag();
    } else {
        widget->addRecord();
        AbstractForm *form = widget->openForm();
        QVERIFY(form);
        FieldListWidget *list = form->recordFields();
        list->setFieldValue(list->fieldNames().contains("numero") ? "numero" : "nom", "Nouveau");
        auto *dialog = qobject_cast<FormDialog *>(form->parentWidget());
        QVERIFY(dialog);
        dialog->save();
    }
    waitForLists(widget.get());
    QVERIFY2(count->text().endsWith(after), qPrintable(count->text()));
}

void TestEntityBrowsers::keysReachTheRecords()
{
    const auto widget = buildBrowser("sponsors");
    widget->show();
    QVERIFY(QTest::qWaitForWindowActive(widget.get()));
    widget->focusList();
    QTableView *table = view(widget.get());
    waitForLists(widget.get());
    // The first row is current as soon as the list is there.
    QTRY_COMPARE(table->currentIndex().row(), 0);
    QVERIFY(table->hasFocus());
    const QAbstractItemModel *shown = table->model();
    const auto currentId = [table] { return table->currentIndex().data(SqlTableModel::IdRole).toInt(); };

    // Ctrl+End: the last row, in the same column.
    const int column = table->currentIndex().column();
    QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(table->currentIndex().row(), shown->rowCount() - 1);
    QCOMPARE(table->currentIndex().column(), column);
    QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(table->currentIndex().row(), 0);

    // Down then Enter opens the second record.
    QTest::keyClick(table, Qt::Key_Down);
    const int second = currentId();
    QTest::keyClick(table, Qt::Key_Return);
    AbstractForm *form = widget->openForm();
    QVERIFY(form);
    QCOMPARE(form->recordFields()->record().value("id").toInt(), second);
    widget->dropForm();

    // Enter in the filter opens its only match; Down goes to the rows.
    auto *filterLine = widget->findChild<QLineEdit *>("searchLineEdit");
    widget->focusFilter();
    QTest::keyClicks(filterLine, "Arcadie");
    QTRY_COMPARE(shown->rowCount(), 1);
    QTest::keyClick(filterLine, Qt::Key_Return);
    form = widget->openForm();
    QVERIFY(form);
    QCOMPARE(form->recordFields()->record().value("id").toInt(), 20);
    widget->dropForm();
    filterLine->clear();
    QTRY_VERIFY(shown->rowCount() > 1);
    widget->focusFilter();
    QTest::keyClick(filterLine, Qt::Key_Down);
    QVERIFY(table->hasFocus());
}

void TestEntityBrowsers::anEmptyListKeepsItsIdHiddenWhenItsFirstRowComes()
{
    // As a new centre's tab: no centre, then the centre saved, then a
    // member added through the form.
    CentreAnnuaireTableWidget staff;
    staff.setCentreId(0);
    QVERIFY(waitForLoad(&staff));
    staff.setCentreId(4);
    QVERIFY(waitForLoad(&staff));
    QCOMPARE(staff.tableModel()->rowCount(), 0);
    staff.addRecord();
    FieldListWidget *fields = staff.openForm()->recordFields();
    fields->setFieldValue("annuaire_id", 2);
    qobject_cast<FormDialog *>(staff.openForm()->parentWidget())->save();
    QVERIFY(waitForLoad(&staff));
    QCOMPARE(staff.tableModel()->rowCount(), 1);
    QVERIFY(view(&staff)->isColumnHidden(0));
}

void TestEntityBrowsers::aNewRecordStartsAtItsFirstFieldToFill()
{
    // The centre is given in advance: the number is the first to type.
    const auto widget = buildBrowser("patients of a centre");
    widget->show();
    QVERIFY(QTest::qWaitForWindowActive(widget.get()));
    widget->addRecord();
    AbstractForm *form = widget->openForm();
    QVERIFY(form);
    FieldListWidget *list = form->recordFields();
    QTRY_VERIFY(QApplication::focusWidget());
    QVERIFY2(list->fieldWidget("numero")->isAncestorOf(QApplication::focusWidget()),
             qPrintable(QApplication::focusWidget()->objectName()));
    QTest::keyClicks(QApplication::focusWidget(), "P-001");
    QCOMPARE(list->fieldValue("numero").toString(), QString("P-001"));
}

// Supplies main() with an application object, which widgets need. The .moc include is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestEntityBrowsers)
#include "tst_entitybrowsers.moc"
