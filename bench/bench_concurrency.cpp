// Several clients saving protocols at once through the program's own save
// path: each client is a process of its own (this executable with --child)
// with its own connection and a ProtocoleForm, as on a team's desktops.
// insert: every client saves new protocols; update: every client saves one
// shared protocol again and again, each writing a column of its own. On a
// SQLite file and on the servers named by CARDINE_BENCH_HOST (PostgreSQL)
// and CARDINE_BENCH_MYSQL_HOST (MariaDB), each with _PORT, _USER and
// _PASSWORD; a HOST listing several servers ("127.0.0.1:3306, 127.0.0.1:3307")
// is a cluster, whose nodes the clients are spread over. Options:
// --clients=1,2,4,8 --saves=500 --modes=insert,update
// --engines=sqlite,postgresql,mariadb --timeout=600 (seconds per run);
// --fault=kill|freeze with --fault-pids=PID,... or --fault-pid-file=FILE,
// --fault-at=5 (seconds into each run), --fault-seconds=20 (a freeze's
// length) make a fault for real on the servers' processes. A cluster's
// clients each list every node, their own first, and follow a node that
// goes as the program's login does.
// Prints a row per engine, mode and client count: refused saves, what the
// database holds against what the clients saved (duplicated, misplaced,
// lost), saves per second and the longest save.
// Exits 0 whatever the counts; 1 when a run could not be made.

#include "benchdata.h"

#include "fields/abstractfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "forms/protocoleform.h"
#include "store/schema.h"
#include "store/sqlhelper.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QMap>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace {

const char table[] = "protocoles";
const int sharedId = 1;
// The protocol form's fields; a field's place here numbers its states
// (fewer than fieldSlots of them).
const QStringList formFields = {
    "nom",          "code",       "titre",          "numero_eudract",   "numero_chu",          "etat",
    "promoteur_id", "phase_id",   "type_essaie_id", "commentaire",      "duree_inclusion",     "duree_suivi",
    "duree_total",  "thematique", "lien",           "nb_patient_cible", "date_debut_inclusion"};
const int fieldSlots = 32;
// One per client in the update mode: the form's text columns, then its
// numbers, which hold the same (client, save) as an integer.
const QStringList ownedColumns = {"nom",  "code",        "titre",           "numero_eudract", "numero_chu",
                                  "etat", "commentaire", "duree_inclusion", "duree_suivi",    "duree_total"};
// Decides how an owned column is written and checked: a column listed here holds numberValue, any
// other holds textValue. fillUpdate, createShared and checkUpdate must agree on it, which is why
// they share this one list.
const QStringList numberColumns = {"duree_inclusion", "duree_suivi", "duree_total"};
// numberValue gives a save number five decimal digits, so save 100000 of client 1 would read as
// save 0 of client 2. runParent clamps --saves to this limit.
const int maxSaves = 99999; // what the encodings below hold apart

// The text form of a (client, save) pair: client 3, save 17 gives "c3-17". checkInsert parses it
// back with a regular expression, so a change of format must be made in both places.
QString textValue(int client, int k)
{
    return QString("c%1-%2").arg(client).arg(k);
}

// The same pair as one integer: client 3, save 17 gives 300017. Clients count from 1 and saves
// from 1, so the smallest result is 100001 and can't be confused with the 0 that createShared
// writes.
int numberValue(int client, int k)
{
    return client * 100000 + k;
}

int stateValue(int client, int k, const QString &field)
{
    return numberValue(client, k) * fieldSlots + int(formFields.indexOf(field));
}

QString decodeState(int state)
{
    if (state >= 0 && state < fieldSlots) // as the parent left it, or as a user sets it
        return QString::number(state);
    const int number = state / fieldSlots;
    return QString("c%1-%2/%3").arg(number / 100000).arg(number % 100000).arg(state % fieldSlots);
}

// The results go to stdout and are flushed line by line, so they show at once even when the output
// is piped into a file or another program.
void printLine(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Progress and errors go to stderr, which keeps the result table on stdout free of them. In a
// client the parent collects this stream and quotes its end when the client fails.
void note(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

// --- The client ---------------------------------------------------------------

QString lastDebug;
// What the program said during the save under way, with the time since it
// began: the story of a refused save, printed with the run's details.
QStringList saveTrace;
QElapsedTimer saveClock;
// What qInstallMessageHandler returned in runChild. Messages other than debug ones are passed on
// to it, so warnings still reach the client's stderr and, through it, the parent's failure text.
QtMessageHandler defaultHandler = nullptr;

// The program explains a refused statement through its debug categories
// only, and says a lot more on every save: keep the latest line as the
// reason and the save's lines as its story, print none.
void childMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg) {
        lastDebug = message;
        if (saveTrace.size() < 40)
            saveTrace << QString("%1 ms %2").arg(saveClock.isValid() ? saveClock.elapsed() : 0).arg(message.left(300));
    } else {
        defaultHandler(type, context, message);
    }
}

// What main reads from the arguments that runClients puts together. The two must use the same
// option names.
struct ChildOptions {
    QString driver;
    QString database;
    QString mode;
    // Counts from 1. It picks the client's column (client - 1 in ownedColumns), its first node on
    // a cluster, and the client part of the values it writes, so two clients of one run must not
    // share it.
    int client = 0;
    int saves = 0;
};

// Closes whatever modal window a save opens (the "cannot save" box, or a
// conflict dialog): the timer fires inside the window's own event loop.
class ModalCloser : public QObject
{
public:
    explicit ModalCloser(QObject *parent = nullptr) : QObject(parent), timer(new QTimer(this))
    {
        timer->setInterval(2);
        connect(timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // The program's notices of a wait (a server, a failover) go by
            // themselves: the save goes on behind them.
            static const QStringList notices = {"windowWorkNotice", "reconnectNotice", "fileWaitNotice"};
            if (!modal || notices.contains(modal->objectName()))
                return;
            ++seen;
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                text = (box->text() + " " + box->informativeText()).trimmed();
            } else {
                text = modal->metaObject()->className() + QStringLiteral(" ") + modal->windowTitle();
                // A conflict says which field, as loaded, stored and typed.
                if (auto *tree = modal->findChild<QTreeWidget *>("conflictTree")) {
                    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                        const QTreeWidgetItem *row = tree->topLevelItem(i);
                        text +=
                            QString(" [%1: %2 / %3 / %4]").arg(row->text(0), row->text(1), row->text(2), row->text(3));
                    }
                }
            }
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
    }

    // Resets the count and the text, so that after stop() they speak of the latest save alone.
    // stop() leaves both in place for runChild to read.
    void start()
    {
        seen = 0;
        text.clear();
        timer->start();
    }
    void stop() { timer->stop(); }

    int seen = 0;
    // The message of the last window closed, or its class and title when it is not a message box.
    // It becomes the first part of the refusal's reason.
    QString text;

