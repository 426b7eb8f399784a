#include "benchdata.h"

#include "store/connectionsetup.h"

#include "store/schema.h"
#include "store/serverhosts.h"
#include "store/sqlsession.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <random>

namespace benchdata {

const char listQuery[] = "SELECT p.id,p.etat,p.nom,p.titre,p.code,pr.nom as \"Promoteur\",ph.nom as \"Phase\", "
                         "t.nom as \"Type\", p.numero_eudract, p.numero_chu, p.thematique, p.lien,p.duree_total "
                         "FROM protocoles p LEFT JOIN promoteurs pr ON p.promoteur_id =pr.id "
                         "LEFT JOIN phases ph ON p.phase_id =ph.id LEFT JOIN type_essaies t ON p.type_essaie_id =t.id";
const char tableName[] = "protocoles";

namespace {

const char adminConnection[] = "cardine-bench-admin";

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// As the program opens a connection to it.
ConnectionSetup setupOf(const Server &server, const QString &driver, const QString &database)
{
    ConnectionSetup setup;
    setup.driver = driver;
    setup.database = database;
    // SQLite needs only the file named in database, so the server fields keep their defaults
    // there.
    if (Schema::engineForDriver(driver) != "sqlite") {
        setup.hosts = server.host;
        setup.port = server.port;
        setup.user = server.user;
        setup.password = server.password;
    }
    return setup;
}

QSqlDatabase openAdmin(const Server &server, QString *error)
{
    // One per driver: a run may use both servers.
    const QString name = QString(adminConnection) + '-' + server.driver;
    // An admin connection that is registered but closed falls through and is opened again under
    // the same name.
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase admin = QSqlDatabase::database(name, false);
        if (admin.isOpen())
            return admin;
    }
    // A cluster's node that takes writes now: through all of them.
    QString why;
    // PostgreSQL requires a database to connect to, and the one being created or dropped cannot
    // serve, hence its maintenance database. MySQL accepts a connection with no database chosen.
    if (!setupOf(server.throughAllFrom(0), server.driver, server.driver == "QPSQL" ? "postgres" : "").open(name, &why)
        && error)
        *error = why;
    // The handle is returned whether or not opening succeeded, so callers must test isOpen(). The
    // false argument keeps Qt from trying to open it a second time.
    return QSqlDatabase::database(name, false);
}

// Makes an SQL string literal by doubling each single quote: l'abstention becomes 'l''abstention'.
// The copy is needed because replace() changes the string in place.
QString quoted(const QString &value)
{
    return '\'' + QString(value).replace('\'', "''") + '\'';
}

QString quotedOrNull(bool present, const QString &value)
{
    return present ? quoted(value) : QStringLiteral("NULL");
}

QString tuple(const QStringList &values)
{
    return '(' + values.join(',') + ')';
}

QString numberOrNull(bool present, int value)
{
    return present ? QString::number(value) : QStringLiteral("NULL");
}

// Multi-row INSERTs: one round trip and one parse per few hundred rows.
class BatchInsert
{
public:
    BatchInsert(QSqlDatabase db, const QString &head, int rowsPerStatement = 500)
        : m_db(db), m_head(head), m_perStatement(rowsPerStatement)
    { }

    // Returns true while rows are merely buffered. A rejected row therefore shows up only at the
    // add() that fills the statement, the 500th by default, or at the closing flush().
    bool add(const QString &tuple)
    {
        m_text += m_count == 0 ? m_head + " VALUES " : QStringLiteral(",");
        m_text += tuple;
        return ++m_count < m_perStatement || flush();
    }

    bool flush()
    {
        if (m_count == 0)
            return true;
        QSqlQuery query(m_db);
        const bool ok = query.exec(m_text);
        if (!ok)
            m_error = m_head + ": " + query.lastError().text();
        // The buffer is emptied even after a failure, so a later flush() can return true with
        // nothing to send. The error text stays, which is why callers also look at error().
        m_text.clear();
        m_count = 0;
        return ok;
    }

