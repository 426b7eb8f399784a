#ifndef SILENTSERVER_H
#define SILENTSERVER_H

#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A socket listening on 127.0.0.1 on a free port; -1 when none could be
// had. *port gets the port.
inline int listenOnLoopback(int *port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(fd, 8) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// A socket listening on 127.0.0.1 that never accepts: the kernel completes
// a client's handshake on its own, so the client is connected and then
// waits for a server that never says a word, as behind a stuck proxy or a
// frozen server. (Qt's network module is not linked into the tests.)
class SilentServer
{
public:
    SilentServer() : m_fd(listenOnLoopback(&m_port)) { }
    ~SilentServer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int port() const { return m_port; }
    Q_DISABLE_COPY(SilentServer)

private:
    int m_port = 0;
    int m_fd = -1;
};
#endif

#endif // SILENTSERVER_H
