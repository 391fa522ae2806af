#pragma once
// Helpers shared by the xBase tests: fixture copies and the outside readers
// (python3-dbfread for records, perl XBase::Index for tags).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace xbtest {

inline QString fixtureDir(const QString &name)
{
    return QStringLiteral(QV_FIXTURES_DIR) + QStringLiteral("/xbase/") + name;
}

inline QString readerScript(const QString &name)
{
    return QStringLiteral(QV_SOURCE_DIR) + QStringLiteral("/tests/platform/db/readers/") + name;
}

/// Copies the files of a fixture folder into `dir` (writable copies).
inline bool copyFixture(const QString &name, const QString &dir)
{
    const QDir src(fixtureDir(name));
    if (!src.exists())
        return false;
    for (const QString &f : src.entryList(QDir::Files)) {
        const QString to = QDir(dir).filePath(f);
        QFile::remove(to);
        if (!QFile::copy(src.filePath(f), to))
            return false;
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return true;
}

struct Run {
    bool ok = false;
    QByteArray out;
    QByteArray err;
};

inline Run run(const QString &program, const QStringList &args, int timeoutMs = 300000)
{
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(10000)) {
        r.err = "cannot start " + program.toUtf8();
        return r;
    }
    p.waitForFinished(timeoutMs);
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

/// Empty when both outside readers are installed, else what is missing.
inline QString missingReaders()
{
    QString missing;
    if (!run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbfread")}).ok)
        missing += QStringLiteral("python3-dbfread ");
    if (!run(QStringLiteral("perl"), {QStringLiteral("-MXBase::Index"), QStringLiteral("-e1")}).ok)
        missing += QStringLiteral("libdbd-xbase-perl");
    return missing;
}

/// One entry of a tag as perl XBase::Index walks it.
struct PerlEntry {
    quint32 recno;
    QByteArray key;
};

inline QList<PerlEntry> perlWalk(const QString &cdx, const QString &tag, const QString &type, QString *error)
{
    QList<PerlEntry> list;
    const Run r = run(QStringLiteral("perl"), {readerScript(QStringLiteral("cdx_walk.pl")), cdx, tag, type});
    if (!r.ok) {
        *error = QString::fromUtf8(r.err);
        return list;
    }
    for (const QByteArray &line : r.out.split('\n')) {
        if (line.isEmpty())
            continue;
        const int tab = int(line.indexOf('\t'));
        list.append({line.left(tab).toUInt(), line.mid(tab + 1)});
    }
    return list;
}

/// Tag name -> (key expression, FOR expression) as perl reads them.
inline QList<QStringList> perlTags(const QString &cdx, QString *error)
{
    QList<QStringList> tags;
    const Run r = run(QStringLiteral("perl"), {readerScript(QStringLiteral("cdx_tags.pl")), cdx});
    if (!r.ok) {
        *error = QString::fromUtf8(r.err);
        return tags;
    }
    for (const QByteArray &line : r.out.split('\n'))
        if (!line.isEmpty())
            tags.append(QString::fromLatin1(line).split(QLatin1Char('\t')));
    return tags;
}

/// Records as dbfread reads them: the first object holds "fields", then one
/// object per record (live ones first) with "_deleted".
inline QList<QJsonObject> dbfRead(const QString &dbf, const QString &encoding, QString *error)
{
    QList<QJsonObject> rows;
    const Run r = run(QStringLiteral("/usr/bin/python3"), {readerScript(QStringLiteral("dbf_records.py")), dbf, encoding});
    if (!r.ok) {
        *error = QString::fromUtf8(r.err);
        return rows;
    }
    for (const QByteArray &line : r.out.split('\n'))
        if (!line.isEmpty())
            rows.append(QJsonDocument::fromJson(line).object());
    return rows;
}

} // namespace xbtest
