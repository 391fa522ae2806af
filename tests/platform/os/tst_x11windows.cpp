#include "ShellProcess.h"
#include "X11Windows.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

// Map state as xwininfo (not our code) reports it.
QString xwininfoMapState(WindowId id)
{
    QProcess p;
    p.start("xwininfo", {"-id", QString::number(id)});
    if (!p.waitForFinished(10000))
        return QString();
    for (const QString &line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n'))
        if (line.trimmed().startsWith("Map State:"))
            return line.section(u':', 1).trimmed();
    return QString();
}

} // namespace

class TestX11Windows : public QObject {
    Q_OBJECT

private:
    QProcess m_xvfb;
    EnvGuard m_displayGuard{"DISPLAY"};
    Display *m_dpy = nullptr;

    Window makeWindow(Window parent, const char *name, const char *cls)
    {
        const Window w = XCreateSimpleWindow(m_dpy, parent, 10, 10, 120, 80, 1, 0, 0xffffff);
        XClassHint hint;
        hint.res_name = const_cast<char *>(name);
        hint.res_class = const_cast<char *>(cls);
        XSetClassHint(m_dpy, w, &hint);
        XMapWindow(m_dpy, w);
        XSync(m_dpy, False);
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        QVERIFY2(!xvfb.isEmpty(), "Xvfb is missing: install the Debian package xvfb (scripts/setup.sh)");
        // Xvfb picks a free display and writes its number on stdout.
        m_xvfb.start(xvfb, {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
        QVERIFY(m_xvfb.waitForStarted(10000));
        QElapsedTimer t;
        t.start();
        while (!m_xvfb.canReadLine() && t.elapsed() < 20000)
            m_xvfb.waitForReadyRead(500);
        const QByteArray number = m_xvfb.readLine().trimmed();
        QVERIFY2(!number.isEmpty(), "Xvfb gave no display number");
        qputenv("DISPLAY", ":" + number);
        m_dpy = XOpenDisplay(nullptr);
        QVERIFY(m_dpy);
    }

    void cleanupTestCase()
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            if (!m_xvfb.waitForFinished(5000))
                m_xvfb.kill();
        }
    }

    void findsByClassOrInstance_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<bool>("found");
        QTest::newRow("class") << "QvTestClass" << true;
        QTest::newRow("class other case") << "qvtestclass" << true;
        QTest::newRow("instance") << "qvtest" << true;
        QTest::newRow("prefix only") << "QvTestCla" << false;
        QTest::newRow("longer") << "QvTestClassX" << false;
        QTest::newRow("unknown") << "Shell_TrayWnd" << false;
        QTest::newRow("empty") << "" << false;
    }
    void findsByClassOrInstance()
    {
        QFETCH(QString, wanted);
        QFETCH(bool, found);
        const Window w = makeWindow(DefaultRootWindow(m_dpy), "qvtest", "QvTestClass");
        const WindowId id = FindWindowByClass(wanted);
        XDestroyWindow(m_dpy, w);
        XSync(m_dpy, False);
        QCOMPARE(id, found ? WindowId(w) : WindowId(0));
    }

    // Under a window manager the client window sits inside a frame.
    void findsInsideFrames()
    {
        const Window frame = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 0, 0, 200, 200, 0, 0, 0);
        XMapWindow(m_dpy, frame);
        const Window client = makeWindow(frame, "painel", "Painel_Tarefas");
        QCOMPARE(FindWindowByClass("Painel_Tarefas"), WindowId(client));
        XDestroyWindow(m_dpy, frame);
        XSync(m_dpy, False);
        QCOMPARE(FindWindowByClass("Painel_Tarefas"), WindowId(0));
    }

    void hideAndShowAgain()
    {
        const Window w = makeWindow(DefaultRootWindow(m_dpy), "barra", "Shell_TrayWnd");
        const WindowId id = FindWindowByClass("Shell_TrayWnd");
        QCOMPARE(id, WindowId(w));
        QVERIFY(IsWindowVisible(id));
        QCOMPARE(xwininfoMapState(id), QString("IsViewable"));

        QVERIFY(ShowWindow(id, SW_HIDE)); // was visible
        QVERIFY(!IsWindowVisible(id));
        QCOMPARE(xwininfoMapState(id), QString("IsUnMapped"));
        QVERIFY(!ShowWindow(id, SW_HIDE)); // already hidden
        // A hidden window is still found, so that it can be shown again.
        QCOMPARE(FindWindowByClass("Shell_TrayWnd"), id);

        QVERIFY(!ShowWindow(id, SW_RESTORE));
        QVERIFY(IsWindowVisible(id));
        QCOMPARE(xwininfoMapState(id), QString("IsViewable"));

        QVERIFY(ShowWindow(id, SW_HIDE));
        QVERIFY(!ShowWindow(id, SW_SHOW));
        QCOMPARE(xwininfoMapState(id), QString("IsViewable"));
        XDestroyWindow(m_dpy, w);
        XSync(m_dpy, False);
    }

    void badWindowsDoNothing()
    {
        QVERIFY(!ShowWindow(0, SW_HIDE));
        QVERIFY(!IsWindowVisible(0));
        // An id that names no window: the X error is absorbed.
        const Window w = makeWindow(DefaultRootWindow(m_dpy), "x", "Gone");
        XDestroyWindow(m_dpy, w);
        XSync(m_dpy, False);
        QVERIFY(!ShowWindow(WindowId(w), SW_RESTORE));
        QVERIFY(!IsWindowVisible(WindowId(w)));
        QVERIFY(XDisplayAvailable());
    }

    // A window of another program (xmessage from x11-utils).
    void findsAnotherProgramsWindow()
    {
        const QString xmessage = QStandardPaths::findExecutable("xmessage");
        QVERIFY2(!xmessage.isEmpty(), "xmessage is missing: install the Debian package x11-utils (scripts/setup.sh)");
        QProcess p;
        p.start(xmessage, {"-name", "qvmensagem", "Olá"});
        QVERIFY(p.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(FindWindowByClass("qvmensagem") != 0, 10000);
        const WindowId id = FindWindowByClass("qvmensagem");
        QCOMPARE(FindWindowByClass("Xmessage"), id);
        QTRY_VERIFY_WITH_TIMEOUT(IsWindowVisible(id), 5000);
        QVERIFY(ShowWindow(id, SW_HIDE));
        QCOMPARE(xwininfoMapState(id), QString("IsUnMapped"));
        p.kill();
        p.waitForFinished(5000);
    }

    void withoutDisplayNothingIsFound_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<bool>("set");
        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("no such server") << QByteArray(":4242") << true;
    }
    void withoutDisplayNothingIsFound()
    {
        QFETCH(QByteArray, display);
        QFETCH(bool, set);
        const Window w = makeWindow(DefaultRootWindow(m_dpy), "qvtest", "QvTestClass");
        {
            EnvGuard g("DISPLAY");
            if (set)
                qputenv("DISPLAY", display);
            else
                qunsetenv("DISPLAY");
            QVERIFY(!XDisplayAvailable());
            QCOMPARE(FindWindowByClass("QvTestClass"), WindowId(0));
            QVERIFY(!ShowWindow(WindowId(w), SW_HIDE));
            QVERIFY(!IsWindowVisible(WindowId(w)));
        }
        // The window was left alone.
        QCOMPARE(xwininfoMapState(w), QString("IsViewable"));
        XDestroyWindow(m_dpy, w);
        XSync(m_dpy, False);
    }
};

QTEST_GUILESS_MAIN(TestX11Windows)
#include "tst_x11windows.moc"
