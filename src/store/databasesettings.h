#ifndef DATABASESETTINGS_H
#define DATABASESETTINGS_H

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

// The settings a database holds for every client of it (cardine_settings),
// read by the program and set by an administrator through cardine-db.
class DatabaseSettings
{
public:
    static constexpr const char *tableName = "cardine_settings";

    // The server group (a role) whose members may lock and unlock records.
    static constexpr const char *lockGroup = "lock_group";
    static constexpr const char *defaultLockGroup = "cardine_monitors";

    // Every setting the program reads, and the value a new database starts with.
    static QStringList names();
    static QString defaultValue(const QString &name);

    // Empty when the setting is not stored.
    static bool value(const QSqlDatabase &db, const QString &name, QString *value, QSqlError *error);
    static bool set(QSqlDatabase db, const QString &name, const QString &value, QSqlError *error);
    // Stores each setting's default where none is, for a new database and
    // an upgrade; *stored names those it stored.
    static bool storeDefaults(QSqlDatabase db, QStringList *stored, QSqlError *error);
};

#endif // DATABASESETTINGS_H
