#include "Registry.h"
#include "SystemPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace os;

namespace {

class EnvGuard {
public:
    explicit EnvGuard(const char *name) : m_name(name), m_was(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (m_was)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_was;
    QByteArray m_old;
};

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// Size of the file system holding path, as df reports it.
qint64 dfSize(const QString &path)
{
    QProcess df;
    df.start("df", {"-B1", "--output=size", path});
    if (!df.waitForFinished(10000) || df.exitCode() != 0)
        return -2;
    const QStringList lines = QString::fromLocal8Bit(df.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return lines.size() == 2 ? lines[1].trimmed().toLongLong() : -2;
}

// What a forked child writes on its stderr when that is the given descriptor.
QByteArray beepOutput(int stderrFd, int readFd)
{
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(stderrFd, STDERR_FILENO);
        int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        os::Beep();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    QByteArray got;
    char buf[16];
    for (;;) {
        pollfd p{readFd, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0)
            break;
        const ssize_t n = ::read(readFd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, int(n));
    }
    return got;
}

} // namespace

class TestSystemPaths : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString path(const QString &name) const { return m_tmp.path() + u'/' + name; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        qputenv("QVUTEIS_SYSTEM_REGISTRY", QFile::encodeName(path("reg/system")));
        qputenv("QVUTEIS_USER_REGISTRY", QFile::encodeName(path("reg/user")));
        for (char c = 'A'; c <= 'Z'; ++c)
            qunsetenv(QByteArray("QVUTEIS_DRIVE_") + c);
        touch(path("c/DADOS/Firmas.dat"));
        touch(path("c/DADOS/firmas.dat"));
        touch(path("c/Apl/Vendas.exe"));
        touch(path("c/Com Espaco/x"));
        qputenv("QVUTEIS_DRIVE_C", QFile::encodeName(path("c")));
    }

    void tempPath_data()
    {
        QTest::addColumn<QByteArray>("tmpdir");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unset") << QByteArray() << false << "/tmp/";
        QTest::newRow("empty") << QByteArray() << true << "/tmp/";
        QTest::newRow("no slash") << QByteArray("/var/tmp") << true << "/var/tmp/";
        QTest::newRow("slash") << QByteArray("/var/tmp/") << true << "/var/tmp/";
        QTest::newRow("long") << QByteArray("/x/" + QByteArray(300, 'a')) << true << "/x/" + QString(300, u'a') + "/";
    }
    void tempPath()
    {
        QFETCH(QByteArray, tmpdir);
        QFETCH(bool, set);
        QFETCH(QString, expected);
        EnvGuard g("TMPDIR");
        if (set)
            qputenv("TMPDIR", tmpdir);
        else
            qunsetenv("TMPDIR");
        QCOMPARE(TempPath(), expected);
    }

