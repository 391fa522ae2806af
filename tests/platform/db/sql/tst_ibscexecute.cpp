// IBSCExecute against a real server: the private server of the test run
// answers for its root folder, so nothing is started; another folder, a
// wrong password or no server at all do not count as that server running.
#include "Registry.h"
#include "ServerTesting.h"
#include "qFuncoes.h"
#include "sql/ServerService_p.h"

#include <QtTest>

class TstIbscExecute : public QObject {
    Q_OBJECT

    QTemporaryDir m_registry;

    void setServerDirectory(const QString &dir)
    {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Interbase Corp\\Interbase\\CurrentVersion"), true));
        reg.WriteString(QStringLiteral("ServerDirectory"), dir);
        reg.CloseKey();
    }

private slots:
    void initTestCase()
    {
        const QString why = servertesting::unavailable();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY(m_registry.isValid());
        qputenv("QVUTEIS_SYSTEM_REGISTRY", QFile::encodeName(m_registry.path()));
        qputenv("QVUTEIS_USER_REGISTRY", QFile::encodeName(m_registry.path()));
    }

    void serverAnswersForItsRoot()
    {
        const QString root = servertesting::root();
        QVERIFY(db::sql::ServerAnswersAsRoot(root));
        QVERIFY(db::sql::ServerAnswersAsRoot(root + QLatin1Char('/')));
        // Another folder whose configuration names the same port: the server
        // there answers, but as the server of another root.
        QTemporaryDir other;
        QFile::copy(root + QStringLiteral("/firebird.conf"), other.filePath(QStringLiteral("firebird.conf")));
        QFile::copy(root + QStringLiteral("/password"), other.filePath(QStringLiteral("password")));
        QVERIFY(!db::sql::ServerAnswersAsRoot(other.path()));
        QVERIFY(!db::sql::ServerAnswersAsRoot(QString()));
        // A wrong password gets no answer.
        qputenv("QVUTEIS_FB_PASSWORD", "errada");
        QVERIFY(!db::sql::ServerAnswersAsRoot(root));
        qunsetenv("QVUTEIS_FB_PASSWORD");
    }

    void runningServerStartsNothing()
    {
        const QString root = servertesting::root();
        const QString marker = root + QStringLiteral("/tmp/ibsc-started");
        const QString guard = root + QStringLiteral("/fbguard");
        QFile f(guard);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setServerDirectory(root + QLatin1Char('/'));
        qFuncoes::IBSCExecute();
        QTest::qWait(300);
        const bool started = QFile::exists(marker);
        QFile::remove(guard);
        QFile::remove(marker);
        QVERIFY(!started);
    }
};

QTEST_MAIN(TstIbscExecute)
#include "tst_ibscexecute.moc"