private:
    QTimer *timer;
};

// Writes the same (client, save) pair in five values and thirteen states, so that checkInsert can
// tell whether a stored row is made of one save or of pieces of two. Client 2, save 7 gives nom
// "c2-7", code "code-c2-7", titre "titre-c2-7", duree_inclusion 2 and duree_suivi 7. The other
// fields keep the empty record's values and get a state only.
void fillInsert(FieldListWidget *list, int client, int k)
{
    const QString value = textValue(client, k);
    list->fieldWidget("nom")->setValue(value);
    list->fieldWidget("code")->setValue("code-" + value);
    list->fieldWidget("titre")->setValue("titre-" + value);
    list->fieldWidget("duree_inclusion")->setValue(client);
    list->fieldWidget("duree_suivi")->setValue(k);
    for (const QString &field : formFields)
        list->fieldWidget(field)->setState(stateValue(client, k, field));
}

// Touches one column and its state; the rest of the form keeps what the load brought. Whether
// saving the form then disturbs the columns of other clients is what the update mode measures.
void fillUpdate(FieldListWidget *list, const QString &column, int client, int k)
{
    AbstractFieldWidget *widget = list->fieldWidget(column);
    if (numberColumns.contains(column))
        widget->setValue(numberValue(client, k));
    else
        widget->setValue(textValue(client, k));
    widget->setState(stateValue(client, k, column));
}

// Refusals grouped by kind: without qDebug's quoting, and without the ids
// that make every "duplicate key" its own.
QString cleanReason(QString text)
{
    // Matches a quote with no backslash before it, the ones qDebug puts around a string. They must
    // go before the escaped quotes are unescaped below, or the quotes that belong to the message
    // would be removed with them.
    static const QRegularExpression unescapedQuote("(?<!\\\\)\"");
    static const QRegularExpression quotedNumber("'\\d+'");
    static const QRegularExpression keyNumber("=\\(\\d+\\)");
    static const QRegularExpression idNumber("\\bid \\d+");
    text.remove(unescapedQuote);
    text.replace("\\\"", "\"").replace("\\n", " ");
    // Numbers become N so that refusals differing by id alone add up under one key: "(id)=(57)"
    // and "(id)=(58)" both turn into "(id)=(N)", and '12' turns into 'N'.
    text.replace(quotedNumber, "'N'").replace(keyNumber, "=(N)").replace(idNumber, "id N");
    text = text.simplified();
    // 197 characters and three dots make 200 at most. Texts that differ only after that point are
    // counted together.
    return text.size() > 200 ? text.left(197) + "..." : text;
}

// Gives runChild its exit code for a client that could not do its work. Any code but 0 makes
// runClients drop the whole run; refused saves are no such failure and go into the result line
// instead.
int fail(const QString &message)
{
    note("client: " + message);
    return 3;
}