    QString error() const { return m_error; }

private:
    QSqlDatabase m_db;
    QString m_head;
    int m_perStatement;
    QString m_text;
    int m_count = 0;
    QString m_error;
};

class Generator
{
public:
    explicit Generator(unsigned seed) : m_rng(seed) { }

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename List> const auto &pick(const List &list) { return list.at(between(0, int(list.size()) - 1)); }

private:
    std::mt19937 m_rng;
};

const QStringList syllables = {"CAR", "DIO", "ONCO", "NEU", "RO",  "PED", "IA", "HEP",  "ATO", "PUL",
                               "MO",  "GAS", "TRO",  "DER", "MA",  "REN", "AL", "IMMU", "NO",  "VAS",
                               "CU",  "LAR", "OS",   "TEO", "SEP", "SIS", "LY", "MPHO", "GLI", "OME"};
const QStringList designs = {"randomisée en double aveugle", "randomisée en ouvert", "multicentrique non randomisée",
                             "prospective de cohorte",       "pilote monocentrique", "en groupes parallèles contrôlée"};
const QStringList treatments = {"un anticorps monoclonal anti-IL-6",       "une chimiothérapie néoadjuvante",
                                "la stimulation cérébrale profonde",       "un inhibiteur de tyrosine kinase",
                                "une réhabilitation respiratoire précoce", "la vitamine D à haute dose",
                                "une anticoagulation prolongée",           "un programme d'éducation thérapeutique",
                                "l'immunothérapie sous-cutanée",           "une radiothérapie hypofractionnée"};
const QStringList comparators = {"placebo", "le traitement standard", "l'abstention thérapeutique",
                                 "la stratégie habituelle", "une dose réduite"};
const QStringList conditions = {"une insuffisance cardiaque à fraction d'éjection préservée",
                                "un adénocarcinome pancréatique localement avancé",
                                "une maladie de Parkinson idiopathique",
                                "une sclérose en plaques récurrente",
                                "une bronchopneumopathie chronique obstructive",
                                "un diabète de type 2",
                                "une polyarthrite rhumatoïde",
                                "un lymphome diffus à grandes cellules B",
                                "un sepsis sévère",
                                "une fracture de l'extrémité supérieure du fémur",
                                "une épilepsie pharmacorésistante",
                                "une hépatite auto-immune"};
const QStringList populations = {"adultes",          "enfants de 2 à 17 ans", "patients de plus de 75 ans",
                                 "femmes enceintes", "patients ambulatoires", "patients hospitalisés en réanimation"};
const QStringList states = {"En préparation",       "Soumis", "Ouvert",   "Ouvert", "Ouvert",
                            "Fermé aux inclusions", "Clos",   "Suspendu", "Archivé"};
const QStringList themes = {"Cardiologie",    "Oncologie",    "Neurologie",  "Pneumologie",  "Pédiatrie",
                            "Hépatologie",    "Rhumatologie", "Hématologie", "Réanimation",  "Orthopédie",
                            "Endocrinologie", "Dermatologie", "Gériatrie",   "Infectiologie"};
const QStringList comments = {"Amendement n°2 en cours d'instruction.",
                              "Recrutement plus lent que prévu ; ouverture de centres supplémentaires.",
                              "Suivi à long terme prévu dans une étude d'extension.",
                              "Convention financière signée, mise en place le mois prochain."};
const QStringList sponsorStems = {"Alcyon", "Meridia",  "Boréal", "Vexin",   "Sorelle", "Kestrel",
                                  "Orphéa", "Calanque", "Ardent", "Pléiade", "Tamaris", "Helvane"};
const QStringList sponsorKinds = {"Laboratoires",       "Institut",           "Fondation",
                                  "Groupe coopérateur", "Centre hospitalier", "Biotech"};
const QStringList cities = {"Nantes",   "Lyon",     "Lille",       "Rennes", "Bordeaux", "Strasbourg",
                            "Toulouse", "Grenoble", "Montpellier", "Dijon",  "Genève",   "Liège"};
const QStringList phases = {"Phase I",   "Phase I/II", "Phase II",      "Phase II/III",
                            "Phase III", "Phase IV",   "Non applicable"};
const QStringList trialTypes = {"Interventionnel médicament", "Interventionnel dispositif médical", "Observationnel",
                                "Soins courants", "Recherche non interventionnelle"};
// The columns whose states a protocol form stores: thirteen per record.
const QStringList stateFields = {"nom",         "code",         "titre",    "numero_eudract", "numero_chu",
                                 "etat",        "promoteur_id", "phase_id", "type_essaie_id", "duree_inclusion",
                                 "duree_suivi", "thematique",   "lien"};
const QStringList centreFields = {"numero",
                                  "etat",
                                  "protocole_id",
                                  "etablissement_id",
                                  "reseau_id",
                                  "date_signature",
                                  "date_selection",
                                  "date_ouverture",
                                  "commentaire",
                                  "nb_patient_prevu",
                                  "date_reelle_fermeture"};

// Sponsors receive ids 1 to this number and protocols draw their sponsor from the same range, so
// both sides must keep using this constant.
const int sponsorCount = 60;

bool exec(QSqlDatabase db, const QString &statement, QString *error)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    *error = statement.left(80) + ": " + query.lastError().text();
    return false;
}

