#include "TcpPort.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace os {

namespace {

struct SocketGuard {
    int fd;
    ~SocketGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

bool CheckTcpPort(const QString &host, quint16 port, int timeoutMs)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (host.contains(QChar(0)) || inet_pton(AF_INET, host.toLatin1().constData(), &addr.sin_addr) != 1)
        return false;

    SocketGuard s{::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP)};
    if (s.fd < 0)
        return false;

    if (::connect(s.fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0)
        return true;
    if (errno != EINPROGRESS && errno != EINTR)
        return false;

    QElapsedTimer clock;
    clock.start();
    const int limit = qMax(timeoutMs, 0);
    for (;;) {
        const int left = int(qMax<qint64>(0, limit - clock.elapsed()));
        pollfd p{s.fd, POLLOUT, 0};
        const int n = ::poll(&p, 1, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            return false;
        return err == 0 && (p.revents & POLLOUT);
    }
}

} // namespace os
