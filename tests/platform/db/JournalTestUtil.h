#pragma once
// Fixture copies, expected states and outside readers for the journal and
// recovery tests.
#include "JournalOps.h"
#include "XbaseCheck.h"
#include "XbaseTestUtil.h"
#include "xbase/SharedFile.h"

#include <QDir>
#include <QString>
#include <QStringList>

namespace jtest {

using namespace xbtest;

inline QString freshCopy(const QString &dir)
{
    QDir().mkpath(dir);
    if (!copyFixture(QStringLiteral("firmas"), dir))
        return QString();
    return QDir(dir).filePath(QStringLiteral("FIRMAS.DAT"));
}

// Our records and tag walks against dbfread's and perl's; empty when they agree.
inline QString outsideReadersAgree(const QString &dbf)
{
    const QString missing = missingReaders();
    if (!missing.isEmpty())
        return QStringLiteral("outside readers missing; install the Debian packages: %1").arg(missing);
    const QFileInfo fi(dbf);
    const QString records = compareWithDbfread(fi.absolutePath(), fi.fileName());
    if (!records.isEmpty())
        return records;
    XbaseTable t(dbf, XbaseTable::Options{true, false});
    for (const QString &name : t.TagNames()) {
        QList<QPair<uint32_t, QByteArray>> ours;
        CdxCursor c(*t.FindTag(name));
        for (bool ok = c.First(); ok; ok = c.Next())
            ours.append({c.Recno(), c.Key()});
        QString error;
        const QList<PerlEntry> perl = perlWalk(t.Index()->Path(), name, QStringLiteral("C"), &error);
        if (!error.isEmpty())
            return QStringLiteral("perl: %1").arg(error);
        if (perl.size() != ours.size())
            return QStringLiteral("tag %1: perl walks %2 keys, we %3").arg(name).arg(perl.size()).arg(ours.size());
        for (int i = 0; i < ours.size(); ++i)
            if (perl[i].recno != ours[i].first || perl[i].key.trimmed() != ours[i].second.trimmed())
                return QStringLiteral("tag %1: entry %2 differs for perl").arg(name).arg(i);
    }
    return QString();
}

inline const QStringList kOps{QStringLiteral("append"), QStringLiteral("edit"), QStringLiteral("edit-nokey"), QStringLiteral("delete")};

struct Expected {
    QString before, after;
    int writes = 0;
};

// The states before and after a change on a fresh copy, and its write count.
inline Expected expectedFor(const QString &root, const QString &op)
{
    Expected e;
    const QString dbf = freshCopy(root + QStringLiteral("/count-") + op);
    e.before = stateOf(dbf);
    SetWriteHook([&](const QString &, int64_t, const void *, int64_t) { ++e.writes; });
    {
        XbaseTable t(dbf, XbaseTable::Options{false, false});
        runOp(t, op);
    }
    SetWriteHook({});
    e.after = stateOf(dbf);
    return e;
}

} // namespace jtest
