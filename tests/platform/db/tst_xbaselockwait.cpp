// Lock waits between processes: a lock held elsewhere is waited for up to
// the timeout and then refused (a table raises), a lock let go is had at
// once, and a waiter queued at a lock's gate goes first.
#include "TableDefs.h"
#include "TableCreators.h"
#include "CodePages.h"
#include "Table.h"
#include "DbTypes.h"
#include "xbase/SharedFile.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace db;
using namespace db::xbase;
using testdefs::fd;
using testdefs::ix;

namespace {

constexpr int64_t kHeader = 0x7FFFFFFE; // FoxPro's header lock byte
constexpr int64_t kGate = kHeader + (int64_t(1) << 32);

// Another process holding an fcntl lock (as another engine does), until
// `holdMs` has passed (-1: until it is stopped).
class Holder {
public:
    Holder(const QString &path, int64_t offset, short type, int holdMs)
    {
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const QByteArray native = QFile::encodeName(path);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            const int f = ::open(native.constData(), O_RDWR);
            struct flock fl = {};
            fl.l_type = type;
            fl.l_whence = SEEK_SET;
            fl.l_start = offset;
            fl.l_len = 1;
            const char ok = f >= 0 && ::fcntl(f, F_SETLK, &fl) == 0 ? 'y' : 'n';
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(2);
            if (holdMs < 0)
                for (;;)
                    ::pause();
            ::usleep(useconds_t(holdMs) * 1000);
            ::_exit(0);
        }
        ::close(ready[1]);
        char ok = 0;
        m_ok = ::read(ready[0], &ok, 1) == 1 && ok == 'y';
        ::close(ready[0]);
    }
    ~Holder() { Stop(); }
    bool Ok() const { return m_ok; }
    void Stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    bool m_ok = false;
};

QString makeFile(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("LOCKS.DBF"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(512, '\0'));
    return path;
}

} // namespace