bool fillLookups(QSqlDatabase db, Generator &gen, QString *error)
{
    BatchInsert types(db, "INSERT INTO promoteur_types (id, nom)");
    const QStringList typeNames = {"Industriel", "Institutionnel", "Académique", "Associatif"};
    for (int i = 0; i < typeNames.size(); ++i)
        types.add(QString("(%1,%2)").arg(i + 1).arg(quoted(typeNames.at(i))));
    BatchInsert sponsors(db,
                         "INSERT INTO promoteurs (id, nom, promoteur_type_id, ville, pays, "
                         "telephone, email, website)");
    for (int i = 1; i <= sponsorCount; ++i) {
        const QString stem = sponsorStems.at(i % sponsorStems.size());
        QString name = gen.pick(sponsorKinds) + ' ' + stem;
        if (i > sponsorStems.size())
            name += QString(" %1").arg(i);
        const QString slug =
            stem.toLower().normalized(QString::NormalizationForm_D).remove(QRegularExpression("[^a-z]"));
        QStringList values;
        values << QString::number(i) << quoted(name);
        values << QString::number(gen.between(1, int(typeNames.size())));
        values << quoted(gen.pick(cities));
        values << quoted(gen.chance(85) ? "France" : "Suisse");
        const int a = gen.between(10, 99);
        const int b = gen.between(10, 99);
        values << quoted(QString("+33 2 40 %1 %2").arg(a).arg(b))
               << quoted(QString("essais@%1%2.example").arg(slug).arg(i))
               << quoted(QString("https://www.%1%2.example").arg(slug).arg(i));
        sponsors.add(tuple(values));
    }
    BatchInsert phaseRows(db, "INSERT INTO phases (id, nom)");
    for (int i = 0; i < phases.size(); ++i)
        phaseRows.add(QString("(%1,%2)").arg(i + 1).arg(quoted(phases.at(i))));
    BatchInsert typeRows(db, "INSERT INTO type_essaies (id, nom)");
    for (int i = 0; i < trialTypes.size(); ++i)
        typeRows.add(QString("(%1,%2)").arg(i + 1).arg(quoted(trialTypes.at(i))));
    BatchInsert users(db, "INSERT INTO utilisateurs (id, pseudo)");
    users.add("(1,'amartin')");
    users.add("(2,'lbernard')");
    for (BatchInsert *batch : {&types, &sponsors, &phaseRows, &typeRows, &users}) {
        if (!batch->flush() || !batch->error().isEmpty()) {
            *error = batch->error();
            return false;
        }
    }
    return true;
}

