/*
 * Decides whether the Firebird server listening on the address that a root folder's firebird.conf
 * sets is the one running from that folder. ServerAnswersAsRoot reads the port and bind address
 * from that file, finds a password, and runs fbsvcmgr against the service manager. It then
 * compares the server root reported in the output with the folder, with both paths made canonical.
 */
#include "ServerService_p.h"

#include "Database.h"
#include "ServerConnection_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace db::sql {

namespace {

// Resolves links and relative parts when the path exists; otherwise it only cleans the path, so
// two spellings of a missing folder can still compare equal.
QString canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(path) : c;
}

} // namespace

bool ServerAnswersAsRoot(const QString &rootArg)
{
    QString root = MapPath(rootArg.trimmed());
    // Trailing slashes are cut, so /opt/fb/ and /opt/fb name the same root, but / on its own is
    // kept.
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return false;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("fbsvcmgr"));
    if (tool.isEmpty())
        return false;

    int port = 3050;
    QString host = QStringLiteral("127.0.0.1");
    QFile conf(root + QStringLiteral("/firebird.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        static const QRegularExpression setting(QStringLiteral("^\\s*(\\w+)\\s*=\\s*(\\S+)\\s*$"));
        for (const QByteArray &raw : conf.readAll().split('\n')) {
            const QRegularExpressionMatch m = setting.match(QString::fromUtf8(raw));
            if (!m.hasMatch())
                continue;
            if (m.captured(1).compare(QLatin1String("RemoteServicePort"), Qt::CaseInsensitive) == 0) {
                bool ok = false;
                const int p = m.captured(2).toInt(&ok);
                if (ok && p > 0 && p < 65536)
                    port = p;
            } else if (m.captured(1).compare(QLatin1String("RemoteBindAddress"), Qt::CaseInsensitive) == 0) {
                const QString a = m.captured(2);
                static const QRegularExpression ipv4(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
                if (ipv4.match(a).hasMatch() && a != QLatin1String("0.0.0.0"))
                    host = a;
            }
        }
    }

    // The environment password takes precedence; ROOT/password is read only when the environment
    // has none.
    QString password = EnvironmentPassword();
    if (password.isEmpty()) {
        QFile f(root + QStringLiteral("/password"));
        if (f.open(QIODevice::ReadOnly))
            password = QString::fromUtf8(f.readAll()).trimmed();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An ISC_USER already set in the environment is kept.
    if (!env.contains(QStringLiteral("ISC_USER")))
        env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    // In the environment, never on the command line where every user sees it.
    env.insert(QStringLiteral("ISC_PASSWORD"), password);
    env.insert(QStringLiteral("FIREBIRD"), root);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(tool, {QStringLiteral("%1/%2:service_mgr").arg(host).arg(port), QStringLiteral("info_get_env")});
    // A server that does not answer within ten seconds counts as not this root, and the process is
    // killed so that it does not outlive the call.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QString l = QString::fromLocal8Bit(line).trimmed();
        // The text after the 12 characters of "Server root:" is the folder the server reports;
        // only the first such line decides the result.
        if (l.startsWith(QLatin1String("Server root:")))
            return canonical(l.mid(12).trimmed()) == canonical(root);
    }
    return false;
}

} // namespace db::sql
