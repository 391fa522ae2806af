// A change cut short at any of its writes (a failed write, or the process
// killed there) leaves the table and its tags as they were before it, for
// us and for the outside readers; damaged index pages are errors, not
// memory faults.
#include "CodePages.h"
#include "JournalOps.h"
#include "JournalTestUtil.h"
#include "XbaseCheck.h"
#include "XbaseTestUtil.h"
#include "xbase/Journal.h"
#include "xbase/SharedFile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace db;
using namespace db::xbase;
using namespace xbtest;
using namespace jtest;

class TestXbaseJournal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { rtl::SetOemCodePage(850); }
    void cleanup() { SetWriteHook({}); }

    // Write n of a change fails: once (the writer undoes it at once), or
    // from then on (as if the process had died: the next opener undoes it).
    void failAtEachWrite_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("sticky");
        for (const QString &op : kOps) {
            QTest::newRow(qPrintable(op + QStringLiteral(" once"))) << op << false;
            QTest::newRow(qPrintable(op + QStringLiteral(" dead"))) << op << true;
        }
    }

    void failAtEachWrite()
    {
        QFETCH(QString, op);
        QFETCH(bool, sticky);
        QTemporaryDir dir;
        const Expected e = expectedFor(dir.path(), op);
        QVERIFY(e.before != e.after);
        QVERIFY2(e.writes >= 3, qPrintable(QString::number(e.writes)));
        for (int n = 1; n <= e.writes; ++n) {
            const QString dbf = freshCopy(dir.path() + QStringLiteral("/run%1").arg(n));
            int seen = 0;
            SetWriteHook([&](const QString &, int64_t, const void *, int64_t) {
                ++seen;
                if (seen == n || (sticky && seen > n))
                    throw EDatabaseError(QStringLiteral("simulated write failure"));
            });
            bool failed = false;
            try {
                XbaseTable t(dbf, XbaseTable::Options{false, false});
                runOp(t, op);
            } catch (const EDatabaseError &) {
                failed = true;
            }
            SetWriteHook({});
            QVERIFY2(failed, qPrintable(QStringLiteral("write %1 of %2 failed silently").arg(n).arg(e.writes)));
            // Dead writer: its journal (written at the first write) is left behind.
            if (sticky)
                QCOMPARE(TableJournal::Files(dbf).size(), n > 1 ? 1 : 0);
            else
                QVERIFY(TableJournal::Files(dbf).isEmpty());
            const QString got = stateOf(dbf);
            QVERIFY2(got == e.before, qPrintable(QStringLiteral("failure at write %1 of %2: %3")
                                                     .arg(n).arg(e.writes).arg(firstDifference(got, e.before))));
            QVERIFY(TableJournal::Files(dbf).isEmpty());
            if (sticky || n == e.writes) {
                const QString outside = outsideReadersAgree(dbf);
                QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("write %1: %2").arg(n).arg(outside)));
            }
        }
    }

    // The same change, completed after an earlier one was undone, leaves no
    // stale key behind (a later edit must not turn one into a duplicate).
    void completedAfterUndo()
    {
        QTemporaryDir dir;
        const Expected e = expectedFor(dir.path(), QStringLiteral("edit"));
        const QString dbf = freshCopy(dir.path() + QStringLiteral("/t"));
        int seen = 0;
        SetWriteHook([&](const QString &, int64_t, const void *, int64_t) {
            if (++seen >= 4)
                throw EDatabaseError(QStringLiteral("simulated write failure"));
        });
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, [&] {
            XbaseTable t(dbf, XbaseTable::Options{false, false});
            runOp(t, QStringLiteral("edit"));
        }());
        SetWriteHook({});
        {
            XbaseTable t(dbf, XbaseTable::Options{false, false});
            runOp(t, QStringLiteral("edit"));
        }
        const QString got = stateOf(dbf);
        QVERIFY2(got == e.after, qPrintable(firstDifference(got, e.after)));
    }

    // A journal whose writer still lives is left alone by other openers.
    void liveJournalIsKept()
    {
        QTemporaryDir dir;
        const QString dbf = freshCopy(dir.path());
        const QString before = stateOf(dbf);
        XbaseTable writer(dbf, XbaseTable::Options{false, false});
        runOp(writer, QStringLiteral("edit-nokey"));
        QCOMPARE(TableJournal::Files(dbf).size(), 1);
        QVERIFY(!TableJournal::HasOrphans(dbf));
        const QString during = stateOf(dbf);
        QVERIFY(during != before);
        QCOMPARE(TableJournal::Files(dbf).size(), 1);
    }

    // The process is killed (SIGKILL) at each write of a change, before the
    // write or during it (cut at a 4 KiB boundary: a torn record). Killed
    // during its last write (the journal's completion mark) the change is
    // complete.
    void killAtEachWrite_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("tear");
        for (const QString &op : kOps) {
            QTest::newRow(qPrintable(op + QStringLiteral(" before write"))) << op << false;
            QTest::newRow(qPrintable(op + QStringLiteral(" torn write"))) << op << true;
        }
    }

    void killAtEachWrite()
    {
        QFETCH(QString, op);
        QFETCH(bool, tear);
        QTemporaryDir dir;
        {
            XbaseTable t(freshCopy(dir.path() + QStringLiteral("/layout")), XbaseTable::Options{true, false});
            const int64_t start = t.Dbf().HeaderLength() + int64_t(kSpanning - 1) * t.Dbf().RecordLength();
            QVERIFY2(start / 4096 != (start + t.Dbf().RecordLength() - 1) / 4096, "the record changed does not span a 4 KiB boundary");
        }
        const Expected e = expectedFor(dir.path(), op);
        for (int n = 1; n <= e.writes + 1; ++n) {
            const QString dbf = freshCopy(dir.path() + QStringLiteral("/kill%1").arg(n));
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QStringLiteral(XBASE_WORKER), {QStringLiteral("killat"), dbf, op, QString::number(n),
                                                   tear ? QStringLiteral("tear") : QStringLiteral("whole")});
            QVERIFY(p.waitForFinished(60000));
            const bool killed = p.exitStatus() == QProcess::CrashExit;
            QCOMPARE(killed, n <= e.writes);
            if (!killed)
                QCOMPARE(p.exitCode(), 0);
            const QString got = stateOf(dbf);
            const QString &want = killed && !(tear && n == e.writes) ? e.before : e.after;
            QVERIFY2(got == want, qPrintable(QStringLiteral("killed at write %1 of %2: %3")
                                                 .arg(n).arg(e.writes).arg(firstDifference(got, want))));
            const QString outside = outsideReadersAgree(dbf);
            QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("write %1: %2").arg(n).arg(outside)));
        }
    }

    // With writes flushed to the disk the results are the same.
    void syncedWrites()
    {
        QTemporaryDir dir;
        const Expected e = expectedFor(dir.path(), QStringLiteral("append"));
        const QString dbf = freshCopy(dir.path() + QStringLiteral("/s"));
        XbaseTable::SetSyncWrites(true);
        {
            XbaseTable t(dbf, XbaseTable::Options{false, false});
            runOp(t, QStringLiteral("append"));
        }
        XbaseTable::SetSyncWrites(false);
        QCOMPARE(stateOf(dbf), e.after);
    }
};

QTEST_GUILESS_MAIN(TestXbaseJournal)
#include "tst_xbasejournal.moc"