QString protocolTuple(Generator &gen, int id)
{
    // One call per statement: the generator's sequence must not depend on
    // the order in which a compiler evaluates arguments.
    const int year = gen.between(2008, 2025);
    QString acronym;
    for (int i = gen.between(2, 3); i > 0; --i)
        acronym += gen.pick(syllables);
    const QString code = QString("PRT-%1").arg(id, 6, 10, QChar('0'));
    QString titre = "Étude " + gen.pick(designs);
    titre += " évaluant " + gen.pick(treatments);
    titre += " versus " + gen.pick(comparators);
    titre += " chez des " + gen.pick(populations);
    titre += " atteints d'" + gen.pick(conditions).mid(3);
    const int serial = gen.between(0, 999999);
    const int check = gen.between(10, 99);
    const QString eudract = QString("%1-%2-%3").arg(year).arg(serial, 6, 10, QChar('0')).arg(check);
    const bool drugTrial = gen.chance(80);
    const QString chu = QString("CHU-%1-%2").arg(year % 100, 2, 10, QChar('0')).arg(id % 10000, 4, 10, QChar('0'));

    QStringList values;
    values << QString::number(id) << quoted(QString("%1-%2").arg(acronym).arg(id % 97 + 1)) << quoted(code)
           << quoted(titre) << quotedOrNull(drugTrial, eudract) << quoted(chu);
    values << quoted(gen.pick(states));
    const bool hasSponsor = gen.chance(95);
    values << numberOrNull(hasSponsor, gen.between(1, sponsorCount));
    const bool hasPhase = gen.chance(90);
    values << numberOrNull(hasPhase, gen.between(1, int(phases.size())));
    const bool hasType = gen.chance(97);
    values << numberOrNull(hasType, gen.between(1, int(trialTypes.size())));
    const bool hasComment = gen.chance(15);
    values << quotedOrNull(hasComment, gen.pick(comments));
    const int inclusion = gen.between(6, 48);
    const int followUp = gen.between(0, 60);
    values << QString::number(inclusion) << QString::number(followUp) << QString::number(inclusion + followUp);
    values << quoted(gen.pick(themes));
    const bool hasLink = gen.chance(70);
    values << quotedOrNull(hasLink, "https://essais.example.org/protocoles/" + code);
    return tuple(values);
}

// Weighted choice of a stored state: rolls 1 to 60 give 1, 61 to 90 give 0 and 91 to 100 give -1.
int fieldState(Generator &gen)
{
    const int roll = gen.between(1, 100);
    return roll <= 60 ? 1 : roll <= 90 ? 0 : -1;
}

} // namespace

// Reads the variables under a prefix chosen by the driver and returns false when no host is set,
// which tells the caller that this server is not configured. An unset port reads as 0.
bool serverFromEnvironment(Server *server, const QString &driver)
{
    const QByteArray prefix = driver == "QPSQL" ? "CARDINE_BENCH_" : "CARDINE_BENCH_MYSQL_";
    // Appends to a copy so that the prefix stays intact for the next name. The temporary result
    // lives until the end of the full expression, long enough for constData().
    const auto name = [&](const char *suffix) { return QByteArray(prefix).append(suffix); };
    server->driver = driver;
    server->host = env(name("HOST").constData());
    server->port = qEnvironmentVariableIntValue(name("PORT").constData());
    server->user = env(name("USER").constData());
    server->password = env(name("PASSWORD").constData());
    server->nodes.clear();
    const ServerHosts hosts(server->host);
    // Several hosts mean a cluster. With a single host, nodes stays empty and the host text is
    // kept as given.
    if (hosts.hosts().size() > 1) {
        // A host without a port of its own takes the common one.
        for (const ServerHosts::Host &host : hosts.hosts())
            server->nodes.append({host.name, host.port > 0 ? host.port : server->port});
        *server = server->onNode(0);
    }
    return !server->host.isEmpty();
}

// Spreads callers over the nodes by wrapping the index: with three nodes, 4 selects node 1. The
// index must not be negative. Without nodes the copy is returned unchanged.
Server Server::onNode(int i) const
{
    Server node = *this;
    if (!nodes.isEmpty()) {
        const auto &chosen = nodes.at(i % nodes.size());
        node.host = chosen.first;
        node.port = chosen.second;
    }
    return node;
}

// Lists all nodes in one host string, rotated to start at node i: with three nodes and i = 1 the
// order is 1, 2, 0. Different starting points let connections try different nodes first.
Server Server::throughAllFrom(int i) const
{
    Server all = *this;
    if (nodes.isEmpty())
        return all;
    QStringList hosts;
    for (int k = 0; k < nodes.size(); ++k) {
        const auto &node = nodes.at((i + k) % nodes.size());
        hosts << QString("%1:%2").arg(node.first).arg(node.second);
    }
    all.host = hosts.join(", ");
    // Each host in the list carries its own port, so the common one no longer applies.
    all.port = -1;
    return all;
}

QString engineLabel(const QString &driver)
{
    if (driver == "QSQLITE")
        return "SQLite";
    if (driver == "QPSQL")
        return "PostgreSQL";
    if (driver == "QMYSQL")
        return "MariaDB";
    return driver;
}