int runChild(int argc, char **argv, const ChildOptions &options)
{
    QApplication app(argc, argv);
    defaultHandler = qInstallMessageHandler(childMessageHandler);
    QLoggingCategory::setFilterRules(QStringLiteral("cardine.*.debug=true"));

    benchdata::Server server;
    if (options.driver != "QSQLITE" && !benchdata::serverFromEnvironment(&server, options.driver))
        return fail("no server in the environment for " + options.driver);
    const benchdata::Target target{options.driver, options.database};
    // On a cluster the clients are spread over its nodes, each with every
    // node in its login's list, its own first: a node that goes is left for
    // the next, as the program does.
    server = server.throughAllFrom(options.client - 1);
    QString error;
    if (!benchdata::openDefault(target, server, &error))
        return fail("cannot open the database: " + error);

    ProtocoleForm form;
    FieldListWidget *list = form.fieldListWidget();
    QStringList names = list->fieldNames();
    names.removeAll(QString()); // section rows
    QStringList expected = formFields;
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    if (names != expected)
        return fail("the protocol form's fields are " + names.join(',') + ", not " + expected.join(','));
    const bool update = options.mode == "update";
    const QString column = update ? ownedColumns.value(options.client - 1) : QString();
    if (update && column.isEmpty())
        return fail(QString("no column for client %1").arg(options.client));
    ModalCloser closer(&app);

    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    if (!std::getline(std::cin, line) || line != "go")
        return fail("no start signal");

    QElapsedTimer elapsed;
    elapsed.start();
    int saved = 0;
    int lastSaved = 0;
    int modals = 0;
    qint64 longestMs = 0;
    QElapsedTimer saveTime;
    QJsonArray refused;
    QMap<QString, int> reasons;
    QJsonArray stories;
    for (int k = 1; k <= options.saves; ++k) {
        lastDebug.clear();
        saveTrace.clear();
        saveClock.start();
        QString reason;
        bool ok = false;
        if (update) {
            list->load(QString(table), sharedId);
            if (list->record().value("id").toString().toInt() != sharedId) {
                reason = "the shared record did not load: " + lastDebug;
            } else {
                fillUpdate(list, column, options.client, k);
                closer.start();
                saveTime.start();
                ok = list->save();
                longestMs = std::max(longestMs, saveTime.elapsed());
                closer.stop();
            }
        } else {
            list->load(SqlHelper::emptyRecord(table));
            fillInsert(list, options.client, k);
            closer.start();
            saveTime.start();
            ok = list->save();
            longestMs = std::max(longestMs, saveTime.elapsed());
            closer.stop();
        }
        modals += closer.seen;
        // A form that could not read all of the record says so in place.
        if (const auto *failure = list->findChild<QLabel *>("readFailureLabel");
            failure && !failure->isHidden() && reason.isEmpty() && !ok)
            reason = "the form said: " + failure->text();
        if (ok && closer.seen == 0) {
            ++saved;
            lastSaved = k;
            continue;
        }
        refused.append(k);
        if (reason.isEmpty()) {
            reason = closer.text;
            if (!lastDebug.isEmpty())
                reason += (reason.isEmpty() ? "" : ": ") + lastDebug;
        }
        ++reasons[cleanReason(reason)];
        if (stories.size() < 3)
            stories.append(QString("save %1 (%2): %3").arg(k).arg(cleanReason(reason)).arg(saveTrace.join(" | ")));
    }

    QJsonObject reasonCounts;
    for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
        reasonCounts.insert(it.key(), it.value());
    const QJsonObject result{{"client", options.client},
                             {"saved", saved},
                             {"lastSaved", lastSaved},
                             {"modals", modals},
                             {"refused", refused},
                             {"reasons", reasonCounts},
                             {"stories", stories},
                             {"ms", double(elapsed.elapsed())},
                             {"longestMs", double(longestMs)}};
    std::printf("result %s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    benchdata::closeDefault();
    return 0;
}

// --- The parent ---------------------------------------------------------------

struct ClientResult {
    int client = 0;
    int saved = 0;
    int lastSaved = 0;
    int modals = 0;
    qint64 longestMs = 0; // the longest save
    double ms = 0;        // all its saves, from the start signal
    QSet<int> refused;
    QStringList stories; // what the program said during the first refused saves
    QMap<QString, int> reasons;
};

struct Check {
    qint64 rowsExpected = 0;
    qint64 rowsFound = 0;
    qint64 distinctIds = 0;
    int duplicated = 0; // saves stored twice
    QStringList info;   // said, but no fault of the clients' (a node a fault killed)
    int misplaced = 0;  // records whose values or field states are not their own
    int lost = 0;       // successful saves the database does not show
    QStringList notes;
};

struct Run {
    QString engine;
    QString mode;
    int clients = 0;
    // Not empty means the run has no valid figures: rowOf prints this text in their place,
    // summaryOf leaves the run out of the speeds, and runParent exits with 1.
    QString failure; // why the run could not be made
    // In client order: client n is at index n - 1, which checkInsert relies on.
    std::vector<ClientResult> results;
    // From the "go" to the end of the last client. The start of the processes and the settling
    // time after a fault are not in it.
    double wallSeconds = 0;
    Check check;

    int saved() const
    {
        int total = 0;
        for (const ClientResult &result : results)
            total += result.saved;
        return total;
    }
    int refused() const
    {
        int total = 0;
        for (const ClientResult &result : results)
            total += int(result.refused.size());
        return total;
    }
    double savesPerSecond() const { return wallSeconds > 0 ? saved() / wallSeconds : 0; }
    qint64 longestMs() const
    {
        qint64 longest = 0;
        for (const ClientResult &result : results)
            longest = std::max(longest, result.longestMs);
        return longest;
    }
    bool clean() const
    {
        return failure.isEmpty() && refused() == 0 && check.misplaced == 0 && check.lost == 0
            && check.rowsFound == check.rowsExpected && check.notes.isEmpty();
    }
};

struct Options {
    QList<int> clients = {1, 2, 4, 8};
    int saves = 500;
    QStringList modes = {"insert", "update"};
    QStringList engines = {"sqlite", "postgresql", "mariadb"};
    int timeoutSeconds = 600;
    // A fault made for real during each run: "kill" or "freeze" the
    // processes named (by PID, or by the first line of a file read when the
    // fault comes), faultAt seconds after the clients start.
    QString fault;
    QList<qint64> faultPids;
    QString faultPidFile;
    int faultAt = 5;
    int faultSeconds = 20;  // how long a freeze lasts
    int settleSeconds = 20; // after a fault, before the check
};

// Whether pid is a process that runs (or is stopped), not one gone or a
// zombie that its parent has yet to reap.
bool isRunning(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    const char state = end >= 0 && end + 2 < text.size() ? text.at(end + 2) : 'X';
    return state != 'Z' && state != 'X';
}

// The processes the fault is made to, as they are when it comes.
QList<qint64> faultTargets(const Options &options)
{
    // The PIDs given on the command line come first, then each line of the file that reads as a
    // number above 0; other lines are skipped. The limit matters because kill() takes 0 and
    // negative numbers as groups of processes. A file that can't be opened adds nothing.
    QList<qint64> pids = options.faultPids;
    QFile file(options.faultPidFile);
    if (!options.faultPidFile.isEmpty() && file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            bool ok = false;
            const qint64 pid = line.trimmed().toLongLong(&ok);
            if (ok && pid > 0)
                pids << pid;
        }
    }
    return pids;
}

// Runs a statement on the default connection, which must be open. On failure the message starts
// with the first 80 characters of the statement, enough to tell which one it was.
bool exec(const QString &statement, QString *error)
{
    QSqlQuery query;
    if (query.exec(statement))
        return true;
    *error = statement.left(80) + ": " + query.lastError().text();
    return false;
}

// The shared record of the update mode, and its thirteen states at 0.
bool createShared(QString *error)
{
    QStringList columns = {"id"};
    QStringList values = {QString::number(sharedId)};
    for (const QString &column : ownedColumns) {
        columns << column;
        values << (numberColumns.contains(column) ? QString("0") : QString("'initial'"));
    }
    if (!exec(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(','), values.join(',')), error))
        return false;
    for (const QString &field : formFields) {
        if (!exec(QString("INSERT INTO fields (table_name,field_name,field_id,state) VALUES ('%1','%2','%3',0)")
                      .arg(table, field)
                      .arg(sharedId),
                  error))
            return false;
    }
    return true;
}

// field_id -> field_name -> the states stored under it
using StoredStates = QHash<QString, QMap<QString, QList<int>>>;

// Loads the states of the whole table at once, so the checks need no query per record. States are
// appended to a list and not overwritten, since a field stored twice for one record is one of the
// things the checks look for.
bool readStates(StoredStates *states, QString *error)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec(QString("SELECT field_id, field_name, state FROM fields WHERE table_name='%1'").arg(table))) {
        *error = query.lastError().text();
        return false;
    }
    // The id is trimmed so that it equals the plain decimal text the checks use as key, even if
    // the column returns it padded with spaces.
    while (query.next())
        (*states)[query.value(0).toString().trimmed()][query.value(1).toString()].append(query.value(2).toInt());
    return true;
}

// Returns -1 on failure, with the error set. The callers ask for counts, which can't be negative,
// so a value below 0 is enough to tell a failure.
qint64 scalar(const QString &statement, QString *error)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec(statement) || !query.next()) {
        *error = statement + ": " + query.lastError().text();
        return -1;
    }
    return query.value(0).toLongLong();
}

// Shows one record's states in a line, fields in alphabetical order: "nom=c3-17/0 titre=c3-17/2".
// Several states under one field are joined with a plus sign, which makes a doubled row visible.
QString describe(const QMap<QString, QList<int>> &states)
{
    QStringList parts;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        QStringList values;
        for (int state : it.value())
            values << decodeState(state);
        parts << it.key() + "=" + values.join('+');
    }
    return parts.join(' ');
}

