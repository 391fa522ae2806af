// A change left half done by a writer that is gone is undone before any
// other handle reads or writes under a record or header lock, under the
// locks that needs; an undo that fails refuses the table with the repair
// command; journals never replace or remove another's; in sync mode the
// folder is flushed and a failed flush never reports a change that stays.
#include "CodePages.h"
#include "JournalTestUtil.h"
#include "Table.h"
#include "xbase/Journal.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace db;
using namespace db::xbase;
using namespace xbtest;
using namespace jtest;

namespace {

// Runs the worker that kills itself at write `n` of `op` on `dbf`.
bool killAt(const QString &dbf, const QString &op, int n)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(XBASE_WORKER), {QStringLiteral("killat"), dbf, op, QString::number(n), QStringLiteral("whole")});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::CrashExit;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

uint32_t countOnDisk(const QString &dbf)
{
    const QByteArray b = fileBytes(dbf);
    return qFromLittleEndian<uint32_t>(b.constData() + 4);
}

// An append that fails at its last tag write, and whose undo fails as well
// (every write fails from there on, as on a full disk).
QString failAppendAndUndo(XbaseTable &t, int writes)
{
    // Left in place after the return: the disk stays full.
    SetWriteHook([seen = 0, writes](const QString &, int64_t, const void *, int64_t) mutable {
        if (++seen >= writes - 1)
            throw EDatabaseError(QStringLiteral("No space left on device"));
    });
    QString message;
    try {
        runOp(t, QStringLiteral("append"));
    } catch (const EDatabaseError &e) {
        message = e.Message();
    }
    return message;
}

} // namespace