bool createServerDatabase(const Server &server, const QString &name, QString *error)
{
    QSqlDatabase admin = openAdmin(server, error);
    if (!admin.isOpen())
        return false;
    QSqlQuery query(admin);
    const QString options = server.driver == "QPSQL" ? " ENCODING 'UTF8' TEMPLATE template0" : " CHARACTER SET utf8mb4";
    if (!query.exec("CREATE DATABASE " + name + options)) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

// Best effort: a failed connection or statement is not reported. PostgreSQL refuses to drop a
// database that still has sessions, so connections to it must be closed first.
void dropServerDatabase(const Server &server, const QString &name)
{
    QString error;
    QSqlDatabase admin = openAdmin(server, &error);
    if (admin.isOpen())
        QSqlQuery(admin).exec("DROP DATABASE IF EXISTS " + name);
}

// Replaces whatever the default connection was. The old one is closed first, so after a failure no
// earlier target remains open.
bool openDefault(const Target &target, const Server &server, QString *error)
{
    closeDefault();
    const ConnectionSetup setup = setupOf(server, target.driver, target.database);
    if (!setup.open(QString(), error))
        return false;
    // Published only once the connection has opened, so a failed attempt does not replace the
    // session's setup.
    ConnectionSetup::setSession(setup);
    return true;
}

void closeDefault()
{
    const QString name = QLatin1String(QSqlDatabase::defaultConnection);
    if (!QSqlDatabase::contains(name))
        return;
    {
        // This handle has to go out of scope before removeDatabase(), otherwise Qt warns that the
        // connection is still in use. Hence the inner block.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Counts distinct protocols tagged by user 1, not monitor rows. For 1000 rows the answer is 100,
// although fill() writes 110 such tags, because every hundredth protocol is tagged twice. It must
// change along with the tagging rules there.
int expectedTaggedRows(int rows)
{
    return rows / 10;
}

bool fill(QSqlDatabase db, int rows, QString *error)
{
    if (!Schema::create(db, error))
        return false;
    Generator gen(20240611u + unsigned(rows));
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    bool ok = fillLookups(db, gen, error);

    BatchInsert protocols(db,
                          "INSERT INTO protocoles (id, nom, code, titre, numero_eudract, numero_chu, "
                          "etat, promoteur_id, phase_id, type_essaie_id, commentaire, "
                          "duree_inclusion, duree_suivi, duree_total, thematique, lien)");
    BatchInsert monitors(db, "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id)");
    BatchInsert fieldRows(db, "INSERT INTO fields (table_name, field_name, field_id, state)", 1000);
    int monitorId = 0;
    auto tag = [&](const char *table, int id, int user) {
        return monitors.add(QString("(%1,'%2','%3',%4)").arg(++monitorId).arg(table).arg(id).arg(user));
    };
    for (int id = 1; ok && id <= rows; ++id) {
        ok = protocols.add(protocolTuple(gen, id));
        // User 1 tags every tenth protocol, some twice; user 2 tags others.
        if (ok && id % 10 == 0)
            ok = tag(tableName, id, 1);
        if (ok && id % 100 == 0)
            ok = tag(tableName, id, 1);
        if (ok && id % 7 == 0)
            ok = tag(tableName, id, 2);
        for (int f = 0; ok && f < stateFields.size(); ++f)
            ok = fieldRows.add(
                QString("('protocoles','%1','%2',%3)").arg(stateFields.at(f)).arg(id).arg(fieldState(gen)));
    }
    // Another table's rows under the same ids: a load must not count them.
    for (int id = 1; ok && id <= rows / 10; ++id) {
        if (id % 3 == 1)
            ok = tag("centres", id, 1);
        for (int f = 0; ok && f < centreFields.size(); ++f)
            ok =
                fieldRows.add(QString("('centres','%1','%2',%3)").arg(centreFields.at(f)).arg(id).arg(fieldState(gen)));
    }
    for (BatchInsert *batch : {&protocols, &monitors, &fieldRows}) {
        if (ok)
            ok = batch->flush();
        if (error->isEmpty())
            *error = batch->error();
    }
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    // Autovacuum would get there eventually; do it now so that every run
    // sees the same plans (index-only scans need the visibility map).
    if (db.driverName() == "QMYSQL")
        return exec(db, "ANALYZE TABLE " + Schema::tableNames().join(','), error);
    return exec(db, db.driverName() == "QPSQL" ? "VACUUM ANALYZE" : "ANALYZE", error);
}

} // namespace benchdata