bool checkInsert(Run &run, QString *error)
{
    Check &check = run.check;
    check.rowsExpected = run.saved();
    StoredStates states;
    if (!readStates(&states, error))
        return false;
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec(QString("SELECT id, nom, code, titre, duree_inclusion, duree_suivi FROM %1").arg(table))) {
        *error = query.lastError().text();
        return false;
    }
    static const QRegularExpression encoded("^c(\\d+)-(\\d+)$");
    QSet<QString> ids;
    QSet<QPair<int, int>> found;
    int duplicates = 0;
    int storedRefused = 0;
    QString example;
    while (query.next()) {
        ++check.rowsFound;
        const QString id = QString::number(query.value(0).toLongLong());
        ids.insert(id);
        const QString nom = query.value(1).toString();
        const QRegularExpressionMatch match = encoded.match(nom);
        const int client = match.hasMatch() ? match.captured(1).toInt() : 0;
        const int k = match.hasMatch() ? match.captured(2).toInt() : 0;
        bool own = match.hasMatch() && query.value(2).toString() == "code-" + nom
            && query.value(3).toString() == "titre-" + nom && query.value(4).toInt() == client
            && query.value(5).toInt() == k;
        const QMap<QString, QList<int>> stored = states.take(id);
        own = own && stored.size() == formFields.size();
        for (const QString &field : formFields) {
            if (!own)
                break;
            own = stored.value(field) == QList<int>{stateValue(client, k, field)};
        }
        if (!own) {
            ++check.misplaced;
            if (example.isEmpty())
                example = QString("id %1 %2: %3").arg(id, nom, describe(stored).left(300));
        }
        if (!match.hasMatch())
            continue;
        if (found.contains({client, k}))
            ++duplicates;
        found.insert({client, k});
        if (client >= 1 && client <= int(run.results.size()) && run.results[client - 1].refused.contains(k))
            ++storedRefused;
    }
    query.finish();
    check.distinctIds = ids.size();
    for (const ClientResult &result : run.results) {
        for (int k = 1; k <= int(result.saved + result.refused.size()); ++k) {
            if (!result.refused.contains(k) && !found.contains({result.client, k}))
                ++check.lost;
        }
    }
    if (!example.isEmpty())
        check.notes << "not its own: " + example;
    check.duplicated = duplicates;
    if (duplicates > 0)
        check.notes << QString("%1 saves stored twice").arg(duplicates);
    if (storedRefused > 0)
        check.notes << QString("%1 refused saves stored anyway").arg(storedRefused);
    if (!states.isEmpty()) {
        int rows = 0;
        for (const auto &orphan : std::as_const(states))
            for (const auto &list : orphan)
                rows += int(list.size());
        check.notes << QString("%1 fields rows under %2 ids that no protocol has").arg(rows).arg(states.size());
    }
    return true;
}

bool checkUpdate(Run &run, QString *error)
{
    Check &check = run.check;
    check.rowsExpected = 1;
    check.rowsFound = scalar(QString("SELECT COUNT(*) FROM %1").arg(table), error);
    check.distinctIds = scalar(QString("SELECT COUNT(DISTINCT id) FROM %1").arg(table), error);
    if (check.rowsFound < 0 || check.distinctIds < 0)
        return false;
    StoredStates all;
    if (!readStates(&all, error))
        return false;
    const QMap<QString, QList<int>> states = all.take(QString::number(sharedId));
    const QSqlRecord record = SqlHelper::recordById(table, sharedId);
    if (record.value("id").toString().toInt() != sharedId) {
        *error = "the shared record is gone";
        return false;
    }
    int lostValues = 0;
    int lostStates = 0;
    QStringList examples;
    for (const ClientResult &result : run.results) {
        const QString column = ownedColumns.at(result.client - 1);
        const int k = result.lastSaved;
        const QVariant stored = record.value(column);
        bool valueKept;
        QString expected;
        if (numberColumns.contains(column)) {
            valueKept = stored.toLongLong() == (k > 0 ? numberValue(result.client, k) : 0);
            expected = QString::number(k > 0 ? numberValue(result.client, k) : 0);
        } else {
            expected = k > 0 ? textValue(result.client, k) : QString("initial");
            valueKept = stored.toString() == expected;
        }
        const QList<int> stateRows = states.value(column);
        const bool stateKept = stateRows == QList<int>{k > 0 ? stateValue(result.client, k, column) : 0};
        lostValues += valueKept ? 0 : 1;
        lostStates += stateKept ? 0 : 1;
        if (!valueKept || !stateKept) {
            ++check.lost;
            if (examples.size() < 3) {
                QStringList shown;
                for (int state : stateRows)
                    shown << decodeState(state);
                examples << QString("%1=%2 state %3, last saved %4")
                                .arg(column, stored.toString(), shown.join('+'), expected);
            }
        }
    }
    // Every field once, nothing else: the states of one record, not two saves' worth.
    for (const QString &field : formFields)
        check.misplaced += states.value(field).size() == 1 ? 0 : 1;
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        check.misplaced += formFields.contains(it.key()) ? 0 : 1;
    if (check.lost > 0)
        check.notes
            << QString("lost: %1 values and %2 states; %3").arg(lostValues).arg(lostStates).arg(examples.join("; "));
    if (check.misplaced > 0) {
        int rows = 0;
        for (const auto &list : states)
            rows += int(list.size());
        check.notes << QString("the shared record has %1 fields rows for %2 fields").arg(rows).arg(formFields.size());
    }
    if (!all.isEmpty())
        check.notes << QString("fields rows under %1 other ids").arg(all.size());
    return true;
}

// The primary's position in its WAL, for a PostgreSQL cluster's standbys
// to be waited for; empty elsewhere.
QString primaryPosition(const benchdata::Target &target, const benchdata::Server &server, QString *error)
{
    if (target.driver != "QPSQL" || !benchdata::openDefault(target, server.throughAllFrom(0), error))
        return QString();
    QSqlQuery query;
    const QString lsn =
        query.exec("SELECT pg_current_wal_lsn()::text") && query.next() ? query.value(0).toString() : QString();
    query.finish();
    benchdata::closeDefault();
    return lsn;
}

// Every PostgreSQL standby has replayed the new database and its tables,
// as a client whose list starts with it opens it; through each node's
// server database, the new one being there only once replayed.
bool waitForStandbys(const benchdata::Target &target, const benchdata::Server &server, QString *error)
{
    const QString position = primaryPosition(target, server, error);
    if (position.isEmpty())
        return error->isEmpty();
    for (int i = 0; i < server.nodes.size(); ++i) {
        // A node a fault took away is not waited for; the clients go on
        // without it, as the login does.
        QString why;
        if (!benchdata::openDefault({target.driver, "postgres"}, server.onNode(i), &why))
            continue;
        QSqlQuery query;
        QElapsedTimer waited;
        waited.start();
        bool replayed = false;
        while (!replayed && waited.elapsed() < 30000) {
            replayed =
                query.exec(
                    QString("SELECT NOT pg_is_in_recovery() OR pg_last_wal_replay_lsn() >= '%1'::pg_lsn").arg(position))
                && query.next() && query.value(0).toBool();
            query.finish();
            if (!replayed)
                QThread::msleep(100);
        }
        benchdata::closeDefault();
        if (!replayed) {
            *error = QString("node %1 did not replay the new database in 30 s").arg(i + 1);
            return false;
        }
    }
    return true;
}

