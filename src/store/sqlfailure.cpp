#include "sqlfailure.h"

#include "schema.h"
#include "serverrefusal.h"
#include "sqlitefile.h"
#include "sqlsession.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QThread>

namespace {

using Cause = SqlFailure::Cause;

// SQLite's result codes: the primary code is the low byte of the extended
// one (787, SQLITE_CONSTRAINT_FOREIGNKEY, is 19 | 3 << 8).
Cause sqliteCause(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        return error.databaseText().contains("database is locked", Qt::CaseInsensitive) ? SqlFailure::Busy
                                                                                        : SqlFailure::Other;
    switch (code & 0xff) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return SqlFailure::Busy;
    case 19: // SQLITE_CONSTRAINT
        if (code == 787)
            return SqlFailure::Referenced;
        // A trigger's RAISE says what it refused in its own words.
        if (code == 1811)
            return SqlFailure::Other;
        return SqlFailure::Duplicate;
    case 18: // SQLITE_TOOBIG
        return SqlFailure::TooLarge;
    case 8: // SQLITE_READONLY
        return SqlFailure::ReadOnly;
    case 13: // SQLITE_FULL
        return SqlFailure::DiskFull;
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        SqliteFile::noteDamage();
        return SqlFailure::Corrupt;
    case 10: // SQLITE_IOERR
    case 14: // SQLITE_CANTOPEN
    case 15: // SQLITE_PROTOCOL
        return SqlFailure::IoError;
    case 3:  // SQLITE_PERM
    case 23: // SQLITE_AUTH
        return SqlFailure::Denied;
    default:
        return SqlFailure::Other;
    }
}

bool lostByText(const QSqlError &error)
{
    // libpq's words, in clear and through TLS (a socket shut under it, as
    // a silent server's is, reads as an end of file).
    const QString text = error.text().toLower();
    return text.contains("server closed the connection") || text.contains("no connection to the server")
        || text.contains("terminating connection") || text.contains("connection is closed")
        || text.contains("ssl syscall error") || text.contains("ssl connection has been closed unexpectedly")
        || text.contains("could not receive data from server") || text.contains("could not send data to server")
        || text.contains("connection to server was lost");
}

Cause postgresqlCause(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    if (error.type() == QSqlError::ConnectionError || code.startsWith("08") || code == "57P01" || code == "57P02"
        || code == "57P03" || lostByText(error))
        return SqlFailure::ConnectionLost;
    static const QHash<QString, Cause> causes = {
        {"40001", SqlFailure::RolledBack}, {"40P01", SqlFailure::RolledBack}, {"55P03", SqlFailure::Busy},
        {"22001", SqlFailure::TooLarge},   {"22003", SqlFailure::TooLarge},   {"54000", SqlFailure::TooLarge},
        {"23503", SqlFailure::Referenced}, {"23505", SqlFailure::Duplicate},  {"23502", SqlFailure::Duplicate},
        {"23514", SqlFailure::Duplicate},  {"23P01", SqlFailure::Duplicate},  {"25006", SqlFailure::ReadOnly},
        {"53100", SqlFailure::DiskFull},   {"XX001", SqlFailure::Corrupt},    {"XX002", SqlFailure::Corrupt},
        {"58030", SqlFailure::IoError},    {"42501", SqlFailure::Denied},
    };
    return causes.value(code, SqlFailure::Other);
}