class TestXbaseRecovery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { rtl::SetOemCodePage(850); }
    void cleanup()
    {
        SetWriteHook({});
        SetSyncHook({});
        XbaseTable::SetSyncWrites(false);
    }

    // A handle open before another process dies at write n of a change
    // makes the same change: it never builds on the dead one's bytes, and
    // the table ends as after one change.
    void openHandleUndoesAtLock_data()
    {
        QTest::addColumn<QString>("op");
        for (const QString &op : kOps)
            QTest::newRow(qPrintable(op)) << op;
    }

    void openHandleUndoesAtLock()
    {
        QFETCH(QString, op);
        QTemporaryDir dir;
        const Expected e = expectedFor(dir.path(), op);
        for (int n = 1; n <= e.writes; ++n) {
            const QString dbf = freshCopy(dir.path() + QStringLiteral("/run%1").arg(n));
            {
                XbaseTable b(dbf, XbaseTable::Options{false, false});
                QVERIFY(killAt(dbf, op, n));
                runOp(b, op);
            }
            const QString got = stateOf(dbf);
            QVERIFY2(got == e.after, qPrintable(QStringLiteral("other writer killed at write %1 of %2: %3")
                                                    .arg(n).arg(e.writes).arg(firstDifference(got, e.after))));
            if (n == e.writes - 1) {
                const QString outside = outsideReadersAgree(dbf);
                QVERIFY2(outside.isEmpty(), qPrintable(outside));
            }
        }
    }

    // Reads without a lock from the first record on (a table opened before
    // the writer died, read-only or not) do not meet its half-done change.
    void openTableWalksUndone_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("reader") << true;
        QTest::newRow("writer") << false;
    }

    void openTableWalksUndone()
    {
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        const QString dbf = freshCopy(dir.path());
        QString before;
        {
            XbaseTable t(dbf, XbaseTable::Options{true, false});
            std::vector<uint8_t> rec(size_t(t.Dbf().RecordLength()));
            t.Dbf().ReadRecord(kSpanning, rec.data());
            before = QString::fromLatin1(reinterpret_cast<const char *>(rec.data() + 1), 3);
        }
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("FIRMAS.DAT"));
        t.SetReadOnly(readOnly);
        t.Open();
        QVERIFY(killAt(dbf, QStringLiteral("edit"), 3));
        for (t.First(); !t.Eof() && t.RecNo() < int(kSpanning);)
            t.Next();
        QCOMPARE(t.RecNo(), int(kSpanning));
        QCOMPARE(t.FieldByName(QStringLiteral("CODIGO_EMP"))->AsString(), before);
        t.Close();
        QVERIFY(TableJournal::Files(dbf).isEmpty());
    }

    // An undo that fails (full disk) leaves the table refused, naming the
    // repair command, to openers and open handles alike; once writes work
    // again the next one undoes it.
    void failedUndoRefusesTable()
    {
        QTemporaryDir dir;
        const Expected e = expectedFor(dir.path(), QStringLiteral("append"));
        const QString dbf = freshCopy(dir.path() + QStringLiteral("/t"));
        XbaseTable other(dbf, XbaseTable::Options{false, false});
        XbaseTable x(dbf, XbaseTable::Options{false, false});
        const QString message = failAppendAndUndo(x, e.writes);
        QVERIFY2(message.contains(QLatin1String("qvutil dbf repair")), qPrintable(message));
        // Still a full disk.
        for (bool readOnly : {false, true}) {
            try {
                XbaseTable t(dbf, XbaseTable::Options{readOnly, false});
                QFAIL(readOnly ? "a reader opened the half-done table" : "a writer opened the half-done table");
            } catch (const EDatabaseError &err) {
                QVERIFY2(err.Message().contains(QLatin1String("qvutil dbf repair")), qPrintable(err.Message()));
            }
        }
        try {
            other.LockRecord(5, 0);
            QFAIL("an open handle locked a record of the half-done table");
        } catch (const EDatabaseError &err) {
            QVERIFY2(err.Message().contains(QLatin1String("qvutil dbf repair")), qPrintable(err.Message()));
        }
        SetWriteHook({});
        QVERIFY(other.LockRecord(5, 0));
        other.UnlockRecord(5);
        const QString got = stateOf(dbf);
        QVERIFY2(got == e.before, qPrintable(firstDifference(got, e.before)));
    }

    // The undo of a failed append, tried again, waits for the header lock
    // like any recovery: never cut back while another handle holds it.
    void retriedUndoTakesHeaderLock()
    {
        QTemporaryDir dir;
        const Expected e = expectedFor(dir.path(), QStringLiteral("append"));
        const QString dbf = freshCopy(dir.path() + QStringLiteral("/t"));
        XbaseTable holder(dbf, XbaseTable::Options{false, false});
        XbaseTable x(dbf, XbaseTable::Options{false, false});
        QVERIFY(!failAppendAndUndo(x, e.writes).isEmpty());
        SetWriteHook({});
        const uint32_t half = countOnDisk(dbf);
        QVERIFY(holder.Dbf().LockHeader(0));
        std::vector<uint8_t> rec(size_t(x.Dbf().RecordLength()));
        if (x.LockRecord(5, 0)) {
            x.Dbf().ReadRecord(5, rec.data());
            std::vector<uint8_t> after = rec;
            after[0] = '*';
            try {
                x.Update(5, rec.data(), after.data());
            } catch (const EDatabaseError &) {
            }
            x.UnlockRecord(5);
        }
        QCOMPARE(countOnDisk(dbf), half);
        holder.Dbf().UnlockHeader();
        QVERIFY(x.LockRecord(5, 0));
        QCOMPARE(countOnDisk(dbf), half - 1);
        x.UnlockRecord(5);
    }

    // A file already at a journal's name (a gone writer's) is neither
    // replaced nor removed; a journal removes only the file it created.
    void journalNamesNeverCollide()
    {
        QTemporaryDir dir;
        const QString dbf = freshCopy(dir.path());
        JournalEntry entry;
        entry.kind = JournalEntry::Edit;
        entry.recno = 1;
        entry.before.assign(10, 'b');
        entry.after.assign(10, 'a');
        const QString taken = TableJournal::PathOf(dbf, 7);
        {
            QFile f(taken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("ORPHAN");
        }
        {
            TableJournal j(dbf, 7);
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, j.Begin(entry, false));
            QCOMPARE(fileBytes(taken), QByteArray("ORPHAN"));
        }
        QCOMPARE(fileBytes(taken), QByteArray("ORPHAN"));
        const QString mine = TableJournal::PathOf(dbf, 8);
        {
            TableJournal j(dbf, 8);
            j.Begin(entry, false);
            j.Commit(false);
            QFile::remove(mine);
            QFile f(mine);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("OTHER");
        }
        QCOMPARE(fileBytes(mine), QByteArray("OTHER"));
    }

    // In sync mode the folder is flushed once a journal is created (before
    // its entry) and once it is removed.
    void folderFlushedInSyncMode()
    {
        QTemporaryDir dir;
        const QString dbf = freshCopy(dir.path());
        const QString folder = QFileInfo(dbf).absolutePath();
        XbaseTable::SetSyncWrites(true);
        QStringList synced;
        SetSyncHook([&](const QString &path) { synced << path; });
        {
            XbaseTable t(dbf, XbaseTable::Options{false, false});
            runOp(t, QStringLiteral("edit-nokey"));
            const QString journal = TableJournal::Files(dbf).value(0);
            QVERIFY(!journal.isEmpty());
            QVERIFY2(synced.contains(folder), qPrintable(synced.join(QLatin1Char(' '))));
            QVERIFY(synced.indexOf(folder) < synced.indexOf(journal));
            synced.clear();
        }
        QCOMPARE(synced.value(synced.size() - 1), folder);
    }

    // A flush of the completion mark that fails: the change is undone, so
    // the failure reported is the truth.
    void failedMarkFlushUndoes()
    {
        QTemporaryDir dir;
        const Expected e = expectedFor(dir.path(), QStringLiteral("edit"));
        const QString dbf = freshCopy(dir.path() + QStringLiteral("/t"));
        XbaseTable::SetSyncWrites(true);
        int journalSyncs = 0;
        SetSyncHook([&](const QString &path) {
            if (path.endsWith(QLatin1String(".qvj")) && ++journalSyncs == 2)
                throw EDatabaseError(QStringLiteral("Input/output error"));
        });
        {
            XbaseTable t(dbf, XbaseTable::Options{false, false});
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, runOp(t, QStringLiteral("edit")));
        }
        QCOMPARE(journalSyncs, 3);
        const QString got = stateOf(dbf);
        QVERIFY2(got == e.before, qPrintable(firstDifference(got, e.before)));
        QVERIFY(TableJournal::Files(dbf).isEmpty());
    }

    // A second opener, reader or writer, waits while the first undoes a
    // dead writer's change: it never reads it half undone.
    void secondOpenerWaits_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("reader") << true;
        QTest::newRow("writer") << false;
    }

    void secondOpenerWaits()
    {
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        const Expected e = expectedFor(dir.path(), QStringLiteral("edit"));
        const QString dbf = freshCopy(dir.path() + QStringLiteral("/t"));
        QVERIFY(killAt(dbf, QStringLiteral("edit"), 3));
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(QStringLiteral(XBASE_WORKER), {QStringLiteral("slowrecover"), dbf});
        QVERIFY(first.waitForReadyRead(30000));
        QCOMPARE(first.readLine().trimmed(), QByteArray("opening"));
        QThread::msleep(100);
        QString got;
        if (readOnly) {
            got = stateOf(dbf);
        } else {
            XbaseTable second(dbf, XbaseTable::Options{false, false});
            got = stateOf(dbf);
        }
        QVERIFY2(got == e.before, qPrintable(firstDifference(got, e.before)));
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
    }

    // The same while the first has claimed the journal and not yet the
    // header lock (another process holds it): the journal's flock must not
    // make it look like a live writer's to the second.
    void secondOpenerWaitsForClaim_data() { secondOpenerWaits_data(); }

    void secondOpenerWaitsForClaim()
    {
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        const Expected e = expectedFor(dir.path(), QStringLiteral("edit"));
        const QString dbf = freshCopy(dir.path() + QStringLiteral("/t"));
        QVERIFY(killAt(dbf, QStringLiteral("edit"), 3));
        TableLockFile lockFile(dbf, true);
        QVERIFY(lockFile.LockRecovery(true, 0));
        std::vector<TableJournal::Orphan> claimed = TableJournal::ClaimOrphans(dbf);
        QCOMPARE(claimed.size(), size_t(1));
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral("state"), dbf};
        if (!readOnly)
            args << QStringLiteral("writer");
        second.start(QStringLiteral(XBASE_WORKER), args);
        QVERIFY(second.waitForStarted());
        QThread::msleep(500);
        TableJournal::Release(claimed[0], false);
        lockFile.UnlockRecovery();
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        const QString got = QString::fromLatin1(second.readAllStandardOutput());
        QVERIFY2(got == e.before, qPrintable(firstDifference(got, e.before)));
    }
};

QTEST_GUILESS_MAIN(TestXbaseRecovery)
#include "tst_xbaserecovery.moc"
