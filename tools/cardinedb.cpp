// cardine-db: prepares a database for Cardine, which creates no table itself.

#include "app/startup.h"
#include "store/connectionsetup.h"
#include "store/databasesettings.h"
#include "store/lookupdata.h"
#include "store/schema.h"
#include "tools/databasetool.h"
#include "tools/demodata.h"
#include "tools/teamroles.h"
#include "user/userdirectory.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QSqlDatabase>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <termios.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {

enum ExitCode {
    Success = 0,
    Failed = 1,
    UsageError = 2
};

// One stream for the whole run, made at first use, so that all output goes through a single buffer
// in order. Text stays in that buffer until Qt::endl or a flush.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Messages about failures and the password prompt go here, so that standard output holds results
// only, such as the lines of "user list".
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// One line of standard input, without its line end; false at end of input.
bool readLine(QString *line)
{
    // An empty line counts as read and gives an empty string, and so does a last line without a
    // line end. Only an input with nothing left returns false.
    std::string text;
    if (!std::getline(std::cin, text))
        return false;
    // Input with Windows line ends keeps its "\r" after getline: "abc\r" becomes "abc". Without
    // this a piped password would carry an extra character.
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    *line = QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
    return true;
}

#if defined(Q_OS_UNIX)
// Global because a signal handler receives nothing but the signal number. promptPassword() fills
// it before it installs the handler.
struct termios savedTerminal;