Cause mysqlCause(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    // 1047: a Galera node that left the primary component, as good as gone:
    // the next node of the list takes the session.
    static const QSet<QString> lost = {"2006", "2013", "2055", "2002", "2003", "1927", "1053", "1047"};
    // A commit refused because the node lost the primary component (1180,
    // "Not connected to Primary Component") is the same.
    if (error.type() == QSqlError::ConnectionError || lost.contains(code) || lostByText(error)
        || error.databaseText().contains("WSREP has not yet prepared node")
        || error.databaseText().contains("Primary Component"))
        return SqlFailure::ConnectionLost;
    static const QHash<QString, Cause> causes = {
        // Galera reports a certification conflict as a deadlock.
        {"1213", SqlFailure::RolledBack},
        {"1205", SqlFailure::RolledBack},
        {"1406", SqlFailure::TooLarge},
        {"1264", SqlFailure::TooLarge},
        // A statement, or a result, past the server's max_allowed_packet.
        {"1153", SqlFailure::TooLarge},
        {"1301", SqlFailure::TooLarge},
        {"1451", SqlFailure::Referenced},
        {"1452", SqlFailure::Referenced},
        {"1216", SqlFailure::Referenced},
        {"1217", SqlFailure::Referenced},
        {"1062", SqlFailure::Duplicate},
        {"1048", SqlFailure::Duplicate},
        {"3819", SqlFailure::Duplicate},
        {"1364", SqlFailure::Duplicate},
        {"1290", SqlFailure::ReadOnly},
        {"1836", SqlFailure::ReadOnly},
        {"1792", SqlFailure::ReadOnly},
        {"1114", SqlFailure::DiskFull},
        {"1021", SqlFailure::DiskFull},
        {"1194", SqlFailure::Corrupt},
        {"1195", SqlFailure::Corrupt},
        {"1142", SqlFailure::Denied},
        {"1143", SqlFailure::Denied},
        {"1044", SqlFailure::Denied},
        {"1227", SqlFailure::Denied},
    };
    return causes.value(code, SqlFailure::Other);
}

} // namespace

SqlFailure::Cause SqlFailure::cause(const QSqlError &error, const QString &engine)
{
    if (error.type() == QSqlError::NoError)
        return Other;
    if (ServerRefusal(error).isRefusal())
        return Guarded;
    if (engine == "sqlite")
        return sqliteCause(error);
    if (engine == "mysql")
        return mysqlCause(error);
    // PostgreSQL, and a connection of no known engine, as the servers read.
    const Cause cause = postgresqlCause(error);
    return cause == Other && engine.isEmpty() ? mysqlCause(error) : cause;
}

SqlFailure::Cause SqlFailure::cause(const QSqlError &error, const QSqlDatabase &db)
{
    return cause(error, Schema::engineForDriver(db.driverName()));
}

SqlFailure::Cause SqlFailure::cause(const QSqlError &error)
{
    // Off the application's thread the engine is empty, so the error goes through both servers'
    // tables.
    return cause(error, defaultEngine());
}

QString SqlFailure::defaultEngine()
{
    // Only its owner thread may look at the default connection.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return QString();
    // The false keeps database() from opening a closed connection: the driver's name is known
    // without it, and asking about a failure must not start a connection attempt.
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    return Schema::engineForDriver(db.driverName());
}

