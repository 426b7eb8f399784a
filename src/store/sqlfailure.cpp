#include "sqlfailure.h"

#include <QCoreApplication>
#include <QStringList>

SqlFailure::Cause SqlFailure::cause(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    const QString text = error.text().toLower();
    if (error.type() == QSqlError::ConnectionError
        || code == "2006" || code == "2013" || code == "2055" // MySQL: gone away, lost
        || code.startsWith("08") || code == "57P01"           // PostgreSQL: connection, shutdown
        || text.contains("server closed the connection") || text.contains("no connection to the server")
        || text.contains("terminating connection") || text.contains("connection is closed"))
        return ConnectionLost;
    // Galera reports a certification conflict as a deadlock (1213).
    if (code == "40001" || code == "40P01"  // PostgreSQL: serialization failure, deadlock
        || code == "1213" || code == "1205") // MySQL: deadlock, lock wait timeout
        return RolledBack;
    if (code == "5" || code == "6"  // SQLite busy, locked
        || code == "55P03"          // PostgreSQL: lock not available
        || text.contains("database is locked"))
        return Busy;
    if (code == "22001" || code == "22003"   // PostgreSQL: too long, out of range
        || code == "1406" || code == "1264"  // MySQL: data too long, out of range
        || code == "18" || text.contains("too big") || text.contains("too long"))
        return TooLarge;
    if (code == "23503" || code == "1451" || code == "1452" || code == "787"
        || text.contains("foreign key constraint failed"))
        return Referenced;
    return Other;
}

QString SqlFailure::sentence(Cause cause)
{
    switch (cause) {
    case Busy:
    case RolledBack:
        return QCoreApplication::translate("SqlFailure", "Un autre utilisateur enregistre en même temps : réessayez.");
    case TooLarge:
        return QCoreApplication::translate("SqlFailure", "Une valeur est trop grande pour son champ dans la base.");
    case Referenced:
        return QCoreApplication::translate("SqlFailure", "Un lien vers un autre enregistrement est refusé : cet "
                                 "enregistrement n'existe plus, ou d'autres y sont encore liés.");
    case ConnectionLost:
        return QCoreApplication::translate("SqlFailure", "La connexion au serveur est perdue.");
    case Other:
        break;
    }
    return QString();
}