// What the clients stored, as every node of a cluster holds it: the rows
// and field states of the first node that answers, once each node applied
// what the cluster committed before (Galera's wsrep_sync_wait, a
// PostgreSQL standby's replay past the primary's position). A node that
// is gone (a fault killed it) is said so and left out.
bool checkNodesAgree(Run &run, const benchdata::Target &target, const benchdata::Server &server, QString *error)
{
    const QString summary = QString("SELECT (SELECT COUNT(*) FROM %1), (SELECT COALESCE(SUM(id), 0) FROM %1), "
                                    "(SELECT COUNT(*) FROM fields), (SELECT COALESCE(SUM(state), 0) FROM fields)")
                                .arg(table);
    const QString position = primaryPosition(target, server, error);
    QString reference;
    int referenceNode = 0;
    for (int i = 0; i < server.nodes.size(); ++i) {
        QString why;
        if (!benchdata::openDefault(target, server.onNode(i), &why)) {
            run.check.info << QString("node %1 not checked: %2").arg(i + 1).arg(why.simplified().left(120));
            continue;
        }
        QSqlQuery query;
        query.setForwardOnly(true);
        bool ok = true;
        if (target.driver == "QPSQL") {
            QElapsedTimer waited;
            waited.start();
            while (ok && !position.isEmpty() && waited.elapsed() < 30000) {
                ok = query.exec(QString("SELECT NOT pg_is_in_recovery() OR pg_last_wal_replay_lsn() >= '%1'::pg_lsn")
                                    .arg(position))
                    && query.next();
                if (ok && query.value(0).toBool())
                    break;
                QThread::msleep(100);
            }
        } else {
            ok = query.exec("SET SESSION wsrep_sync_wait = 1");
        }
        if (!ok || !query.exec(summary) || !query.next()) {
            *error = query.lastError().text();
            benchdata::closeDefault();
            return false;
        }
        const QString seen = QString("%1 rows (ids summing to %2), %3 field states (summing to %4)")
                                 .arg(query.value(0).toLongLong())
                                 .arg(query.value(1).toLongLong())
                                 .arg(query.value(2).toLongLong())
                                 .arg(query.value(3).toLongLong());
        query.finish();
        benchdata::closeDefault();
        if (reference.isEmpty()) {
            reference = seen;
            referenceNode = i;
        } else if (seen != reference) {
            ++run.check.misplaced;
            run.check.notes
                << QString("node %1 holds %2, node %3 %4").arg(i + 1).arg(seen).arg(referenceNode + 1).arg(reference);
        }
    }
    return true;
}

// The parent's view of one client process. The output is gathered as it comes, because a line may
// arrive in pieces; finished is also set for a process that could not be started.
struct Child {
    std::unique_ptr<QProcess> process;
    QByteArray out;
    QByteArray err;
    bool ready = false;
    bool finished = false;
};

QString childFailure(const Child &child, const QString &what)
{
    // The last five lines of stderr, joined into one. The error string is added just for a process
    // that did not start, since that one had no chance to print anything itself.
    QStringList lines = QString::fromLocal8Bit(child.err).split('\n', Qt::SkipEmptyParts);
    if (lines.size() > 5)
        lines = lines.mid(lines.size() - 5);
    QString text = what;
    if (child.process->error() == QProcess::FailedToStart)
        text += ": " + child.process->errorString();
    if (!lines.isEmpty())
        text += ": " + lines.join(" | ");
    return text;
}

QString runLabel(const Run &run)
{
    return QString("%1 %2 N=%3").arg(run.engine, run.mode).arg(run.clients);
}

