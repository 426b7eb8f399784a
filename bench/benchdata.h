#ifndef BENCHDATA_H
#define BENCHDATA_H

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// Databases for the benchmark: where they live, how to open them and how to
// fill them with generated protocols, tags and field states.
namespace benchdata {

// The protocol browser's list query.
extern const char listQuery[];
extern const char tableName[];

// A database server: PostgreSQL from CARDINE_BENCH_HOST, _PORT, _USER and
// _PASSWORD; MariaDB (QMYSQL) from CARDINE_BENCH_MYSQL_HOST and so on.
// A HOST holding several servers ("127.0.0.1:3306, 127.0.0.1:3307", as the
// settings page takes them) names the nodes of a cluster: host and port are
// then the first node's.
struct Server {
    QString driver = QStringLiteral("QPSQL");
    QString host;
    int port = 0;
    QString user;
    QString password;
    QList<QPair<QString, int>> nodes; // several for a cluster, else empty

    // The same server reached through node i of a cluster (modulo its size).
    Server onNode(int i) const;
    // Every node of a cluster as one host list, node i first, as a client
    // whose login lists them all has it; the server itself when not a cluster.
    Server throughAllFrom(int i) const;
};
bool serverFromEnvironment(Server *server, const QString &driver = QStringLiteral("QPSQL"));

// A database: a file for QSQLITE, a database name on the server otherwise.
struct Target {
    QString driver;
    QString database;
};

QString engineLabel(const QString &driver);

// Through an admin connection of the server's driver.
bool createServerDatabase(const Server &server, const QString &name, QString *error);
void dropServerDatabase(const Server &server, const QString &name);

// Opens the target as Qt's default connection, which the model uses,
// replacing whatever default connection was open: as the program opens its
// own (ConnectionSetup), the session's settings included.
bool openDefault(const Target &target, const Server &server, QString *error);
void closeDefault();

// Schema plus `rows` protocols and everything that hangs on them, in one
// transaction; then statistics so that the planner sees the real sizes.
bool fill(QSqlDatabase db, int rows, QString *error);

// What fill() tags for user 1, to cross-check the loaded model.
int expectedTaggedRows(int rows);

} // namespace benchdata

#endif // BENCHDATA_H