class TstXbaseLockWait : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { rtl::SetOemCodePage(850); }

    void timeoutHonoured_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("exclusive");
        QTest::newRow("at once") << 0 << true;
        QTest::newRow("150 ms") << 150 << true;
        QTest::newRow("400 ms") << 400 << true;
        QTest::newRow("shared, 150 ms") << 150 << false;
    }
    void timeoutHonoured()
    {
        QFETCH(int, timeoutMs);
        QFETCH(bool, exclusive);
        QTemporaryDir dir;
        const QString path = makeFile(dir);
        Holder other(path, kHeader, F_WRLCK, -1);
        QVERIFY(other.Ok());
        auto f = SharedFile::Open(path, false);
        QElapsedTimer t;
        t.start();
        QVERIFY(!f->Lock(kHeader, 1, exclusive ? LockKind::Exclusive : LockKind::Shared, timeoutMs));
        QVERIFY2(t.elapsed() >= timeoutMs, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!f->HoldsLock(kHeader, 1));
        // Nothing of the wait is left behind: neither the lock nor its gate.
        other.Stop();
        Holder probe(path, kHeader, F_WRLCK, -1);
        QVERIFY(probe.Ok());
        probe.Stop();
        Holder gateProbe(path, kGate, F_WRLCK, -1);
        QVERIFY(gateProbe.Ok());
    }

    void obtainedWhenReleased_data()
    {
        QTest::addColumn<bool>("exclusive");
        QTest::newRow("exclusive") << true;
        QTest::newRow("shared") << false;
    }
    void obtainedWhenReleased()
    {
        QFETCH(bool, exclusive);
        QTemporaryDir dir;
        const QString path = makeFile(dir);
        Holder other(path, kHeader, F_WRLCK, 200);
        QVERIFY(other.Ok());
        auto f = SharedFile::Open(path, false);
        QElapsedTimer t;
        t.start();
        QVERIFY(f->Lock(kHeader, 1, exclusive ? LockKind::Exclusive : LockKind::Shared, 60000));
        // Had when the other process let go, long before the timeout.
        QVERIFY2(t.elapsed() < 30000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(f->HoldsLock(kHeader, 1));
        QCOMPARE(f->LockedByOthers(kHeader, 1), false);
        // Held by this process for real: another process cannot take it.
        Holder late(path, kHeader, F_RDLCK, -1);
        QCOMPARE(late.Ok(), !exclusive);
        late.Stop();
        f->Unlock(kHeader, 1);
        Holder after(path, kHeader, F_WRLCK, -1);
        QVERIFY(after.Ok());
    }

    // A waiter of another process queued at the gate goes first: a free
    // lock is not taken past it while it waits (a try without waiting is).
    void queuedWaiterGoesFirst()
    {
        QTemporaryDir dir;
        const QString path = makeFile(dir);
        auto f = SharedFile::Open(path, false);
        {
            Holder waiter(path, kGate, F_WRLCK, -1);
            QVERIFY(waiter.Ok());
            QVERIFY(!f->Lock(kHeader, 1, LockKind::Exclusive, 150));
            QVERIFY(f->Lock(kHeader, 1, LockKind::Exclusive, 0));
            f->Unlock(kHeader, 1);
        }
        Holder waiter(path, kGate, F_WRLCK, 200);
        QVERIFY(waiter.Ok());
        QVERIFY(f->Lock(kHeader, 1, LockKind::Exclusive, 60000));
        f->Unlock(kHeader, 1);
    }

    // An application that takes the signal the waits use (restarting calls)
    // still gets its timeouts: the waits poll instead.
    void timeoutWithTheSignalTaken()
    {
        QTemporaryDir dir;
        const QString path = makeFile(dir);
        Holder other(path, kHeader, F_WRLCK, -1);
        QVERIFY(other.Ok());
        auto f = SharedFile::Open(path, false);
        QVERIFY(!f->Lock(kHeader, 1, LockKind::Exclusive, 50)); // the waits' own signal set up first
        struct sigaction sa = {}, old = {};
        sa.sa_handler = [](int) {};
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(SIGRTMAX - 3, &sa, &old);
        QElapsedTimer t;
        t.start();
        const bool got = f->Lock(kHeader, 1, LockKind::Exclusive, 300);
        const qint64 took = t.elapsed();
        ::sigaction(SIGRTMAX - 3, &old, nullptr);
        QVERIFY(!got);
        QVERIFY2(took >= 300 && took < 30000, qPrintable(QString::number(took)));
        other.Stop();
        QVERIFY(f->Lock(kHeader, 1, LockKind::Exclusive, 300));
        f->Unlock(kHeader, 1);
    }

    // A thread blocked in a wait is not stuck there by signals it gets.
    void waitSurvivesSignals()
    {
        QTemporaryDir dir;
        const QString path = makeFile(dir);
        Holder other(path, kHeader, F_WRLCK, 300);
        QVERIFY(other.Ok());
        struct sigaction sa = {}, old = {};
        sa.sa_handler = [](int) {};
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGUSR1, &sa, &old);
        const pthread_t self = ::pthread_self();
        std::thread poke([self] {
            for (int i = 0; i < 10; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ::pthread_kill(self, SIGUSR1);
            }
        });
        auto f = SharedFile::Open(path, false);
        const bool got = f->Lock(kHeader, 1, LockKind::Exclusive, 60000);
        poke.join();
        ::sigaction(SIGUSR1, &old, nullptr);
        QVERIFY(got);
        f->Unlock(kHeader, 1);
    }

    // A table whose header another process keeps locked: an append waits
    // for the header timeout and raises, and nothing is written.
    void tableRaisesOnTimeout()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("WAIT.DBF"));
        CreateFoxProTable(path, {fd("CODIGO", ftString, 5)}, {ix("CODIGO", "CODIGO")});
        const qint64 size = QFileInfo(path).size();
        const LockTimeouts saved = LockSettings();
        LockSettings().Header = 200;
        TTable t;
        t.SetTableName(path);
        t.Open();
        Holder other(path, kHeader, F_WRLCK, -1);
        QVERIFY(other.Ok());
        QElapsedTimer timer;
        timer.start();
        bool raised = false;
        try {
            t.Append();
            t.FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("1"));
            t.Post();
        } catch (const EDatabaseError &e) {
            raised = true;
            QVERIFY2(QString(e.Message()).contains(QStringLiteral("locked by another user")), qPrintable(e.Message()));
        }
        LockSettings() = saved;
        QVERIFY(raised);
        QVERIFY(timer.elapsed() >= 200);
        t.Cancel();
        t.Close();
        QCOMPARE(QFileInfo(path).size(), size);
        other.Stop();
        t.Open();
        QCOMPARE(t.RecordCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TstXbaseLockWait)
#include "tst_xbaselockwait.moc"