// Starts the clients, lets them go together once all are ready, and
// collects what each of them reports.
void runClients(Run &run, const QString &driver, const QString &database, const Options &options)
{
    std::vector<Child> children(run.clients);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    int readyCount = 0;
    int finishedCount = 0;
    bool waitingForReady = true;
    for (int i = 0; i < run.clients; ++i) {
        Child &child = children[i];
        child.process = std::make_unique<QProcess>();
        QProcess *process = child.process.get();
        process->setProcessEnvironment(environment);
        // The password stays in the environment (CARDINE_BENCH_..._PASSWORD).
        const QStringList arguments = {"--child",
                                       "--driver=" + driver,
                                       "--database=" + database,
                                       "--mode=" + run.mode,
                                       QString("--client=%1").arg(i + 1),
                                       QString("--saves=%1").arg(options.saves)};
        QObject::connect(process, &QProcess::readyReadStandardOutput, &loop, [&, process, i] {
            Child &c = children[i];
            c.out += process->readAllStandardOutput();
            if (!c.ready && c.out.contains("ready\n")) {
                c.ready = true;
                if (++readyCount == run.clients && waitingForReady)
                    loop.quit();
            }
        });
        QObject::connect(process, &QProcess::readyReadStandardError, &loop,
                         [&, process, i] { children[i].err += process->readAllStandardError(); });
        QObject::connect(process, &QProcess::finished, &loop, [&, i] {
            children[i].finished = true;
            ++finishedCount;
            if (waitingForReady || finishedCount == run.clients)
                loop.quit();
        });
        QObject::connect(process, &QProcess::errorOccurred, &loop, [&, i](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                children[i].finished = true;
                ++finishedCount;
                loop.quit();
            }
        });
        process->start(QCoreApplication::applicationFilePath(), arguments);
    }

    auto stopAll = [&] {
        for (Child &child : children) {
            if (!child.finished && child.process->state() != QProcess::NotRunning) {
                child.process->kill();
                child.process->waitForFinished(5000);
            }
        }
    };

    deadline.start(120 * 1000);
    while (readyCount < run.clients && finishedCount == 0 && deadline.isActive())
        loop.exec();
    waitingForReady = false;
    if (readyCount < run.clients) {
        // The client that ended says why; the others only waited.
        const auto ended = std::find_if(children.begin(), children.end(),
                                        [](const Child &child) { return !child.ready && child.finished; });
        if (ended != children.end()) {
            run.failure = childFailure(*ended, "a client ended before it was ready");
        } else {
            for (const Child &child : children) {
                if (!child.ready) {
                    run.failure = childFailure(child, "a client was not ready in 120 s");
                    break;
                }
            }
        }
        stopAll();
        return;
    }

    QElapsedTimer wall;
    wall.start();
    for (Child &child : children)
        child.process->write("go\n");
    // The fault, at its second; a frozen process is let go after its time,
    // and at the latest when the run ends.
    QList<qint64> frozen;
    // In reverse: a launcher let go while its child is still stopped (a
    // runuser, which follows its child's job control) stops itself again,
    // for good; the child first, and it finds nothing to follow.
    const auto thaw = [&frozen] {
        for (auto pid = frozen.crbegin(); pid != frozen.crend(); ++pid)
            ::kill(pid_t(*pid), SIGCONT);
        frozen.clear();
    };
    QTimer fault;
    fault.setSingleShot(true);
    QTimer unfreeze;
    unfreeze.setSingleShot(true);
    QObject::connect(&unfreeze, &QTimer::timeout, &loop, thaw);
    // What the fault reached, when it came: a run whose fault hit nothing,
    // or came once the clients were done, tried nothing.
    QStringList faulted;
    bool faultCame = false;
    QObject::connect(&fault, &QTimer::timeout, &loop, [&] {
        faultCame = true;
        const QList<qint64> pids = faultTargets(options);
        for (qint64 pid : pids) {
            // A process already gone, or a zombie, is no node to fault.
            if (!isRunning(pid))
                continue;
            if (::kill(pid_t(pid), options.fault == "kill" ? SIGKILL : SIGSTOP) == 0) {
                faulted << QString::number(pid);
                if (options.fault == "freeze")
                    frozen << pid;
            }
        }
        note(QString("%1: %2 %3 at %4 s")
                 .arg(runLabel(run), options.fault == "kill" ? "killed" : "froze",
                      faulted.isEmpty() ? QString("nothing") : faulted.join(","))
                 .arg(wall.elapsed() / 1000.0, 0, 'f', 1));
        if (options.fault == "freeze")
            unfreeze.start(options.faultSeconds * 1000);
    });
    if (!options.fault.isEmpty())
        fault.start(options.faultAt * 1000);
    deadline.start(options.timeoutSeconds * 1000);
    while (finishedCount < run.clients && deadline.isActive())
        loop.exec();
    run.wallSeconds = wall.elapsed() / 1000.0;
    fault.stop();
    unfreeze.stop();
    thaw();
    if (!options.fault.isEmpty() && finishedCount == run.clients) {
        if (!faultCame)
            run.failure =
                QString("the clients were done before the fault, %1 s into the run (--fault-at)").arg(options.faultAt);
        else if (faulted.isEmpty())
            run.failure = QString("the fault reached no running process (%1)").arg(options.faultPidFile);
        if (!run.failure.isEmpty())
            return;
    }
    // A cluster settles after a fault (a thawed leader demoted and rewound)
    // before what it holds is read.
    if (!options.fault.isEmpty() && finishedCount == run.clients) {
        QTimer settle;
        settle.setSingleShot(true);
        QObject::connect(&settle, &QTimer::timeout, &loop, &QEventLoop::quit);
        settle.start(options.settleSeconds * 1000);
        loop.exec();
    }
    if (finishedCount < run.clients) {
        run.failure = QString("the clients had not finished after %1 s (--timeout)").arg(options.timeoutSeconds);
        stopAll();
        return;
    }

    for (int i = 0; i < run.clients; ++i) {
        Child &child = children[i];
        child.out += child.process->readAllStandardOutput();
        child.err += child.process->readAllStandardError();
        const int start = child.out.lastIndexOf("result ");
        const QJsonObject result =
            start < 0 ? QJsonObject() : QJsonDocument::fromJson(child.out.mid(start + 7).trimmed()).object();
        if (child.process->exitStatus() != QProcess::NormalExit || child.process->exitCode() != 0 || result.isEmpty()) {
            run.failure = childFailure(
                child, QString("client %1 failed (exit code %2)").arg(i + 1).arg(child.process->exitCode()));
            return;
        }
        ClientResult client;
        client.client = result.value("client").toInt();
        client.saved = result.value("saved").toInt();
        client.lastSaved = result.value("lastSaved").toInt();
        client.modals = result.value("modals").toInt();
        client.longestMs = qint64(result.value("longestMs").toDouble());
        client.ms = result.value("ms").toDouble();
        for (const QJsonValue &k : result.value("refused").toArray())
            client.refused.insert(k.toInt());
        const QJsonObject reasons = result.value("reasons").toObject();
        for (auto it = reasons.begin(); it != reasons.end(); ++it)
            client.reasons[it.key()] = it.value().toInt();
        for (const QJsonValue &story : result.value("stories").toArray())
            client.stories << story.toString();
        run.results.push_back(client);
    }
}

void measure(Run &run, const QString &driver, const benchdata::Server &server, QTemporaryDir &dir,
             const Options &options)
{
    benchdata::Target target{driver, QString()};
    if (driver == "QSQLITE") {
        target.database = dir.filePath(QString("concurrency-%1-%2.sqlite").arg(run.mode).arg(run.clients));
        QFile::remove(target.database);
    } else {
        target.database = QString("cardine_concurrency_%1_%2_%3")
                              .arg(QCoreApplication::applicationPid())
                              .arg(run.mode)
                              .arg(run.clients);
        if (!benchdata::createServerDatabase(server, target.database, &run.failure))
            return;
    }
    QString error;
    bool ok = benchdata::openDefault(target, server.throughAllFrom(0), &error)
        && Schema::create(QSqlDatabase::database(), &error) && (run.mode != "update" || createShared(&error));
    // The clients alone while they run.
    benchdata::closeDefault();
    if (ok && server.nodes.size() > 1)
        ok = waitForStandbys(target, server, &error);
    if (ok) {
        runClients(run, driver, target.database, options);
        if (run.failure.isEmpty()) {
            // Through every node, to whichever takes writes now.
            ok = benchdata::openDefault(target, server.throughAllFrom(0), &error)
                && (run.mode == "update" ? checkUpdate(run, &error) : checkInsert(run, &error));
            benchdata::closeDefault();
            if (ok && server.nodes.size() > 1)
                ok = checkNodesAgree(run, target, server, &error);
        }
    }
    if (!ok && run.failure.isEmpty())
        run.failure = error.trimmed();
    if (driver == "QSQLITE")
        QFile::remove(target.database);
    else
        // CARDINE_BENCH_KEEP=1 keeps a run's database whose check failed, to be looked into.
        if (run.clean() || qEnvironmentVariable("CARDINE_BENCH_KEEP") != "1")
            benchdata::dropServerDatabase(server, target.database);
        else
            note(QString("%1: database %2 kept").arg(runLabel(run), target.database));
}

