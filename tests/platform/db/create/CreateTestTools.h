#pragma once
// Helpers shared by the table creation tests.
#include "DbTypes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace createtest {

inline db::TFieldDef Field(const QString &name, db::TFieldType type, int size = 0, bool required = false)
{
    db::TFieldDef f;
    f.Name = name;
    f.DataType = type;
    f.Size = size;
    f.Required = required;
    return f;
}

inline db::TIndexDef Index(const QString &name, const QString &fields, db::TIndexOptions options = {})
{
    db::TIndexDef i;
    i.Name = name;
    i.Fields = fields;
    i.Options = options;
    return i;
}

/// Every entry of a folder (hidden ones too) with a digest of its contents.
inline QMap<QString, QByteArray> Snapshot(const QString &dir)
{
    QMap<QString, QByteArray> out;
    const QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &n : names) {
        QFile f(QDir(dir).filePath(n));
        QByteArray digest;
        if (f.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        out.insert(n, digest);
    }
    return out;
}

inline QStringList Entries(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ProcessResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ProcessResult Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    ProcessResult r;
    if (!p.waitForStarted(30000)) {
        r.err = "cannot start " + program.toUtf8();
        return r;
    }
    p.waitForFinished(120000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace createtest