QString SqlFailure::sentence(Cause cause, const QString &engine)
{
    const bool file = engine == "sqlite";
    switch (cause) {
    case Busy:
        if (file)
            return QCoreApplication::translate(
                "SqlFailure", "Le fichier est en cours d'écriture par un autre programme : réessayez dans un instant.");
        return QCoreApplication::translate("SqlFailure", "Un autre utilisateur enregistre en même temps : réessayez.");
    case RolledBack:
        return QCoreApplication::translate("SqlFailure", "Un autre utilisateur enregistre en même temps : réessayez.");
    case TooLarge:
        return QCoreApplication::translate("SqlFailure", "Une valeur est trop grande pour son champ dans la base.");
    case Referenced:
        return QCoreApplication::translate("SqlFailure",
                                           "Un lien vers un autre enregistrement est refusé : cet "
                                           "enregistrement n'existe plus, ou d'autres y sont encore liés.");
    case Duplicate:
        return QCoreApplication::translate(
            "SqlFailure", "La base refuse une valeur : elle existe déjà, ou une règle de la table l'interdit.");
    case ReadOnly:
        if (file)
            return QCoreApplication::translate(
                "SqlFailure",
                "Le fichier de la base est en lecture seule (fichier, dossier ou disque protégé en "
                "écriture) : rien n'a été enregistré.");
        return QCoreApplication::translate("SqlFailure",
                                           "Le serveur n'accepte que des lectures : rien n'a été enregistré.");
    case DiskFull:
        if (file)
            return QCoreApplication::translate(
                "SqlFailure", "Le disque du fichier de la base est plein : libérez de la place, puis réessayez.");
        return QCoreApplication::translate("SqlFailure",
                                           "Le disque du serveur est plein : prévenez son administrateur.");
    case Corrupt:
        if (file)
            return QCoreApplication::translate(
                "SqlFailure",
                "Le fichier de la base est endommagé : ne l'utilisez plus et restaurez sa dernière "
                "sauvegarde.");
        return QCoreApplication::translate("SqlFailure",
                                           "Le serveur signale des données endommagées : prévenez son administrateur.");
    case IoError:
        if (file)
            return QCoreApplication::translate(
                "SqlFailure",
                "Le fichier de la base n'a pas pu être lu ou écrit (disque ou partage réseau "
                "indisponible).");
        return QCoreApplication::translate(
            "SqlFailure", "Le serveur n'a pas pu lire ou écrire ses fichiers : prévenez son administrateur.");
    case Denied:
        return QCoreApplication::translate("SqlFailure", "Ce compte n'a pas le droit de faire cette modification.");
    case ConnectionLost:
        return QCoreApplication::translate("SqlFailure", "La connexion au serveur est perdue.");
    case Guarded:
        return QCoreApplication::translate("SqlFailure",
                                           "La base refuse cette modification : la fiche est verrouillée "
                                           "ou protégée.");
    case Other:
        break;
    }
    return QString();
}

QString SqlFailure::sentence(const QSqlError &error)
{
    const ServerRefusal refusal(error);
    if (refusal.isRefusal())
        return refusal.sentence();
    const QString engine = defaultEngine();
    const Cause found = cause(error, engine);
    if (found == TooLarge && engine == "mysql" && error.text().contains("max_allowed_packet"))
        return packetSentence(error);
    return sentence(found, engine);
}

QString SqlFailure::packetSentence(const QSqlError &error)
{
    // The limit as the session read it, else as the refusal gives it.
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    qint64 limit = SqlSession::packetLimit(db.driver());
    static const QRegularExpression given("max_allowed_packet of (\\d+) bytes");
    const QRegularExpressionMatch match = given.match(error.text());
    if (match.hasMatch())
        limit = match.captured(1).toLongLong();
    if (limit <= 0)
        return QCoreApplication::translate("SqlFailure",
                                           "Une valeur est trop grande pour ce que le serveur reçoit "
                                           "en une fois (max_allowed_packet).");
    const double megabytes = double(limit) / (1024 * 1024);
    const QString size = QCoreApplication::translate("SqlFailure", "%1 Mo")
                             .arg(QLocale().toString(megabytes, 'f', limit % (1024 * 1024) == 0 ? 0 : 1));
    return QCoreApplication::translate("SqlFailure",
                                       "Une valeur est trop grande pour le serveur, qui ne reçoit pas "
                                       "plus de %1 en une fois (max_allowed_packet) : rien n'en a été "
                                       "enregistré.")
        .arg(size);
}

QSqlError SqlFailure::orLost(const QSqlError &error, const QSqlDatabase &db)
{
    if (error.type() != QSqlError::NoError || !db.isValid() || db.isOpen()
        || Schema::engineForDriver(db.driverName()) == "sqlite")
        return error;
    return QSqlError(QStringLiteral("the connection is closed"), QString(), QSqlError::ConnectionError);
}

bool SqlFailure::isAwaitingWriter(const QSqlError &error)
{
    // libpq's words for a host list without a primary, PostgreSQL's for a
    // server on its way up; the node check's and Galera's own.
    static const QStringList signs = {"session is read-only",
                                      "hot standby",
                                      "is starting up",
                                      "not yet accepting connections",
                                      "read_only",
                                      "wsrep_ready",
                                      "WSREP has not yet prepared node",
                                      "Primary Component"};
    const QString text = error.text();
    for (const QString &sign : signs) {
        if (text.contains(sign))
            return true;
    }
    return false;
}