QString reasonsOf(const Run &run)
{
    QMap<QString, int> reasons;
    int modals = 0;
    for (const ClientResult &result : run.results) {
        modals += result.modals;
        for (auto it = result.reasons.cbegin(); it != result.reasons.cend(); ++it)
            reasons[it.key()] += it.value();
    }
    // A map is ordered by its keys, so the pairs are turned round to sort by count. The three most
    // frequent reasons are shown; which of several with equal counts comes first is not defined.
    QList<QPair<int, QString>> sorted;
    for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
        sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList parts;
    for (int i = 0; i < std::min<int>(3, int(sorted.size())); ++i)
        parts << QString("%1x %2").arg(sorted.at(i).first).arg(sorted.at(i).second);
    return QString("%1 modal windows closed; %2").arg(modals).arg(parts.join("; "));
}

QString rowOf(const Run &run, const Options &options)
{
    const QString head = QString("%1 %2 %3").arg(run.engine, -10).arg(run.mode, -6).arg(run.clients, 2);
    if (!run.failure.isEmpty())
        return head + "  NOT MEASURED: " + run.failure;
    const Check &check = run.check;
    return head
        + QString(" %1 %2 %3 %4 %5 %6 %7 %8 %9")
              .arg(run.clients * options.saves, 6)
              .arg(run.refused(), 7)
              .arg(QString("%1/%2").arg(check.rowsExpected).arg(check.rowsFound), 11)
              .arg(check.distinctIds, 6)
              .arg(check.duplicated, 4)
              .arg(check.misplaced, 9)
              .arg(check.lost, 5)
              .arg(run.savesPerSecond(), 8, 'f', 1)
              .arg(run.longestMs() / 1000.0, 8, 'f', 1);
}

// One line per engine: what went wrong at which N, and whether more clients
// store more per second.
QString summaryOf(const QString &engine, const std::vector<Run> &runs)
{
    QStringList problems;
    QStringList speed;
    for (const QString &mode : {QString("insert"), QString("update")}) {
        QStringList refusedAt, wrongAt, failedAt;
        const Run *fewest = nullptr;
        const Run *most = nullptr;
        for (const Run &run : runs) {
            if (run.engine != engine || run.mode != mode)
                continue;
            if (!run.failure.isEmpty()) {
                failedAt << QString::number(run.clients);
                continue;
            }
            if (run.refused() > 0)
                refusedAt << QString("%1 (%2)").arg(run.clients).arg(run.refused());
            if (run.check.lost > 0 || run.check.misplaced > 0 || run.check.rowsFound != run.check.rowsExpected
                || !run.check.notes.isEmpty())
                wrongAt << QString("%1 (%2 lost, %3 misplaced)")
                               .arg(run.clients)
                               .arg(run.check.lost)
                               .arg(run.check.misplaced);
            if (!fewest || run.clients < fewest->clients)
                fewest = &run;
            if (!most || run.clients > most->clients)
                most = &run;
        }
        if (!fewest && failedAt.isEmpty())
            continue;
        if (!refusedAt.isEmpty())
            problems << mode + " refused at N=" + refusedAt.join(", ");
        if (!wrongAt.isEmpty())
            problems << mode + " lost or misplaced at N=" + wrongAt.join(", ");
        if (!failedAt.isEmpty())
            problems << mode + " not measured at N=" + failedAt.join(", ");
        // More clients must not collapse what is stored a second: at least
        // half of what one client stores alone (SQLite's file lock lets one
        // writer in at a time; the file keeps its rollback journal).
        if (fewest && most && fewest != most) {
            const double low = fewest->savesPerSecond();
            const double high = most->savesPerSecond();
            const double ratio = low > 0 ? high / low : 0;
            speed << QString("%1 saves/s at N=%2 %3 of N=%4 (%5 vs %6, target >= 0.50)")
                         .arg(mode)
                         .arg(most->clients)
                         .arg(ratio, 0, 'f', 2)
                         .arg(fewest->clients)
                         .arg(high, 0, 'f', 1)
                         .arg(low, 0, 'f', 1);
            if (ratio < 0.5)
                problems << QString("%1 collapsed at N=%2").arg(mode).arg(most->clients);
        }
    }
    const QString verdict =
        problems.isEmpty() ? QString("0 refused, 0 lost or misplaced at every N") : problems.join("; ");
    return QString("%1: %2%3").arg(engine, verdict, speed.isEmpty() ? QString() : "; " + speed.join("; "));
}

// Refuses the whole list at the first entry that is not a number of at least 1, and also an empty
// list. Duplicates are dropped and the rest sorted, so "4,1,4" gives 1 and 4.
bool parseList(const QString &text, QList<int> *numbers)
{
    numbers->clear();
    for (const QString &part : text.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < 1)
            return false;
        if (!numbers->contains(n))
            numbers->append(n);
    }
    std::sort(numbers->begin(), numbers->end());
    return !numbers->isEmpty();
}

