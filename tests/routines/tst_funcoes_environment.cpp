// Environment and process routines of qFuncoes against real programs, a
// registry folder, a listening socket and a real X window.
#include "qFuncoes.h"
#include "qFuncoes_p.h"

#include "DateTime.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Numbers.h"
#include "Registry.h"
#include "X11Windows.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace qFuncoes;

namespace {

const QString kInterbaseMessage =
    QStringLiteral("O Interbase não está instalado ou não está \rregistrado corretamente no regedit do Windows!!!");

void writeScript(const QString &path, const QByteArray &body, bool executable = true)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(body);
    f.close();
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        p |= QFile::ExeOwner;
    f.setPermissions(p);
}

bool waitForFile(const QString &path, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(path) && t.elapsed() < ms)
        QTest::qWait(20);
    return QFile::exists(path);
}

} // namespace

class TestFuncoesEnvironment : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_registry;
    QTemporaryDir m_work;
    QProcess m_xvfb;
    QByteArray m_display;

    void setInterbase(const QString *serverDir)
    {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        reg.DeleteKey(QStringLiteral("\\SOFTWARE\\Interbase Corp"));
        if (serverDir) {
            QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Interbase Corp\\Interbase\\CurrentVersion"), true));
            reg.WriteString(QStringLiteral("ServerDirectory"), *serverDir);
        }
    }

    bool startXvfb()
    {
        if (!m_display.isEmpty())
            return true;
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        // A display number of our own, so that parallel tests do not race for one.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int n = 200 + int((QCoreApplication::applicationPid() + attempt * 37) % 700);
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            m_xvfb.start(xvfb, {QStringLiteral(":%1").arg(n), "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"});
            if (!m_xvfb.waitForStarted(10000))
                continue;
            // Ready when a client can connect.
            qputenv("DISPLAY", QByteArray(":") + QByteArray::number(n));
            QElapsedTimer t;
            t.start();
            while (m_xvfb.state() == QProcess::Running && t.elapsed() < 30000 && !os::XDisplayAvailable())
                QTest::qWait(100);
            if (m_xvfb.state() == QProcess::Running && os::XDisplayAvailable()) {
                m_display = ":" + QByteArray::number(n);
                return true;
            }
            m_xvfb.kill();
            m_xvfb.waitForFinished(5000);
        }
        return false;
    }

    // An xmessage window with the given instance name, on the test's X server.
    void startWindow(QProcess &p, const QString &name)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), name, QStringLiteral("janela de teste")});
        QVERIFY(p.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        qputenv("DISPLAY", m_display);
        while (!os::FindWindowByClass(name) && t.elapsed() < 20000 && p.state() == QProcess::Running)
            QTest::qWait(50);
        QVERIFY2(os::FindWindowByClass(name), p.readAllStandardError().constData());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_registry.isValid());
        qputenv("QVUTEIS_SYSTEM_REGISTRY", QFile::encodeName(m_registry.path()));
        qputenv("QVUTEIS_USER_REGISTRY", QFile::encodeName(m_registry.path()));
    }

    void cleanupTestCase()
    {
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(5000);
        }
    }

    void configuraAmbiente()
    {
        const rtl::TFormatSettings saved = rtl::FormatSettings();
        rtl::FormatSettings().ShortDateFormat = QStringLiteral("yyyy-mm-dd");
        rtl::FormatSettings().DateSeparator = QLatin1Char('-');
        rtl::FormatSettings().DecimalSeparator = QLatin1Char('.');
        rtl::FormatSettings().ThousandSeparator = QLatin1Char(',');
        rtl::FormatSettings().TwoDigitYearCenturyWindow = 0;
        ConfiguraAmbiente();
        const rtl::TFormatSettings &fs = rtl::FormatSettings();
        QCOMPARE(fs.ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(fs.TwoDigitYearCenturyWindow, 50);
        QCOMPARE(rtl::DateToStr(rtl::EncodeDate(2012, 3, 5)), QStringLiteral("05/03/2012"));
        QCOMPARE(rtl::FormatFloat(QStringLiteral("#,##0.00"), 1234.5L), QStringLiteral("1.234,50"));
        QCOMPARE(rtl::StrToDate(QStringLiteral("05/03/2012")), rtl::EncodeDate(2012, 3, 5));
        rtl::FormatSettings() = saved;
    }

    void exeBaseName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("dos path") << "C:\\APL\\VENDAS.EXE" << "VENDAS";
        QTest::newRow("no extension") << "/usr/bin/vendas" << "vendas";
        QTest::newRow("two dots") << "/opt/app/caixa.v2.bin" << "caixa.v2";
        QTest::newRow("extension text earlier in the name") << "/opt/a.b.a.b" << "a";
    }
    void exeBaseName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(detail::ExeBaseName(path), name);
    }

    void getExeName() { QCOMPARE(GetExeName(), QStringLiteral("tst_funcoes_environment")); }

    void pegaDiretorioTmp()
    {
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_work.path()));
        QCOMPARE(PegaDiretorioTmp(), m_work.path() + QLatin1Char('/'));
        if (saved.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", saved);
    }

    void logUser()
    {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        reg.DeleteKey(QStringLiteral("\\Network"));
        QCOMPARE(LogUser(), QString());
        QVERIFY(reg.OpenKey(QStringLiteral("\\Network\\Logon"), true));
        QCOMPARE(LogUser(), QString()); // key without the value
        reg.WriteString(QStringLiteral("username"), QStringLiteral("joão"));
        reg.CloseKey();
        QCOMPARE(LogUser(), QStringLiteral("joão"));
    }

    void temDiscoNoDrive()
    {
        qputenv("QVUTEIS_DRIVE_Q", QFile::encodeName(m_work.path()));
        QVERIFY(TemDiscoNoDrive(QLatin1Char('q')));
        QVERIFY(TemDiscoNoDrive(QLatin1Char('Q')));
        qputenv("QVUTEIS_DRIVE_Q", QFile::encodeName(m_work.path() + QStringLiteral("/nao-existe")));
        QVERIFY(!TemDiscoNoDrive(QLatin1Char('q')));
        qunsetenv("QVUTEIS_DRIVE_Q");
        qunsetenv("QVUTEIS_DRIVE_W");
        QVERIFY(!TemDiscoNoDrive(QLatin1Char('w')));
    }

    void ibscExecuteNotRegistered()
    {
        setInterbase(nullptr);
        try {
            IBSCExecute();
            QFAIL("no exception");
        } catch (const rtl::Exception &e) {
            QCOMPARE(e.Message(), kInterbaseMessage);
        }
    }

    void ibscExecuteStarts_data()
    {
        QTest::addColumn<QString>("guard");  // where the guardian is, '' = nowhere
        QTest::addColumn<QString>("server"); // where the server is
        QTest::addColumn<QString>("started"); // '' = exception expected
        QTest::newRow("guardian first") << "fbguard" << "firebird" << "fbguard";
        QTest::newRow("guardian in bin") << "bin/fbguard" << "bin/firebird" << "fbguard";
        QTest::newRow("server when no guardian") << "" << "firebird" << "firebird";
        QTest::newRow("neither") << "" << "" << "";
        QTest::newRow("old program names start nothing") << "ibguard.exe" << "ibserver.exe" << "";
    }
    void ibscExecuteStarts()
    {
        QFETCH(QString, guard);
        QFETCH(QString, server);
        QFETCH(QString, started);
        QTemporaryDir dir;
        const QString serverDir = dir.path() + QLatin1Char('/');
        const QString marker = dir.path() + QStringLiteral("/started");
        // No server answers for this folder: its service port is one nothing listens on.
        writeScript(serverDir + "firebird.conf", "RemoteServicePort = 1\n", false);
        QDir().mkpath(serverDir + "bin");
        const QByteArray script = "#!/bin/sh\necho \"$(basename \"$0\") $FIREBIRD\" > '" + QFile::encodeName(marker) + "'\n";
        if (!guard.isEmpty())
            writeScript(serverDir + guard, script);
        if (!server.isEmpty())
            writeScript(serverDir + server, script);
        setInterbase(&serverDir);
        if (started.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(rtl::Exception, IBSCExecute());
            QVERIFY(!QFile::exists(marker));
            return;
        }
        IBSCExecute();
        QVERIFY(waitForFile(marker));
        QTest::qWait(100);
        QFile f(marker);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The program runs with that folder as the server's root.
        QCOMPARE(QString::fromLocal8Bit(f.readAll().trimmed()), started + QLatin1Char(' ') + serverDir);
        QVERIFY(!qEnvironmentVariableIsSet("FIREBIRD"));
    }

    void run_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "nao_existe.exe" << "" << "File \"nao_existe.exe\" not found";
        QTest::newRow("missing folder") << "/bin/true" << "/nao/existe" << "Path \"/nao/existe\" not found";
        QTest::newRow("bad executable") << "lixo.bin" << "%WORK%" << "Invalid executable format";
        QTest::newRow("no associated program") << "dados.qvx-sem-programa" << "%WORK%" << "No associated program found";
    }
    void run()
    {
        QFETCH(QString, file);
        QFETCH(QString, dir);
        QFETCH(QString, message);
        dir.replace(QStringLiteral("%WORK%"), m_work.path());
        writeScript(m_work.path() + "/lixo.bin", QByteArray("\x01\x02\x03 not a program"));
        writeScript(m_work.path() + "/dados.qvx-sem-programa", "texto\n", false);
        // A private XDG data folder so that no association of the machine applies.
        QTemporaryDir xdg;
        qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.path()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(xdg.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg.path()));
        try {
            Run(QStringLiteral("open"), file, QString(), dir, 1, true);
            QFAIL("no exception");
        } catch (const rtl::Exception &e) {
            QCOMPARE(e.Message(), message);
        }
    }

    void runWaitsForProgram()
    {
        const QString marker = m_work.path() + QStringLiteral("/run-marker");
        const QString script = m_work.path() + QStringLiteral("/grava.sh");
        writeScript(script, "#!/bin/sh\nsleep 0.3\necho \"$1|$2\" > \"$3\"\n");
        Run(QString(), script, QStringLiteral("\"um dois\" tres \"%1\"").arg(marker), m_work.path(), 1, true);
        // Waited: the file is there as soon as Run returns; quoting kept one argument.
        QFile f(marker);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().trimmed(), QByteArray("um dois|tres"));
    }

    void checaTcpPort()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const quint16 port = server.serverPort();
        QVERIFY(ChecaTCPPort("127.0.0.1", port, 1000));
        server.close();
        QVERIFY(!ChecaTCPPort("127.0.0.1", port, 300));
        QVERIFY(!ChecaTCPPort("localhost", port, 300));
    }

    void escondeTaskBar()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty(),
                 "xmessage is missing: install the Debian package x11-utils (scripts/setup.sh)");
        QVERIFY2(startXvfb(), "Xvfb did not start: install the Debian package xvfb (scripts/setup.sh)");
        QCOMPARE(TaskBarClass(), QStringLiteral("Shell_TrayWnd"));
        QProcess panel;
        startWindow(panel, QStringLiteral("Shell_TrayWnd"));
        const os::WindowId w = os::FindWindowByClass(QStringLiteral("Shell_TrayWnd"));
        QVERIFY(os::IsWindowVisible(w));
        EscondeTaskBar(false);
        QTRY_VERIFY(!os::IsWindowVisible(w));
        EscondeTaskBar(true);
        QTRY_VERIFY(os::IsWindowVisible(w));
        // The panel class can be set for desktops whose panel has another class.
        qputenv("QVUTEIS_TASKBAR_CLASS", "Painel");
        EscondeTaskBar(false);
        QVERIFY(os::IsWindowVisible(w));
        qunsetenv("QVUTEIS_TASKBAR_CLASS");
        panel.kill();
        panel.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestFuncoesEnvironment)
#include "tst_funcoes_environment.moc"
