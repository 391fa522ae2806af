#include "ShellProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace os;

namespace {

void writeFile(const QString &path, const QByteArray &text, QFile::Permissions perms)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    QVERIFY(f.setPermissions(perms));
}

const QFile::Permissions kExec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                 | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
const QFile::Permissions kPlain = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool waitForFile(const QString &path, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(path)) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// Sets an environment variable for one scope and puts the old state back.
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

} // namespace

class TestShellProcess : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString m_dir;

    QString path(const QString &name) const { return m_dir + u'/' + name; }
    // "%1" in a table entry stands for the test folder.
    QString sub(QString text) const { return text.replace(QLatin1String("%1"), m_dir); }

    // Document associations from a private set of XDG folders only.
    void isolateXdg(bool withProgram)
    {
        const QString xdg = path("xdg");
        QDir(xdg).removeRecursively();
        for (const char *d : {"config", "data/applications", "sysconfig", "sysdata"})
            QVERIFY(QDir().mkpath(xdg + u'/' + QLatin1String(d)));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg + "/config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(xdg + "/data"));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(xdg + "/sysconfig"));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(xdg + "/sysdata"));
        for (const char *v : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                              "BROWSER"})
            qunsetenv(v);
        // xdg-open looks at associations only when a display is named.
        qputenv("DISPLAY", ":qvtest");
        if (!withProgram)
            return;
        writeFile(path("opener.sh"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$OUT\"\n", kExec);
        writeFile(xdg + "/data/applications/qvtest-opener.desktop",
                  "[Desktop Entry]\nType=Application\nName=QV opener\nExec=" + QFile::encodeName(path("opener.sh"))
                      + " %f\nMimeType=text/plain;inode/directory;\n",
                  kPlain);
        writeFile(xdg + "/config/mimeapps.list",
                  "[Default Applications]\ntext/plain=qvtest-opener.desktop\ninode/directory=qvtest-opener.desktop\n",
                  kPlain);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_dir = m_tmp.path();
        // A script that writes each argument on a line of the file named by $OUT.
        writeFile(path("args.sh"), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OUT\"\n", kExec);
        writeFile(path("noexec.sh"), "#!/bin/sh\nexit 0\n", kPlain);
        writeFile(path("garbage.bin"), "this is not a program\n\x01\x02", kExec);
        writeFile(path("nointerp.sh"), "#!/nonexistent/interpreter\n", kExec);
        writeFile(path("exit7.sh"), "#!/bin/sh\nexit 7\n", kExec);
        writeFile(path("pwd.sh"), "#!/bin/sh\npwd > \"$OUT\"\n", kExec);
        writeFile(path("data.qvx"), QByteArray("\x00\x01\x02\xff\xfe\x00\x10\x80", 8), kPlain);
    }

    void splitCommandLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("blanks") << " \t " << QStringList{};
        QTest::newRow("plain") << "a b  c" << QStringList{"a", "b", "c"};
        QTest::newRow("tab") << "a\tb" << QStringList{"a", "b"};
        QTest::newRow("quoted") << "\"a b c\" d e" << QStringList{"a b c", "d", "e"};
        QTest::newRow("escaped quote") << "\"ab\\\"c\" \"\\\\\" d" << QStringList{"ab\"c", "\\", "d"};
        QTest::newRow("literal backslashes") << "a\\\\\\b d\"e f\"g h" << QStringList{"a\\\\\\b", "de fg", "h"};
        QTest::newRow("odd backslashes") << "a\\\\\\\"b c d" << QStringList{"a\\\"b", "c", "d"};
        QTest::newRow("even backslashes") << "a\\\\\\\\\"b c\" d e" << QStringList{"a\\\\b c", "d", "e"};
        QTest::newRow("doubled quote inside") << "\"a\"\"b\" c" << QStringList{"a\"b", "c"};
        QTest::newRow("empty quoted") << "\"\" x" << QStringList{"", "x"};
        QTest::newRow("trailing backslash") << "C:\\dir\\ x" << QStringList{"C:\\dir\\", "x"};
        QTest::newRow("unclosed quote") << "\"a b" << QStringList{"a b"};
        QTest::newRow("shell characters") << "$HOME ;rm `x` |y" << QStringList{"$HOME", ";rm", "`x`", "|y"};
    }
    void splitCommandLine()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, args);
        QCOMPARE(SplitCommandLine(text), args);
    }

    void startAndWait_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("true") << "/bin/true" << 0;
        QTest::newRow("false") << "/bin/false" << 1;
        QTest::newRow("script") << "exit7.sh" << 7;
    }
    void startAndWait()
    {
        QFETCH(QString, program);
        QFETCH(int, exitCode);
        const QString prog = program.startsWith(u'/') ? program : path(program);
        const ProcessStart s = StartProcess(prog, {}, QString(), false);
        QVERIFY(s.ok);
        QVERIFY(s.pid > 0);
        QCOMPARE(s.code, int(SE_SUCCESS));
        const ProcessExit e = WaitProcess(s.pid);
        QVERIFY(e.exited);
        QCOMPARE(e.exitCode, exitCode);
    }

    void startFailures_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("workDir");
        QTest::addColumn<int>("osError");
        QTest::addColumn<int>("code");
        QTest::newRow("missing file") << "missing.exe" << "" << ENOENT << int(SE_ERR_FNF);
        QTest::newRow("missing dir") << "/bin/true" << "no/such/dir" << ENOENT << int(SE_ERR_PNF);
        QTest::newRow("dir is a file") << "/bin/true" << "exit7.sh" << ENOTDIR << int(SE_ERR_PNF);
        QTest::newRow("no exec bit") << "noexec.sh" << "" << EACCES << int(SE_ERR_ACCESSDENIED);
        QTest::newRow("bad format") << "garbage.bin" << "" << ENOEXEC << int(SE_ERR_BADFORMAT);
        QTest::newRow("no interpreter") << "nointerp.sh" << "" << ENOENT << int(SE_ERR_DLLNOTFOUND);
        QTest::newRow("a folder") << "." << "" << EACCES << int(SE_ERR_ACCESSDENIED);
    }
    void startFailures()
    {
        QFETCH(QString, program);
        QFETCH(QString, workDir);
        QFETCH(int, osError);
        QFETCH(int, code);
        for (bool detached : {false, true}) {
            const ProcessStart s = StartProcess(path(program), {}, workDir.isEmpty() ? QString() : path(workDir),
                                                detached);
            QVERIFY2(!s.ok, detached ? "detached" : "attached");
            QCOMPARE(s.osError, osError);
            QCOMPARE(s.code, code);
            QCOMPARE(s.pid, qint64(0));
        }
        // No child is left to reap.
        QCOMPARE(waitpid(-1, nullptr, WNOHANG), -1);
        QCOMPARE(errno, ECHILD);
    }

    void relativeProgramCountsFromCurrentFolder()
    {
        const QString old = QDir::currentPath();
        QDir::setCurrent(m_dir);
        const QString out = path("rel.out");
        qputenv("OUT", QFile::encodeName(out));
        // The working folder of the child is elsewhere; the program is found all the same.
        const ProcessStart s = StartProcess("./args.sh", {"x"}, "/", false);
        QDir::setCurrent(old);
        QVERIFY(s.ok);
        QCOMPARE(WaitProcess(s.pid).exitCode, 0);
        QCOMPARE(readText(out), QString("x\n"));
    }

    void dosPathsAreMapped()
    {
        EnvGuard drive("QVUTEIS_DRIVE_Q");
        writeFile(path("qdrive/Bin/Run.sh"), "#!/bin/sh\npwd > \"$OUT\"\n", kExec);
        QVERIFY(QDir().mkpath(path("qdrive/Dados")));
        qputenv("QVUTEIS_DRIVE_Q", QFile::encodeName(path("qdrive")));
        const QString out = path("qdrive.out");
        qputenv("OUT", QFile::encodeName(out));
        ProcessStart s = StartProcess("Q:\\BIN\\RUN.SH", {}, "q:\\dados", false);
        QVERIFY(s.ok);
        QCOMPARE(WaitProcess(s.pid).exitCode, 0);
        QCOMPARE(readText(out).trimmed(), QFileInfo(path("qdrive/Dados")).canonicalFilePath());
        qunsetenv("QVUTEIS_DRIVE_Q");
        s = StartProcess("Q:\\BIN\\RUN.SH", {}, QString(), false);
        QVERIFY(!s.ok);
        QCOMPARE(s.code, int(SE_ERR_FNF));
        s = StartProcess("/bin/true", {}, "Q:\\DADOS", false);
        QVERIFY(!s.ok);
        QCOMPARE(s.code, int(SE_ERR_PNF));
    }

    void argumentsEnvironmentAndFolder()
    {
        const QString out = path("args.out");
        qputenv("OUT", QFile::encodeName(out));
        const QStringList args{"a b", "", "c\"d", "$HOME", ";rm -rf x", "ção"};
        ProcessStart s = StartProcess(path("args.sh"), args, QString(), false);
        QVERIFY(s.ok);
        QCOMPARE(WaitProcess(s.pid).exitCode, 0);
        QCOMPARE(readText(out), args.join(u'\n') + u'\n');

        const QString sub = path("sub dir");
        QVERIFY(QDir().mkpath(sub));
        s = StartProcess(path("pwd.sh"), {}, sub, false);
        QVERIFY(s.ok);
        QCOMPARE(WaitProcess(s.pid).exitCode, 0);
        QCOMPARE(readText(out).trimmed(), QFileInfo(sub).canonicalFilePath());
    }

    void onlyStandardDescriptorsAreInherited()
    {
        // A descriptor opened without close-on-exec, at a number of our choosing.
        const int fd = ::open("/dev/null", O_RDONLY);
        QVERIFY(fd >= 0);
        QVERIFY(::dup2(fd, 57) == 57);
        ::close(fd);
        const QString out = path("fds.out");
        const ProcessStart s =
            StartProcess("/bin/sh", {"-c", "ls /proc/$$/fd > \"$0\"", out}, QString(), false);
        ::close(57);
        QVERIFY(s.ok);
        QCOMPARE(WaitProcess(s.pid).exitCode, 0);
        QStringList fds = readText(out).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(!fds.contains("57"), qPrintable(fds.join(u' ')));
        for (const QString &n : fds)
            QVERIFY2(n.toInt() <= 2 || n.toInt() == 10, qPrintable(fds.join(u' ')));
    }

    void detachedLeavesNoChild()
    {
        const QString go = path("go");
        const QString done = path("done");
        const ProcessStart s = StartProcess(
            "/bin/sh",
            {"-c", "i=0; while [ ! -e \"$0\" ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done; echo $$ > \"$1\"",
             go, done},
            QString(), true);
        QVERIFY(s.ok);
        QVERIFY(s.pid > 0);
        // Running, and not our child: nothing to reap.
        QCOMPARE(::kill(pid_t(s.pid), 0), 0);
        QCOMPARE(waitpid(pid_t(s.pid), nullptr, WNOHANG), -1);
        QCOMPARE(errno, ECHILD);
        writeFile(go, "", kPlain);
        QVERIFY(waitForFile(done));
        QTRY_COMPARE(readText(done).trimmed(), QString::number(s.pid));
    }

    void shellRunsPrograms_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absolute") << "%1/args.sh" << "\"a b\" c" << "" << "a b\nc\n";
        QTest::newRow("relative to dir") << "args.sh" << "x" << "%1" << "x\n";
        QTest::newRow("no shell") << "%1/args.sh" << "$HOME;echo `id` \"|x\"" << "" << "$HOME;echo\n`id`\n|x\n";
        QTest::newRow("escaped quote") << "%1/args.sh" << "\"a\\\"b\"" << "" << "a\"b\n";
        QTest::newRow("backslash dir") << "sub\\args2.sh" << "" << "%1" << "";
        QTest::newRow("other case in dir") << "SUB\\ARGS2.SH" << "" << "%1" << "";
    }
    void shellRunsPrograms()
    {
        QFETCH(QString, file);
        QFETCH(QString, params);
        QFETCH(QString, dir);
        QFETCH(QString, expected);
        writeFile(path("sub/args2.sh"), "#!/bin/sh\n: > \"$OUT\"\n", kExec);
        const QString out = path("shell.out");
        QFile::remove(out);
        qputenv("OUT", QFile::encodeName(out));
        const ShellExecuteResult r = ShellExecute("open", sub(file), params, sub(dir), SW_SHOWNORMAL, true);
        QVERIFY2(r.ok(), qPrintable(r.detail));
        QVERIFY(r.waited);
        QVERIFY(r.exit.exited);
        QCOMPARE(r.exit.exitCode, 0);
        QCOMPARE(readText(out), expected);
    }

    void shellFindsBareNamesInPath()
    {
        ShellExecuteResult r = ShellExecute("", "true", "", "", SW_SHOW, true);
        QVERIFY2(r.ok(), qPrintable(r.detail));
        QCOMPARE(r.exit.exitCode, 0);
        r = ShellExecute("Open", "false", "", "", SW_SHOW, true);
        QVERIFY(r.ok());
        QCOMPARE(r.exit.exitCode, 1);
        r = ShellExecute("open", "exit7.sh", "", m_dir, SW_SHOW, true);
        QVERIFY(r.ok());
        QCOMPARE(r.exit.exitCode, 7);

        // A program of the same name in the current folder does not shadow PATH's;
        // the folder given explicitly does.
        writeFile(path("planted/true"), "#!/bin/sh\nexit 9\n", kExec);
        const QString old = QDir::currentPath();
        QDir::setCurrent(path("planted"));
        r = ShellExecute("open", "true", "", "", SW_SHOW, true);
        const ShellExecuteResult explicitDir = ShellExecute("open", "true", "", path("planted"), SW_SHOW, true);
        const ShellExecuteResult onlyHere = ShellExecute("open", "exit7.sh", "", "", SW_SHOW, true);
        QDir::setCurrent(old);
        QCOMPARE(r.exit.exitCode, 0);
        QCOMPARE(explicitDir.exit.exitCode, 9);
        QVERIFY(!onlyHere.ok()); // not in the current folder, nor in PATH
        QDir::setCurrent(m_dir);
        const ShellExecuteResult inCurrent = ShellExecute("open", "exit7.sh", "", "", SW_SHOW, true);
        // With a folder given that lacks it, the current folder is still searched last.
        const ShellExecuteResult currentLast = ShellExecute("open", "exit7.sh", "", path("planted"), SW_SHOW, true);
        const ShellExecuteResult nowhere = ShellExecute("open", "nowhere.sh", "", path("planted"), SW_SHOW, true);
        QDir::setCurrent(old);
        QCOMPARE(inCurrent.exit.exitCode, 7);
        QVERIFY2(currentLast.ok(), qPrintable(currentLast.detail));
        QCOMPARE(currentLast.exit.exitCode, 7);
        QCOMPARE(nowhere.code, SE_ERR_FNF);
    }

    void shellWithoutWaitReturnsAtOnce()
    {
        const QString go = path("go2");
        const QString done = path("done2");
        writeFile(path("waiter.sh"),
                  "#!/bin/sh\ni=0\nwhile [ ! -e \"$1\" ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n"
                  "[ -e \"$1\" ] && : > \"$2\"\n",
                  kExec);
        const ShellExecuteResult r =
            ShellExecute("open", path("waiter.sh"), QString("\"%1\" \"%2\"").arg(go, done), "", SW_SHOW, false);
        QVERIFY2(r.ok(), qPrintable(r.detail));
        QVERIFY(!r.waited);
        QVERIFY(r.pid > 0);
        // Had the call waited, the script would have given up before "go" existed.
        writeFile(go, "", kPlain);
        QVERIFY(waitForFile(done));
    }

    void shellFailures_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("osError");
        QTest::newRow("missing file") << "open" << "%1/missing.exe" << "" << int(SE_ERR_FNF) << ENOENT;
        QTest::newRow("missing bare name") << "open" << "qv-no-such-program" << "" << int(SE_ERR_FNF) << ENOENT;
        QTest::newRow("missing parent") << "open" << "%1/nodir/x.exe" << "" << int(SE_ERR_FNF) << ENOENT;
        QTest::newRow("file under a file") << "open" << "%1/exit7.sh/x" << "" << int(SE_ERR_FNF) << ENOTDIR;
        QTest::newRow("empty file") << "open" << "" << "" << int(SE_ERR_FNF) << ENOENT;
        QTest::newRow("missing dir") << "open" << "/bin/true" << "%1/nodir" << int(SE_ERR_PNF) << ENOENT;
        QTest::newRow("dir is a file") << "open" << "/bin/true" << "%1/exit7.sh" << int(SE_ERR_PNF) << ENOTDIR;
        QTest::newRow("script without exec bit") << "open" << "%1/noexec.sh" << "" << int(SE_ERR_ACCESSDENIED)
                                                 << EACCES;
        QTest::newRow("bad format") << "open" << "%1/garbage.bin" << "" << int(SE_ERR_BADFORMAT) << ENOEXEC;
        QTest::newRow("no interpreter") << "" << "%1/nointerp.sh" << "" << int(SE_ERR_DLLNOTFOUND) << ENOENT;
        QTest::newRow("print") << "print" << "/bin/true" << "" << int(SE_ERR_NOASSOC) << 0;
        QTest::newRow("other verb") << "runas" << "/bin/true" << "" << int(SE_ERR_NOASSOC) << 0;
        QTest::newRow("unmapped drive") << "open" << "Q:\\X.EXE" << "" << int(SE_ERR_FNF) << ENOENT;
        QTest::newRow("unmapped drive dir") << "open" << "/bin/true" << "Q:\\" << int(SE_ERR_PNF) << ENOENT;
    }
    void shellFailures()
    {
        QFETCH(QString, verb);
        QFETCH(QString, file);
        QFETCH(QString, dir);
        QFETCH(int, code);
        QFETCH(int, osError);
        qunsetenv("QVUTEIS_DRIVE_Q");
        for (bool wait : {true, false}) {
            const ShellExecuteResult r = ShellExecute(verb, sub(file), "", sub(dir), SW_SHOW, wait);
            QVERIFY(!r.ok());
            QCOMPARE(r.code, code);
            QCOMPARE(r.osError, osError);
            QVERIFY(!r.detail.isEmpty());
            QCOMPARE(r.pid, qint64(0));
        }
    }

    void documentsOpenWithTheirProgram_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("opened");
        QTest::newRow("absolute") << "%1/docs/nota.txt" << "" << "%1/docs/nota.txt";
        QTest::newRow("relative to dir") << "nota.txt" << "%1/docs" << "%1/docs/nota.txt";
        QTest::newRow("name with blanks") << "%1/docs/meu relatório.txt" << "" << "%1/docs/meu relatório.txt";
        QTest::newRow("folder") << "%1/docs" << "" << "%1/docs";
    }
    void documentsOpenWithTheirProgram()
    {
        QFETCH(QString, file);
        QFETCH(QString, dir);
        QFETCH(QString, opened);
        EnvGuard display("DISPLAY");
        isolateXdg(true);
        writeFile(path("docs/nota.txt"), "texto simples\n", kPlain);
        writeFile(path("docs/meu relatório.txt"), "texto simples\n", kPlain);
        const QString out = path("opened.out");
        QFile::remove(out);
        qputenv("OUT", QFile::encodeName(out));
        const ShellExecuteResult r = ShellExecute("open", sub(file), "ignored", sub(dir), SW_SHOWNORMAL, true);
        QVERIFY2(r.ok(), qPrintable(r.detail));
        QVERIFY(r.waited);
        QCOMPARE(r.exit.exitCode, 0);
        QCOMPARE(readText(out), sub(opened) + u'\n');
    }

    void documentsWithoutProgram_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("withProgram");
        QTest::addColumn<bool>("xdgInPath");
        QTest::newRow("unknown type") << "%1/data.qvx" << true << true;
        QTest::newRow("no association at all") << "%1/docs/nota.txt" << false << true;
        QTest::newRow("no xdg-open") << "%1/docs/nota.txt" << true << false;
        QTest::newRow("print a document") << "%1/docs/nota.txt" << true << true;
    }
    void documentsWithoutProgram()
    {
        QFETCH(QString, file);
        QFETCH(bool, withProgram);
        QFETCH(bool, xdgInPath);
        EnvGuard display("DISPLAY");
        EnvGuard pathVar("PATH");
        isolateXdg(withProgram);
        writeFile(path("docs/nota.txt"), "texto simples\n", kPlain);
        if (!xdgInPath) {
            QVERIFY(QDir().mkpath(path("emptybin")));
            qputenv("PATH", QFile::encodeName(path("emptybin")));
        }
        const QString out = path("opened.out");
        QFile::remove(out);
        qputenv("OUT", QFile::encodeName(out));
        const QString verb = QString(QTest::currentDataTag()).startsWith("print") ? "print" : "open";
        const ShellExecuteResult r = ShellExecute(verb, sub(file), "", "", SW_SHOW, true);
        QVERIFY(!r.ok());
        QCOMPARE(r.code, int(SE_ERR_NOASSOC));
        QVERIFY(!QFile::exists(out));
    }

    void shellMapsDrivePaths()
    {
        writeFile(path("drive/Bin/Run.sh"), "#!/bin/sh\necho \"$1\" > \"$OUT\"\n", kExec);
        QVERIFY(QDir().mkpath(path("drive/Trabalho")));
        EnvGuard drive("QVUTEIS_DRIVE_Q");
        qputenv("QVUTEIS_DRIVE_Q", QFile::encodeName(path("drive")));
        const QString out = path("drive.out");
        qputenv("OUT", QFile::encodeName(out));
        const ShellExecuteResult r = ShellExecute("open", "q:\\BIN\\RUN.SH", "C:\\param", "Q:\\trabalho", SW_SHOW, true);
        QVERIFY2(r.ok(), qPrintable(r.detail));
        // Parameters are the program's business: passed as they are.
        QCOMPARE(readText(out), QString("C:\\param\n"));
    }
};

QTEST_GUILESS_MAIN(TestShellProcess)
#include "tst_shellprocess.moc"
