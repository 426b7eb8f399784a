#include "connectionwatch.h"

#include "connectioncut.h"
#include "logging.h"
#include "schema.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlDriver>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

struct Watched {
    ConnectionCut::Socket socket;
    QString name;
    QString server;
    qint64 boundMs = 0;
    // The traffic when it was last found quiet with no one waiting on it:
    // an idle connection is looked at once a quiet spell.
    quint64 idleAt = 0;
    bool idleKnown = false;
};

template <typename Predicate> void eraseIf(std::vector<Watched> &list, Predicate predicate)
{
    list.erase(std::remove_if(list.begin(), list.end(), predicate), list.end());
}

// The sockets a thread of the program waits on now, blocked in poll(): the
// kernel tells each thread's system call and its arguments, the array of
// descriptors it polls is read from the program's own memory (a thread
// that has moved on leaves a stale array, or an address no longer mapped,
// which the read reports rather than faults on).
QSet<int> socketsWaitedOn()
{
    QSet<int> sockets;
#if defined(Q_OS_LINUX)
    const QStringList threads = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        QFile file(QString("/proc/self/task/%1/syscall").arg(thread));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = file.readAll().trimmed().split(' ');
        if (fields.size() < 3)
            continue;
        bool ok = false;
        const long call = fields.at(0).toLong(&ok);
#if defined(SYS_poll)
        const bool polls = ok && (call == SYS_poll || call == SYS_ppoll);
#else
        const bool polls = ok && call == SYS_ppoll;
#endif
        if (!polls)
            continue;
        const quint64 address = fields.at(1).toULongLong(&ok, 0);
        const quint64 count = ok ? fields.at(2).toULongLong(&ok, 0) : 0;
        if (!ok || count == 0 || count > 16)
            continue;
        std::vector<pollfd> polled(count);
        const size_t length = count * sizeof(pollfd);
        iovec local{polled.data(), length};
        iovec remote{reinterpret_cast<void *>(quintptr(address)), length};
        if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) != ssize_t(length))
            continue;
        for (const pollfd &entry : polled)
            sockets.insert(entry.fd);
    }
#endif
    return sockets;
}

// Looks every quarter of a second, from the first connection watched until
// the program ends.
class Watcher
{
public:
    ~Watcher()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void add(const Watched &watched)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A connection opened again under its name, or a socket number
        // given anew: the old entry is gone.
        eraseIf(m_watched,
                [&](const Watched &old) { return old.name == watched.name || old.socket.fd == watched.socket.fd; });
        m_watched.push_back(watched);
        m_servers.insert(watched.name, watched.server);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }

    QString serverOf(const QString &name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_servers.value(name);
    }

    int cutServer(const QString &server)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int cut = 0;
        eraseIf(m_watched, [&](const Watched &watched) {
            if (watched.server != server)
                return false;
            if (ConnectionCut::cut(watched.socket)) {
                qCDebug(storeLog) << "connection" << watched.name << "to" << server << "cut: the session left it";
                ++cut;
            }
            return true;
        });
        return cut;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(lock, std::chrono::milliseconds(250));
            if (m_stop)
                break;
            // The kernel's counters tell a connection that said nothing for
            // its bound; only a thread blocked on it tells an idle one
            // apart from one whose server stopped answering.
            std::vector<size_t> quiet;
            std::vector<quint64> moved(m_watched.size());
            for (size_t i = 0; i < m_watched.size(); ++i) {
                Watched &watched = m_watched[i];
                ConnectionCut::Traffic traffic;
                if (!ConnectionCut::traffic(watched.socket, &traffic))
                    continue;
                moved[i] = traffic.bytesMoved;
                if (traffic.quietMs() >= watched.boundMs
                    && !(watched.idleKnown && watched.idleAt == traffic.bytesMoved))
                    quiet.push_back(i);
            }
            if (!quiet.empty()) {
                const QSet<int> waitedOn = socketsWaitedOn();
                for (size_t i : quiet) {
                    Watched &watched = m_watched[i];
                    if (!waitedOn.contains(watched.socket.fd)) {
                        watched.idleKnown = true;
                        watched.idleAt = moved[i];
                        continue;
                    }
                    qCDebug(storeLog) << "connection" << watched.name << "to" << watched.server << "cut: no answer in"
                                      << watched.boundMs << "ms";
                    ConnectionCut::cut(watched.socket);
                    watched.socket.fd = -1;
                }
            }
            // Closed, cut, or no TCP socket: nothing to watch there.
            eraseIf(m_watched, [](const Watched &watched) { return !ConnectionCut::isSame(watched.socket); });
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::vector<Watched> m_watched;
    // The server each connection name was last opened on, cut or not since.
    QHash<QString, QString> m_servers;
    std::thread m_thread;
};

Watcher &watcher()
{
    static Watcher instance;
    return instance;
}

} // namespace

void ConnectionWatch::watch(const QSqlDatabase &db, int statementSeconds)
{
    const QString engine = Schema::engineForDriver(db.driverName());
    if (statementSeconds <= 0 || (engine != "postgresql" && engine != "mysql"))
        return;
    Watched watched;
    watched.socket = ConnectionCut::socketOf(db.driver());
    if (!watched.socket.isValid())
        return;
    watched.name = db.connectionName();
    watched.server = ConnectionCut::peer(watched.socket);
    watched.boundMs = silentBoundMs(statementSeconds);
    watcher().add(watched);
}

QString ConnectionWatch::serverOf(const QString &connectionName)
{
    return watcher().serverOf(connectionName);
}

int ConnectionWatch::cutServer(const QString &server)
{
    return server.isEmpty() ? 0 : watcher().cutServer(server);
}