// Echo must come back even when the prompt is interrupted.
void restoreTerminalAndDie(int sig)
{
    // Once the terminal is back, the signal is raised again with its default action, so the
    // process ends by that signal and its parent can tell. Only calls that POSIX allows in a
    // signal handler belong here, so no streams and no allocation.
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// What a person or the system commonly uses to end a program waiting at a prompt: Ctrl-C, kill, a
// closed terminal and Ctrl-\. promptPassword() sets and resets the handler for this same list.
const int interruptions[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
#endif

// Decides in main() whether asking for a password makes sense. On Windows, GetConsoleMode fails
// for a pipe or a file, so its result is the answer. On other systems the answer is no, and the
// password then stays empty unless --password-stdin is given.
bool stdinIsTerminal()
{
#if defined(Q_OS_UNIX)
    return isatty(STDIN_FILENO);
#elif defined(Q_OS_WIN)
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode);
#else
    return false;
#endif
}

// Reads a password from the terminal without echo; where echo cannot be
// turned off, still reads it rather than fail.
bool promptPassword(const QString &prompt, QString *password)
{
    err() << prompt << Qt::flush;
    bool ok = false;
#if defined(Q_OS_UNIX)
    const bool silenced = tcgetattr(STDIN_FILENO, &savedTerminal) == 0;
    if (silenced) {
        for (int sig : interruptions)
            std::signal(sig, restoreTerminalAndDie);
        struct termios quiet = savedTerminal;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ok = readLine(password);
    if (silenced) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
        for (int sig : interruptions)
            std::signal(sig, SIG_DFL);
    }
#elif defined(Q_OS_WIN)
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    const bool silenced = GetConsoleMode(input, &mode) && SetConsoleMode(input, mode & ~DWORD(ENABLE_ECHO_INPUT));
    ok = readLine(password);
    if (silenced) {
        SetConsoleMode(input, mode);
        err() << Qt::endl;
    }
#else
    ok = readLine(password);
#endif
    return ok;
}

QString helpEpilog()
{
    return QStringLiteral("\n"
                          "Commands:\n"
                          "  init   Create Cardine's tables, indexes and references in the database,\n"
                          "         with a standard set in the choice lists: sponsor types, phases\n"
                          "         (Phase I to Phase IV, Non applicable), trial types, themes (CNU\n"
                          "         sections) and patient statuses; networks stay empty. The lists are\n"
                          "         edited in the program's \"listes\" screen. Refuses, and changes\n"
                          "         nothing, when the database holds any of the tables already (for a\n"
                          "         database of an earlier version, see upgrade).\n"
                          "  demo   As init, then fill every table with invented demo data (networks,\n"
                          "         sponsors, protocols, centres, patients, staff, user 1, tags and\n"
                          "         field states).\n"
                          "         For both, on failure nothing is left behind: SQLite and PostgreSQL\n"
                          "         roll everything back (a new SQLite file is removed again); on\n"
                          "         MySQL/MariaDB, which commits each table as it is made, the tables\n"
                          "         made are dropped again, over a new connection if the failure was a\n"
                          "         lost one. Should even that fail, the tables left and the statements\n"
                          "         that drop them are printed.\n"
                          "  check  List the tables and columns the database lacks, and say when it\n"
                          "         needs upgrade; exit status 0 when nothing is missing and the\n"
                          "         schema version is current. Never changes the database.\n"
                          "  upgrade\n"
                          "         Bring a database made by an earlier version up to date: add what\n"
                          "         it lacks (tables, columns, indexes, references between tables;\n"
                          "         on MySQL/MariaDB, long text columns) and record the version.\n"
                          "         Deletes no row: a reference that rows point past (to a row that\n"
                          "         no longer exists) is not added, those rows are listed and the\n"
                          "         version is not recorded; fix them and run upgrade again. A choice\n"
                          "         list with no entry, which no row refers to, gets init's standard\n"
                          "         set when upgrade makes its table or brings the database from an\n"
                          "         earlier version; a list with any entry is left as it is. A list\n"
                          "         made for numbers rows held before it existed (the patients'\n"
                          "         statuses) gets one entry per number, \"statut N\", to rename in\n"
                          "         \"listes\". The team's roles (--team-role) that exist get their\n"
                          "         rights on every table it makes. Running it on an up-to-date\n"
                          "         database changes nothing.\n"
                          "  user list\n"
                          "         List the program's users (utilisateurs): id, name, directory entry.\n"
                          "  user add NAME\n"
                          "         Add a user with that name (the login name the person types),\n"
                          "         recorded in the audit trail under the database account. A name\n"
                          "         taken already, whatever its case, is left as it is. A first login\n"
                          "         on a server adds its own user where the account may.\n"
                          "  team create [--readers]\n"
                          "         On a server, make the team's role (--team-role, cardine_team by\n"
                          "         default) and give it exactly what Cardine needs: read and write the\n"
                          "         data, read and add to the audit trail, read the schema version; no\n"
                          "         sequence, DDL or trail-changing right, and any wider grant taken\n"
                          "         back. --readers also makes cardine_team_readers, which reads\n"
                          "         everything and writes nothing (monitors, a sponsor's viewers).\n"
                          "         Running it again sets the grants back to these.\n"
                          "  team add ACCOUNT [--reader]\n"
                          "         Make an existing database account a member of the team's role (or\n"
                          "         of the readers' with --reader), and of that one only; on\n"
                          "         MariaDB, ACCOUNT is user or user@host (any host when none) and the\n"
                          "         role becomes its default.\n"
                          "  team remove ACCOUNT\n"
                          "         Take the account out of both roles.\n"
                          "         check also reports, for each role that exists, the rights it lacks\n"
                          "         and those it has beyond its need.\n"
                          "  setting NAME [VALUE]\n"
                          "         Show, or set, one of the database's settings, which every client\n"
                          "         reads. lock_group: the server role whose members may lock and\n"
                          "         unlock records (cardine_monitors by default; make the role and\n"
                          "         grant it to the monitors' accounts on the server). On SQLite the\n"
                          "         file's user may always lock.\n"
                          "  remember\n"
                          "         Store the driver, host and database as Cardine's server settings\n"
                          "         for this user, unless a driver is stored already. A --port is kept\n"
                          "         with the host (host:port, [address]:port for IPv6); an SQLite path\n"
                          "         is stored absolute, as is a --ca-file, with the --tls choice. Opens\n"
                          "         nothing; the password is never stored.\n"
                          "\n"
                          "Password:\n"
                          "  Never given on the command line. With --password-stdin the first line\n"
                          "  of standard input is the password. Otherwise, for a server driver run\n"
                          "  from a terminal, it is asked for without echo; with no terminal, or for\n"
                          "  QSQLITE, the password is empty.\n"
                          "\n"
                          "Exit status:\n"
                          "  0  done; for check, nothing is missing and no upgrade is needed\n"
                          "  1  the database refused or failed; for check, something is missing or\n"
                          "     an upgrade is needed; for upgrade, something was left undone\n"
                          "  2  wrong usage: unknown command, option or driver\n"
                          "\n"
                          "Examples:\n"
                          "  cardine-db demo --database ~/cardine-demo.sqlite\n"
                          "  cardine-db check --database ~/cardine-demo.sqlite\n"
                          "  cardine-db upgrade --database ~/cardine-demo.sqlite\n"
                          "  cardine-db init --driver QPSQL --host db.example.org --database cardine \\\n"
                          "      --user cardine_admin\n"
                          "  printf '%s\\n' \"$PASSWORD\" | cardine-db init --driver QMYSQL --host 127.0.0.1 \\\n"
                          "      --port 3306 --database cardine --user cardine_admin --password-stdin\n");
}

// "list" prints one user a line; "add <name>" adds one unless the name
// (whatever its case) is taken, and records it in the audit trail under the
// database account.
int userCommand(const QSqlDatabase &db, const QStringList &arguments, const QString &account)
{
    // The arguments are what follows "user" on the command line. main() has already made sure that
    // they are either "list" alone or "add" with one name, so first() is never called on an empty
    // list.
    UserDirectory users(db);
    if (arguments.first() == "list") {
        QList<UserDirectory::User> all;
        if (!users.list(&all)) {
            err() << "cardine-db: cannot list the users: " << users.lastError() << Qt::endl;
            return Failed;
        }
        for (const UserDirectory::User &user : std::as_const(all)) {
            out() << user.id << "\t" << user.pseudo;
            // The directory entry is a third, optional column: a user with entry 7 ends in a tab
            // and "(annuaires 7)", one without ends after the name.
            if (!user.annuaireId.isNull())
                out() << "\t(annuaires " << user.annuaireId.toString() << ")";
            out() << Qt::endl;
        }
        if (all.isEmpty())
            out() << "No user yet; the first login on a server adds its own." << Qt::endl;
        return Success;
    }
    // Blanks around a quoted name are dropped, so " anna " is added as "anna". A name of blanks
    // only reaches add() as an empty string.
    const QString name = arguments.value(1).trimmed();
    int id = 0;
    bool added = false;
    // Without --user, as is usual for an SQLite file, the audit trail names the tool itself as the
    // author.
    const QString actor = account.isEmpty() ? QStringLiteral("cardine-db") : account;
    if (!users.add(name, actor, &id, &added)) {
        err() << "cardine-db: cannot add the user " << name << ": " << users.lastError() << Qt::endl;
        return Failed;
    }
    // The id is printed in both cases, so after a name that was taken it is the id of the existing
    // user. That case is a success too, and a script can repeat the command.
    if (added)
        out() << "Added user " << id << " \"" << name << "\"." << Qt::endl;
    else
        out() << "User " << id << " goes by that name already (names match whatever their case); "
              << "nothing was changed." << Qt::endl;
    return Success;
}

// Counts the rows of DemoData itself, not those in the database, so it describes what a successful
// demo was meant to insert.
QString demoSummary()
{
    QMap<QString, int> counts;
    int total = 0;
    for (const DemoData::Row &row : DemoData::rows()) {
        // A table seen for the first time starts at 0, because operator[] inserts a default value.
        ++counts[row.table];
        ++total;
    }
    QStringList parts;
    // Follows the schema's table order rather than the map's alphabetical one, and a table without
    // demo rows is listed with 0.
    for (const QString &table : Schema::tableNames())
        parts << QString("%1 %2").arg(counts.value(table)).arg(table);
    return QString("%1 rows: %2").arg(total).arg(parts.join(", "));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cardine-db"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CARDINE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prepares a database for Cardine: creates its tables, optionally "
                                                    "with demo data, checks an existing database or upgrades it."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption driverOption(
        "driver",
        QString("Qt SQL driver: QSQLITE (default), QPSQL, QMYSQL. Available here: %1.")
            .arg(QSqlDatabase::drivers().join(", ")),
        "name", "QSQLITE");
    const QCommandLineOption hostOption("host", "Server host name or address.", "host");
    const QCommandLineOption portOption("port", "Server port; the driver's default when absent.", "port");
    const QCommandLineOption databaseOption("database", "Database name; for QSQLITE the path of the database file.",
                                            "name");
    const QCommandLineOption userOption("user", "User name of the database account.", "user");
    const QCommandLineOption passwordStdinOption("password-stdin",
                                                 "Read the password from the first line of standard input.");
    const QCommandLineOption tlsOption("tls",
                                       "Encryption of a server connection: off, required, or verified "
                                       "(the server's certificate checked against --ca-file, and its name); "
                                       "verified when --ca-file is given.",
                                       "mode");
    const QCommandLineOption caFileOption("ca-file",
                                          "The certificate authority (PEM) a verified server's "
                                          "certificate is checked against.",
                                          "file");
    const QCommandLineOption teamRoleOption("team-role", "The team's role for team, check and upgrade (cardine_team).",
                                            "role", TeamRoles::defaultTeam);
    const QCommandLineOption readersOption("readers", "team create: the readers' role too.");
    const QCommandLineOption readerOption("reader", "team add: into the readers' role.");
    parser.addOptions({driverOption, hostOption, portOption, databaseOption, userOption, passwordStdinOption, tlsOption,
                       caFileOption, teamRoleOption, readersOption, readerOption});
    parser.addPositionalArgument("command",
                                 "init, demo, check, upgrade, user, team, setting or remember (see Commands below).",
                                 "init|demo|check|upgrade|user|team|setting|remember");

    const auto usage = [&](const QString &message) {
        err() << "cardine-db: " << message << "\n"
              << "Try 'cardine-db --help' for more information." << Qt::endl;
        return UsageError;
    };

    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
    if (parser.isSet(helpOption)) {
        QString help = parser.helpText();
        help.replace("Usage: " + QCoreApplication::arguments().constFirst(), "Usage: cardine-db");
        out() << help << helpEpilog() << Qt::flush;
        return Success;
    }
    if (parser.isSet(versionOption)) {
        out() << "cardine-db " << QCoreApplication::applicationVersion() << Qt::endl;
        return Success;
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usage(QStringLiteral("no command given"));
    const QString command = positional.first();
    static const QStringList commands = {"init", "demo", "check", "upgrade", "remember", "user", "team", "setting"};
    if (!commands.contains(command))
        return usage(QString("unknown command \"%1\"").arg(command));
    if (command == "user") {
        const QString action = positional.value(1);
        if (!((action == "list" && positional.size() == 2) || (action == "add" && positional.size() == 3)))
            return usage(QStringLiteral("user takes \"list\" or \"add <name>\", got: ") + positional.mid(1).join(' '));
    } else if (command == "team") {
        const QString action = positional.value(1);
        if (!((action == "create" && positional.size() == 2)
              || ((action == "add" || action == "remove") && positional.size() == 3)))
            return usage(QStringLiteral("team takes \"create\", \"add <account>\" or \"remove <account>\", got: ")
                         + positional.mid(1).join(' '));
    } else if (command == "setting") {
        if (positional.size() < 2 || positional.size() > 3 || !DatabaseSettings::names().contains(positional.value(1)))
            return usage(QString("setting takes a name (%1) and an optional value, got: %2")
                             .arg(DatabaseSettings::names().join(", "), positional.mid(1).join(' ')));
    } else if (positional.size() != 1) {
        return usage(QStringLiteral("one command only, got: ") + positional.join(' '));
    }

    DatabaseTool::Settings settings;
    settings.driver = parser.value(driverOption);
    settings.host = parser.value(hostOption);
    settings.database = parser.value(databaseOption);
    settings.user = parser.value(userOption);
    settings.tls = parser.value(tlsOption);
    settings.caFile = parser.value(caFileOption);
    if (!settings.tls.isEmpty() && !QStringList{"off", "required", "verified"}.contains(settings.tls))
        return usage(QString("--tls takes off, required or verified, not %1").arg(settings.tls));
    if (parser.isSet(portOption)) {
        bool ok = false;
        settings.port = parser.value(portOption).toInt(&ok);
        if (!ok || settings.port <= 0 || settings.port > 65535)
            return usage(QString("not a port number: %1").arg(parser.value(portOption)));
    }
    if (!QSqlDatabase::isDriverAvailable(settings.driver))
        return usage(QString("unknown driver \"%1\"; the drivers available here are: %2")
                         .arg(settings.driver, QSqlDatabase::drivers().join(", ")));
    if (settings.database.isEmpty())
        return usage(QStringLiteral("--database is required (for QSQLITE, the file path)"));

    const bool sqlite = Schema::engineForDriver(settings.driver) == "sqlite";
    if (command == "remember") {
        // The program starts from anywhere: a relative path would point
        // elsewhere then.
        const QString database = sqlite ? QFileInfo(settings.database).absoluteFilePath() : settings.database;
        // The settings hold no port of their own; the login reads it back
        // from the host.
        QString host = settings.host;
        if (!sqlite && settings.port > 0) {
            if (host.isEmpty())
                host = QStringLiteral("localhost");
            if (host.contains(':') && !host.startsWith('['))
                host = "[" + host + "]";
            host += ":" + QString::number(settings.port);
        }
        setApplicationIdentity();
        QSettings store;
        const QString stored = store.value("server/driver").toString();
        if (!stored.isEmpty()) {
            out() << "A server is set up already (driver " << stored << "); left as it is." << Qt::endl;
            return Success;
        }
        store.setValue("server/driver", settings.driver);
        store.setValue("server/host", host);
        store.setValue("server/databaseName", database);
        if (!settings.caFile.isEmpty())
            store.setValue("server/caFile", QFileInfo(settings.caFile).absoluteFilePath());
        if (!settings.tls.isEmpty() || !settings.caFile.isEmpty())
            store.setValue("server/tls",
                           ConnectionSetup::tlsName(ConnectionSetup::tlsFromName(settings.tls, settings.caFile)));
        store.sync();
        if (store.status() != QSettings::NoError) {
            err() << "cardine-db: cannot write " << store.fileName() << Qt::endl;
            return Failed;
        }
        out() << "Cardine will open " << database;
        if (!host.isEmpty())
            out() << " on " << host;
        out() << " with " << settings.driver << "." << Qt::endl;
        return Success;
    }

    if (parser.isSet(passwordStdinOption)) {
        if (!readLine(&settings.password)) {
            err() << "cardine-db: --password-stdin given, but standard input holds no line" << Qt::endl;
            return Failed;
        }
    } else if (!sqlite && stdinIsTerminal()) {
        const QString account = settings.user.isEmpty() ? QStringLiteral("the database") : settings.user;
        if (!promptPassword(QString("Password for %1: ").arg(account), &settings.password)) {
            err() << "cardine-db: no password read" << Qt::endl;
            return Failed;
        }
    }

    const bool newFile = sqlite && !QFileInfo::exists(settings.database);
    DatabaseTool tool;
    // Only init and demo make a new SQLite file.
    const auto access = command == "check" || (command == "user" && positional.value(1) == "list")
            || (command == "setting" && (positional.size() == 2 || newFile)) || (command == "user" && newFile)
        ? DatabaseTool::Access::ReadOnly
        : DatabaseTool::Access::ReadWrite;
    if (!tool.open(settings, access)) {
        err() << "cardine-db: " << tool.lastError() << Qt::endl;
        return Failed;
    }

    if (command == "team") {
        TeamRoles roles(tool.database(), parser.value(teamRoleOption));
        QStringList done;
        const QString action = positional.value(1);
        const bool ok = action == "create" ? roles.create(parser.isSet(readersOption), &done)
            : action == "add"              ? roles.add(positional.value(2), parser.isSet(readerOption), &done)
                                           : roles.remove(positional.value(2), &done);
        for (const QString &line : std::as_const(done))
            out() << line << Qt::endl;
        if (!ok) {
            err() << "cardine-db: team " << action << " failed: " << roles.lastError() << Qt::endl;
            return Failed;
        }
        return Success;
    }

    if (command == "check") {
        const QStringList missing = tool.missing();
        const int version = Schema::version(tool.database());
        TeamRoles roles(tool.database(), parser.value(teamRoleOption));
        QStringList wrongRights;
        if (!roles.check(&wrongRights))
            wrongRights << "the roles' rights cannot be read: " + roles.lastError();
        for (const QString &line : std::as_const(wrongRights))
            out() << "Rights: " << line << Qt::endl;
        for (const QString &line : tool.settingNotes())
            out() << "Settings: " << line << Qt::endl;
        if (missing.isEmpty() && version == Schema::currentVersion && wrongRights.isEmpty()) {
            out() << "All " << Schema::tables().size() << " tables and their columns are present; schema version "
                  << version << "." << Qt::endl;
            return Success;
        }
        if (!missing.isEmpty()) {
            out() << "Missing from " << settings.database << ":" << Qt::endl;
            for (const QString &name : missing)
                out() << "  " << name << Qt::endl;
        }
        if (version < 0) {
            out() << "The schema version cannot be read from " << Schema::versionTable << "." << Qt::endl;
        } else if (version > Schema::currentVersion) {
            out() << "The database has schema version " << version << ", newer than this "
                  << "cardine-db's " << Schema::currentVersion << "." << Qt::endl;
        } else if (version < Schema::currentVersion) {
            out() << "The database needs cardine-db upgrade (schema version " << version << ", current "
                  << Schema::currentVersion << ")." << Qt::endl;
        }
        return Failed;
    }

    if (command == "user")
        return userCommand(tool.database(), positional.mid(1), settings.user);

    if (command == "setting") {
        QSqlError error;
        const QString name = positional.value(1);
        if (positional.size() == 3) {
            if (!DatabaseSettings::set(tool.database(), name, positional.value(2), &error)) {
                err() << "cardine-db: cannot set " << name << ": " << error.text() << Qt::endl;
                return Failed;
            }
            out() << "Set " << name << " to " << positional.value(2) << "." << Qt::endl;
            return Success;
        }
        QString value;
        if (!DatabaseSettings::value(tool.database(), name, &value, &error)) {
            err() << "cardine-db: cannot read " << name << ": " << error.text() << Qt::endl;
            return Failed;
        }
        out() << name << " = " << value << Qt::endl;
        return Success;
    }

    if (command == "upgrade") {
        DatabaseTool::UpgradeReport report;
        const bool ok = tool.upgrade(&report);
        for (const QString &line : report.done)
            out() << line << Qt::endl;
        if (!report.leftUndone.isEmpty()) {
            err() << "cardine-db: upgrade left references out; no row was changed:" << Qt::endl;
            for (const QString &line : report.leftUndone)
                err() << "  " << line << Qt::endl;
            err() << "Point these rows at existing ones (or empty the column) and run "
                     "cardine-db upgrade again; until then the schema version stays "
                  << Schema::version(tool.database()) << "." << Qt::endl;
        }
        if (!tool.lastError().isEmpty())
            err() << "cardine-db: upgrade failed: " << tool.lastError() << Qt::endl;
        if (!ok)
            return Failed;
        // Without them the team's accounts could not read the new tables.
        TeamRoles roles(tool.database(), parser.value(teamRoleOption));
        QStringList granted;
        QStringList regrant = report.created;
        for (const QString &table : std::as_const(report.regranted)) {
            if (!regrant.contains(table))
                regrant << table;
        }
        const bool grantedAll = roles.grantMadeTables(regrant, &granted);
        for (const QString &line : std::as_const(granted))
            out() << line << Qt::endl;
        if (!grantedAll) {
            err() << "cardine-db: upgrade made " << regrant.join(", ")
                  << " but could not give the team's roles their rights on them: " << roles.lastError() << Qt::endl
                  << "Run cardine-db team create (with --readers if the readers' role exists) as an account that "
                     "may grant them."
                  << Qt::endl;
            return Failed;
        }
        report.done << granted;
        if (report.done.isEmpty())
            out() << settings.database << " is already up to date (schema version " << Schema::currentVersion << ")."
                  << Qt::endl;
        else
            out() << settings.database << " is up to date (schema version " << Schema::currentVersion << ")."
                  << Qt::endl;
        return Success;
    }

    const bool ok = command == "demo" ? tool.demo() : tool.init();
    if (!ok) {
        err() << "cardine-db: " << command << " failed: " << tool.lastError() << Qt::endl;
        // The rollback left the file this run made empty: no database at all.
        if (newFile) {
            tool.close();
            QFile::remove(settings.database);
        }
        return Failed;
    }
    out() << "Created the " << Schema::tables().size() << " tables in " << settings.database << "." << Qt::endl;
    if (command == "demo")
        out() << "Demo data: " << demoSummary() << "." << Qt::endl;
    else
        out() << "Filled the choice lists with " << LookupData::rows().size() << " standard entries." << Qt::endl;
    return Success;
}
