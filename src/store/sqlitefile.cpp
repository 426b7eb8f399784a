#include "sqlitefile.h"

#include "sqlsession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace {

std::atomic<int> checks{0};
std::atomic<bool> damaged{false};

// access() asks the system itself: a read-only disk refuses even root.
bool writable(const QString &path, int *why)
{
    if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
        return true;
    *why = errno;
    return false;
}

} // namespace

bool SqliteFile::readNow(QSqlDatabase db, QSqlError *error, int waitAfterMs)
{
    // With a limit of 0 the busy handler gives up on its first try, so a locked file fails at once
    // instead of being waited for.
    SqlSession::setBusyWait(db, 0);
    bool ok = false;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        ok = query.exec("SELECT COUNT(*) FROM sqlite_master") && query.next();
        if (!ok)
            *error = query.lastError();
    }
    SqlSession::setBusyWait(db, waitAfterMs);
    return ok;
}

QString SqliteFile::whyReadOnly(const QSqlDatabase &db)
{
    const QFileInfo file(db.databaseName());
    if (db.connectOptions().contains("QSQLITE_OPEN_READONLY"))
        return QCoreApplication::translate("SqliteFile", "Le fichier est ouvert en lecture seule.");
    int why = 0;
    if (file.exists() && !writable(file.absoluteFilePath(), &why))
        return why == EROFS ? QCoreApplication::translate("SqliteFile", "Le disque du fichier est en lecture seule.")
                            : QCoreApplication::translate("SqliteFile", "Le fichier est protégé en écriture.");
    // The rollback journal is made beside the file at each write.
    if (!writable(file.absolutePath(), &why))
        return why == EROFS ? QCoreApplication::translate("SqliteFile", "Le disque du fichier est en lecture seule.")
                            : QCoreApplication::translate("SqliteFile",
                                                          "Le dossier du fichier est protégé en "
                                                          "écriture : aucun enregistrement n'y est "
                                                          "possible.");
    return QString();
}

bool SqliteFile::check(const QString &path, QStringList *problems, QSqlError *error, int limit)
{
    problems->clear();
    const QString name = QString("cardine-check-%1").arg(++checks);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        // A writer's commit is short: waited for, unlike a lock kept.
        db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000");
        if (!db.open()) {
            *error = db.lastError();
        } else {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            ok = query.exec(QString("PRAGMA quick_check(%1)").arg(std::max(1, limit)));
            if (!ok)
                *error = query.lastError();
            while (ok && query.next()) {
                const QString line = query.value(0).toString();
                if (line != "ok")
                    problems->append(line);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!problems->isEmpty())
        noteDamage();
    return ok;
}

void SqliteFile::noteDamage()
{
    damaged = true;
}

bool SqliteFile::damageSeen()
{
    return damaged;
}

bool SqliteFile::readsBack(const QString &path, const QString &table, int id, QSqlError *error)
{
    const QString name = QString("cardine-readback-%1").arg(++checks);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000");
        if (!db.open()) {
            *error = db.lastError();
        } else {
            const QString quoted = db.driver()->escapeIdentifier(table, QSqlDriver::TableName);
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // Every page of the table and of its states is walked: damage on
            // any of them stops the read with SQLite's own code.
            bool found = false;
            ok = query.exec(QString("SELECT id FROM %1").arg(quoted));
            while (ok && query.next())
                found = found || query.value(0).toLongLong() == id;
            if (ok && query.lastError().isValid())
                ok = false;
            if (ok) {
                query.prepare("SELECT COUNT(*) FROM fields WHERE table_name = ? AND field_id = ?");
                query.addBindValue(table);
                query.addBindValue(id);
                ok = query.exec() && query.next();
            }
            if (!ok) {
                *error = query.lastError();
            } else if (!found) {
                ok = false;
                *error = QSqlError(QCoreApplication::translate("SqliteFile",
                                                               "L'enregistrement écrit ne se relit pas "
                                                               "dans le fichier."),
                                   QString(), QSqlError::StatementError, "11");
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
