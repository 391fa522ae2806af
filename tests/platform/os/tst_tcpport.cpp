#include "TcpPort.h"

#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace os;

namespace {

// A listening socket on 127.0.0.1 with a port the system picks.
class Listener {
public:
    explicit Listener(int backlog = 16)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
            || ::listen(m_fd, backlog) != 0)
            return;
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~Listener() { close(); }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int fd() const { return m_fd; }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

} // namespace

class TestTcpPort : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listeningPortIsOpen()
    {
        Listener l;
        QVERIFY(l.port() != 0);
        QVERIFY(CheckTcpPort("127.0.0.1", l.port(), 2000));
    }

    void closedPortIsNot()
    {
        Listener l;
        const quint16 port = l.port();
        QVERIFY(port != 0);
        l.close();
        QVERIFY(!CheckTcpPort("127.0.0.1", port, 2000));
    }

    // Only dotted-decimal addresses: no name is resolved, even with a listener there.
    void hostMustBeDottedIPv4_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("name") << "localhost";
        QTest::newRow("word") << "servidor";
        QTest::newRow("empty") << "";
        QTest::newRow("three parts") << "127.0.1";
        QTest::newRow("out of range") << "127.0.0.256";
        QTest::newRow("leading blank") << " 127.0.0.1";
        QTest::newRow("trailing blank") << "127.0.0.1 ";
        QTest::newRow("ipv6") << "::1";
        QTest::newRow("hex") << "0x7f.0.0.1";
        QTest::newRow("embedded nul") << QString("127.0.0.1") + QChar(0) + "x";
        QTest::newRow("with port") << "127.0.0.1:80";
    }
    void hostMustBeDottedIPv4()
    {
        QFETCH(QString, host);
        Listener l;
        QVERIFY(l.port() != 0);
        QVERIFY(!CheckTcpPort(host, l.port(), 500));
    }

    // A listener whose queue is full answers no more connections: the
    // attempt is still pending when the time-out ends.
    void pendingConnectionTimesOut()
    {
        Listener l(0);
        QVERIFY(l.port() != 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(l.port());
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QList<int> fillers;
        // Fill the accept queue with connections nobody accepts.
        for (int i = 0; i < 8; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
            fillers << fd;
        }
        QTest::qWait(100);
        QElapsedTimer clock;
        clock.start();
        const bool result = CheckTcpPort("127.0.0.1", l.port(), 300);
        const qint64 waited = clock.elapsed();
        for (int fd : fillers)
            ::close(fd);
        QVERIFY(!result);
        // It gave up through the time-out, not through a refusal.
        QVERIFY2(waited >= 250, qPrintable(QString::number(waited)));
    }
};

QTEST_GUILESS_MAIN(TestTcpPort)
#include "tst_tcpport.moc"