int runParent(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString value = arg.section('=', 1);
        if (arg.startsWith("--clients=")) {
            if (!parseList(value, &options.clients)) {
                note("--clients takes client counts: --clients=1,2,4,8");
                return 1;
            }
        } else if (arg.startsWith("--saves=")) {
            options.saves = std::clamp(value.toInt(), 1, maxSaves);
        } else if (arg.startsWith("--modes=")) {
            options.modes = value.toLower().split(',', Qt::SkipEmptyParts);
        } else if (arg.startsWith("--engines=")) {
            options.engines = value.toLower().split(',', Qt::SkipEmptyParts);
        } else if (arg.startsWith("--timeout=")) {
            options.timeoutSeconds = std::max(1, value.toInt());
        } else if (arg.startsWith("--fault=")) {
            options.fault = value.toLower();
            if (options.fault != "kill" && options.fault != "freeze") {
                note("--fault is kill or freeze");
                return 1;
            }
        } else if (arg.startsWith("--fault-pids=")) {
            for (const QString &pid : value.split(',', Qt::SkipEmptyParts))
                options.faultPids << pid.toLongLong();
        } else if (arg.startsWith("--fault-pid-file=")) {
            options.faultPidFile = value;
        } else if (arg.startsWith("--fault-at=")) {
            options.faultAt = std::max(0, value.toInt());
        } else if (arg.startsWith("--fault-seconds=")) {
            options.faultSeconds = std::max(1, value.toInt());
        } else if (arg.startsWith("--settle=")) {
            options.settleSeconds = std::max(0, value.toInt());
        } else if (!arg.startsWith("--benchmark_")) { // the other benchmarks' flags, from bench.sh
            note("unknown option " + arg
                 + "; options: --clients=1,2,4,8 --saves=500 --modes=insert,update "
                   "--engines=sqlite,postgresql,mariadb --timeout=600 --fault=kill|freeze "
                   "--fault-pids=PID,... --fault-pid-file=FILE --fault-at=5 --fault-seconds=20");
            return 1;
        }
    }
    if (options.modes.contains("update") && options.clients.last() > ownedColumns.size()) {
        note(QString("the update mode gives each client a column of its own: at most %1 clients")
                 .arg(ownedColumns.size()));
        return 1;
    }

    QElapsedTimer total;
    total.start();
    QTemporaryDir dir(QDir::tempPath() + "/cardine-bench.XXXXXX");
    if (!dir.isValid()) {
        note("cannot make a temporary folder");
        return 1;
    }
    QStringList notes;
    std::vector<Run> runs;
    QStringList engines;
    const QList<QPair<QString, QString>> known = {
        {"sqlite", "QSQLITE"}, {"postgresql", "QPSQL"}, {"mariadb", "QMYSQL"}};
    for (const auto &engine : known) {
        if (!options.engines.contains(engine.first))
            continue;
        const QString driver = engine.second;
        QString label = benchdata::engineLabel(driver);
        benchdata::Server server;
        if (driver != "QSQLITE" && !benchdata::serverFromEnvironment(&server, driver)) {
            notes << QString("%1: no server named in the environment, not measured.").arg(label);
            continue;
        }
        if (!server.nodes.isEmpty()) {
            label += QString("x%1").arg(server.nodes.size());
            notes << QString("%1: a cluster of %2 nodes, client i on node i mod %2; every node checked "
                             "after the run")
                         .arg(label)
                         .arg(server.nodes.size());
        }
        engines << label;
        for (const QString &mode : {QString("insert"), QString("update")}) {
            if (!options.modes.contains(mode))
                continue;
            for (int clients : std::as_const(options.clients)) {
                Run run;
                run.engine = label;
                run.mode = mode;
                run.clients = clients;
                QElapsedTimer timer;
                timer.start();
                measure(run, driver, server, dir, options);
                note(QString("%1: %2 saved, %3 refused, %4 s%5")
                         .arg(runLabel(run))
                         .arg(run.saved())
                         .arg(run.refused())
                         .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
                         .arg(run.failure.isEmpty() ? QString() : "; not measured: " + run.failure));
                runs.push_back(run);
            }
        }
    }

    printLine("");
    printLine(
        QString("=== %1 saves per client through a ProtocoleForm, clients started together ===").arg(options.saves));
    printLine("insert: each client saves new protocols; update: each client saves the one shared protocol, "
              "writing a column of its own");
    printLine("rows: expected/found; misplaced: records whose values or field states are not their own; "
              "lost: saves reported stored that the database does not show (update: a client's column or "
              "its state not holding its last save)");
    for (const QString &line : std::as_const(notes))
        printLine(line);
    printLine(QString("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12")
                  .arg("engine", -10)
                  .arg("mode", -6)
                  .arg("N", 2)
                  .arg("saves", 6)
                  .arg("refused", 7)
                  .arg("rows", 11)
                  .arg("ids", 6)
                  .arg("dup", 4)
                  .arg("misplaced", 9)
                  .arg("lost", 5)
                  .arg("saves/s", 8)
                  .arg("longest", 8));
    bool measuredAll = true;
    for (const Run &run : runs) {
        printLine(rowOf(run, options));
        measuredAll = measuredAll && run.failure.isEmpty();
    }
    QStringList details;
    for (const Run &run : runs) {
        QStringList longest;
        for (const ClientResult &result : run.results)
            longest << QString::number(result.longestMs / 1000.0, 'f', 1);
        if (!longest.isEmpty())
            details << QString("%1: longest save per client (s): %2").arg(runLabel(run), longest.join(" "));
        if (run.refused() > 0)
            details << QString("%1: refused: %2").arg(runLabel(run), reasonsOf(run));
        for (const ClientResult &result : run.results) {
            for (const QString &story : result.stories)
                details << QString("%1: client %2, %3").arg(runLabel(run)).arg(result.client).arg(story);
        }
        for (const QString &line : run.check.notes + run.check.info)
            details << QString("%1: %2").arg(runLabel(run), line);
    }
    if (!details.isEmpty()) {
        printLine("");
        for (const QString &line : std::as_const(details))
            printLine(line);
    }
    printLine("");
    printLine("=== Summary ===");
    for (const QString &engine : std::as_const(engines))
        printLine(summaryOf(engine, runs));
    // One client alone, new protocols: what a user waits for the saves of a
    // working day, with no one else's locks in the way.
    for (const QString &engine : std::as_const(engines)) {
        const auto alone = std::find_if(runs.cbegin(), runs.cend(), [&](const Run &run) {
            return run.engine == engine && run.mode == "insert" && run.clients == 1 && run.failure.isEmpty()
                && run.results.size() == 1;
        });
        const QString target = QString("one client saves %1 new protocols in <= %2 s on %3")
                                   .arg(options.saves)
                                   .arg(3.0 * options.saves / 500, 0, 'g', 3)
                                   .arg(engine);
        if (alone == runs.cend()) {
            printLine(QString("N/A  %1: not measured (insert with --clients=1)").arg(target));
            continue;
        }
        const double seconds = alone->results.front().ms / 1000.0;
        const bool pass = seconds <= 3.0 * options.saves / 500 && alone->refused() == 0;
        printLine(QString("%1 %2: %3 s (%4 ms a save%5)")
                      .arg(pass ? "PASS" : "FAIL", target)
                      .arg(seconds, 0, 'f', 2)
                      .arg(alone->results.front().ms / std::max(1, options.saves), 0, 'f', 2)
                      .arg(alone->refused() > 0 ? QString(", %1 refused").arg(alone->refused()) : QString()));
    }
    printLine(QString("(whole run %1 s)").arg(total.elapsed() / 1000.0, 0, 'f', 0));
    return measuredAll ? 0 : 1;
}

} // namespace

// One executable plays both roles: with --child it becomes a client, otherwise the parent that
// starts clients from the same file. The options are read here for the client alone; runParent
// reads its own from the same arguments.
int main(int argc, char **argv)
{
    ChildOptions child;
    bool isChild = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString value = arg.section('=', 1);
        if (arg == "--child")
            isChild = true;
        else if (arg.startsWith("--driver="))
            child.driver = value;
        else if (arg.startsWith("--database="))
            child.database = value;
        else if (arg.startsWith("--mode="))
            child.mode = value;
        else if (arg.startsWith("--client="))
            child.client = value.toInt();
        else if (arg.startsWith("--saves="))
            child.saves = value.toInt();
    }
    if (!isChild)
        return runParent(argc, argv);
    // For a client started by hand; runClients sets the variable itself. It must be set before
    // runChild builds its QApplication, which picks the platform at that moment. The parent has no
    // windows and does not need it.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runChild(argc, argv, child);
}
