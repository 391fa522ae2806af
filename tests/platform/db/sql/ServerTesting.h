#pragma once
// The private server of the test run (scripts/firebird.sh, started by the
// ctest fixture "firebird"): databases made for a test, connections to them.
#include "Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

namespace servertesting {

inline QString root() { return QFile::decodeName(qgetenv("QVUTEIS_FB_ROOT")); }

/// Why the server cannot be used, or empty.
inline QString unavailable()
{
    if (root().isEmpty())
        return QStringLiteral("QVUTEIS_FB_ROOT is not set (run through ctest: the firebird fixture starts the server)");
    if (!QFile::exists(root() + QStringLiteral("/server.env")))
        return QStringLiteral("no server runs in %1 (scripts/firebird.sh start %1)").arg(root());
    return QString();
}

/// Creates a fresh database with isql-fb through the project's script; its path.
inline QString createDatabase(const QString &name, QString *error = nullptr)
{
    const QString file = QStringLiteral("%1-%2.fdb").arg(name).arg(QCoreApplication::applicationPid());
    const QString path = root() + QStringLiteral("/data/") + file;
    QFile::remove(path);
    QProcess p;
    p.start(QStringLiteral("bash"), {QStringLiteral(QV_FIREBIRD_SH), QStringLiteral("createdb"), root(), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        return QString();
    }
    return path;
}

/// The server's port, from its root.
inline QString port()
{
    QFile env(root() + QStringLiteral("/server.env"));
    if (env.open(QIODevice::ReadOnly))
        for (const QByteArray &line : env.readAll().split('\n'))
            if (line.startsWith("PORT="))
                return QString::fromLatin1(line.mid(5)).trimmed();
    return QString();
}

/// The server's password, from its root (made per run by the script).
inline QString password()
{
    QFile f(root() + QStringLiteral("/password"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

/// Points `db` at a server database; the password comes from the server's root.
inline void connect(db::TDatabase &db, const QString &name, const QString &path)
{
    db.SetDatabaseName(name);
    db.SetDriverName(QStringLiteral("INTRBASE"));
    db.SetLoginPrompt(false);
    db.Params().Clear();
    db.Params().Add(QStringLiteral("SERVER NAME=127.0.0.1/%1:%2").arg(port(), path));
    db.Params().Add(QStringLiteral("USER NAME=SYSDBA"));
    db.Open();
}

} // namespace servertesting