    void exeName()
    {
        QCOMPARE(QFileInfo(ExeName()).canonicalFilePath(),
                 QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
        QVERIFY(ExeName().endsWith("/tst_systempaths"));
    }

    void driveRootSources()
    {
        EnvGuard gd("QVUTEIS_DRIVE_D");
        EnvGuard ge("QVUTEIS_DRIVE_E");
        QCOMPARE(DriveRoot('C'), path("c"));
        QCOMPARE(DriveRoot('c'), path("c"));
        QCOMPARE(DriveRoot('D'), QString());
        QCOMPARE(DriveRoot('1'), QString());
        QCOMPARE(DriveRoot(QChar(0x00C7)), QString());

        {
            TRegistry machine(HKEY_LOCAL_MACHINE);
            QVERIFY(machine.OpenKey("Software\\qvuteis\\Drives", true));
            machine.WriteString("D", path("machine-d"));
            machine.WriteString("E", path("machine-e"));
            TRegistry user(HKEY_CURRENT_USER);
            QVERIFY(user.OpenKey("Software\\qvuteis\\Drives", true));
            user.WriteString("E", path("user-e/"));
        }
        QCOMPARE(DriveRoot('d'), path("machine-d"));
        QCOMPARE(DriveRoot('E'), path("user-e")); // the user's setting wins
        qputenv("QVUTEIS_DRIVE_E", QFile::encodeName(path("env-e")));
        QCOMPARE(DriveRoot('E'), path("env-e")); // the environment wins over both

        // A relative folder counts from the current folder.
        const QString old = QDir::currentPath();
        QDir::setCurrent(m_tmp.path());
        qputenv("QVUTEIS_DRIVE_E", "rel/e");
        const QString rel = DriveRoot('E');
        QDir::setCurrent(old);
        QCOMPARE(rel, path("rel/e"));
    }

    void diskSize_data()
    {
        QTest::addColumn<int>("drive");
        QTest::addColumn<QString>("folder"); // "" = unmapped, "." = current folder
        QTest::addColumn<bool>("present");
        QTest::newRow("mapped") << 3 << "c" << true;
        QTest::newRow("current folder") << 0 << "." << true;
        QTest::newRow("unmapped") << 6 << "" << false;
        QTest::newRow("missing folder") << 7 << "nao-existe" << false;
        QTest::newRow("folder is a file") << 8 << "c/Apl/Vendas.exe" << false;
        QTest::newRow("below A") << -1 << "" << false;
        QTest::newRow("beyond Z") << 27 << "" << false;
    }
    void diskSize()
    {
        QFETCH(int, drive);
        QFETCH(QString, folder);
        QFETCH(bool, present);
        EnvGuard gf("QVUTEIS_DRIVE_F");
        EnvGuard gg("QVUTEIS_DRIVE_G");
        EnvGuard gh("QVUTEIS_DRIVE_H");
        qputenv("QVUTEIS_DRIVE_G", QFile::encodeName(path("nao-existe")));
        qputenv("QVUTEIS_DRIVE_H", QFile::encodeName(path("c/Apl/Vendas.exe")));
        const qint64 size = DiskSize(drive);
        if (!present) {
            QCOMPARE(size, qint64(-1));
            QCOMPARE(DiskFree(drive), qint64(-1));
            return;
        }
        const QString where = folder == "." ? QDir::currentPath() : path(folder);
        QVERIFY(size > 0);
        QCOMPARE(size, dfSize(where));
        QVERIFY(DiskFree(drive) >= 0);
        QVERIFY(DiskFree(drive) <= size);
    }

    void mapDosPath_data()
    {
        QTest::addColumn<QString>("dos");
        QTest::addColumn<QString>("local"); // "%1" = the test folder, "%cwd" = current folder
        QTest::newRow("exact") << "C:\\DADOS\\Firmas.dat" << "%1/c/DADOS/Firmas.dat";
        QTest::newRow("other case") << "c:\\dados\\FIRMAS.DAT" << "%1/c/DADOS/Firmas.dat";
        QTest::newRow("exact spelling first") << "C:\\DADOS\\firmas.dat" << "%1/c/DADOS/firmas.dat";
        QTest::newRow("case only in folder") << "C:\\apl\\vendas.exe" << "%1/c/Apl/Vendas.exe";
        QTest::newRow("new file keeps spelling") << "C:\\DADOS\\Novo.DBF" << "%1/c/DADOS/Novo.DBF";
        QTest::newRow("new folder keeps rest") << "C:\\Novo\\dados\\x" << "%1/c/Novo/dados/x";
        QTest::newRow("blanks") << "C:\\com espaco\\X" << "%1/c/Com Espaco/x";
        QTest::newRow("drive root") << "C:\\" << "%1/c/";
        QTest::newRow("drive only") << "C:" << "%1/c";
        QTest::newRow("drive relative") << "C:Apl\\Vendas.exe" << "%1/c/Apl/Vendas.exe";
        QTest::newRow("doubled separators") << "C:\\\\DADOS\\\\Firmas.dat" << "%1/c/DADOS/Firmas.dat";
        QTest::newRow("forward slashes") << "C:/Dados/FIRMAS.dat" << "%1/c/DADOS/Firmas.dat";
        QTest::newRow("trailing separator") << "C:\\dados\\" << "%1/c/DADOS/";
        QTest::newRow("unmapped") << "Z:\\DADOS\\X.DBF" << "";
        QTest::newRow("local absolute") << "/usr/bin/a\\b" << "/usr/bin/a\\b";
        QTest::newRow("relative") << "sub\\x.dbf" << "sub/x.dbf";
        QTest::newRow("root of current drive") << "\\DADOS\\X" << "/DADOS/X";
        QTest::newRow("empty") << "" << "";
    }
    void mapDosPath()
    {
        QFETCH(QString, dos);
        QFETCH(QString, local);
        QCOMPARE(MapDosPath(dos), local.replace("%1", m_tmp.path()));
    }

    void mapRelativeFromCurrentFolder()
    {
        const QString old = QDir::currentPath();
        QDir::setCurrent(path("c"));
        const QString mapped = MapDosPath("dados\\firmas.DAT");
        const QString missing = MapDosPath("Nada\\x");
        QDir::setCurrent(old);
        QCOMPARE(mapped, QString("DADOS/Firmas.dat"));
        QCOMPARE(missing, QString("Nada/x"));
        // Or from a folder given.
        QCOMPARE(MapDosPath("dados\\firmas.DAT", path("c")), QString("DADOS/Firmas.dat"));
        QCOMPARE(MapDosPath(".\\APL\\vendas.exe", path("c")), QString("./Apl/Vendas.exe"));
        QCOMPARE(MapDosPath("..\\apl", path("c/DADOS")), QString("../Apl"));
    }

    void beepWritesBelToATerminal()
    {
        int master = -1, slave = -1;
        QVERIFY(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
        const QByteArray got = beepOutput(slave, master);
        ::close(slave);
        ::close(master);
        QCOMPARE(got, QByteArray("\a"));

        // Not a terminal: nothing is written.
        int fds[2];
        QVERIFY(pipe(fds) == 0);
        const QByteArray none = beepOutput(fds[1], fds[0]);
        ::close(fds[0]);
        ::close(fds[1]);
        QCOMPARE(none, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestSystemPaths)
#include "tst_systempaths.moc"
