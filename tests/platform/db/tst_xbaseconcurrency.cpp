// Two processes on one table lose nothing; a process killed while writing
// leaves a table that opens with every record it had completed.
#include "TableDefs.h"
#include "CodePages.h"
#include "Table.h"
#include "XbaseCheck.h"
#include "XbaseTestUtil.h"
#include "XbaseTools.h"
#include "xbase/XbaseTable.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace db;
using namespace db::xbase;
using namespace xbtest;

using testdefs::fd;

namespace {

// The one record, ID 0 named CONTADOR with SALDO 0, is the counter that the workers raise; every
// other record comes from a worker.
void makeShared(const QString &dir)
{
    TTable t;
    t.SetDatabaseName(dir);
    t.SetTableName(QStringLiteral("SHARED.DBF"));
    t.SetTableType(ttFoxPro);
    t.FieldDefs() = {fd("ID", ftInteger), fd("NOME", ftString, 60), fd("SALDO", ftInteger)};
    TIndexDef id, nome;
    id.Name = QStringLiteral("ID");
    id.Fields = QStringLiteral("ID");
    nome.Name = QStringLiteral("NOME");
    nome.Fields = QStringLiteral("NOME");
    nome.Options = ixCaseInsensitive;
    t.IndexDefs() = {id, nome};
    t.CreateTable();
    t.Open();
    t.Append();
    t.FieldByName(QStringLiteral("ID"))->SetAsInteger(0);
    t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("CONTADOR"));
    t.FieldByName(QStringLiteral("SALDO"))->SetAsInteger(0);
    t.Post();
}

// Returns the first tag whose own Check finds a fault, prefixed with the tag's name, or an empty
// string when all pass.
QString checkTags(const QString &dbf, bool strict)
{
    XbaseTable table(dbf, XbaseTable::Options{true, false});
    for (const QString &tag : table.TagNames()) {
        const QString fault = table.FindTag(tag)->Check(strict);
        if (!fault.isEmpty())
            return tag + QStringLiteral(": ") + fault;
    }
    return QString();
}

} // namespace

class TestXbaseConcurrency : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { rtl::SetOemCodePage(850); }

    void twoProcessesLoseNothing()
    {
        QTemporaryDir dir;
        makeShared(dir.path());
        const int count = 400;
        QList<QProcess *> workers;
        for (int w = 1; w <= 2; ++w) {
            auto *p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // XBASE_WORKER is the worker program's path. Its arguments are the mode, the
            // directory, the worker number and the number of appends.
            p->start(QStringLiteral(XBASE_WORKER), {QStringLiteral("mixed"), dir.path(), QString::number(w), QString::number(count)});
            QVERIFY(p->waitForStarted());
            workers << p;
        }
        for (QProcess *p : workers) {
            // Allows up to five minutes for each worker.
            QVERIFY(p->waitForFinished(300000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("SHARED.DBF"));
        t.SetIndexName(QStringLiteral("ID"));
        t.Open();
        // The counter record plus 400 appends from each of the two workers gives 801 records.
        QCOMPARE(t.RecordCount(), 1 + 2 * count);
        // No increment lost: each worker added one per append.
        QVERIFY(t.FindKey({0}));
        QCOMPARE(t.FieldByName(QStringLiteral("SALDO"))->AsInteger(), 2 * count);
        // Every append of both workers there once, found through the tag.
        for (int w = 1; w <= 2; ++w)
            for (int n = 0; n < count; ++n)
                QVERIFY2(t.FindKey({w * 100000 + n}), qPrintable(QStringLiteral("record %1 of worker %2 missing").arg(n).arg(w)));
        // Closed first, so the checks below open their own handles on a table this process no
        // longer holds.
        t.Close();
        const QString dbf = QDir(dir.path()).filePath(QStringLiteral("SHARED.DBF"));
        const QString tags = checkTags(dbf, true);
        QVERIFY2(tags.isEmpty(), qPrintable(tags));
        const QString missing = missingReaders();
        // Unlike the check test, missing outside readers are a failure here, not a reason to skip.
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("outside readers missing, install the Debian packages: ") + missing));
        XbaseTable table(dbf, XbaseTable::Options{true, false});
        for (const QString &tag : {QStringLiteral("ID"), QStringLiteral("NOME")}) {
            // ID is an integer tag and is read as numeric keys ("N"); NOME holds character keys
            // ("C").
            const QString r = checkTag(table, tag, tag == QLatin1String("ID") ? QStringLiteral("N") : QStringLiteral("C"));
            QVERIFY2(r.isEmpty(), qPrintable(r));
        }
    }

    void killedWhileWriting_data()
    {
        // The number of complete output lines to read from the worker before killing it.
        QTest::addColumn<int>("lines");
        QTest::newRow("early") << 30;
        QTest::newRow("after splits") << 400;
        QTest::newRow("later") << 1500;
    }

    void killedWhileWriting()
    {
        QFETCH(int, lines);
        QTemporaryDir dir;
        makeShared(dir.path());
        QProcess p;
        p.start(QStringLiteral(XBASE_WORKER), {QStringLiteral("crash"), dir.path(), QStringLiteral("7")});
        QVERIFY(p.waitForStarted());
        QSet<int> appended;
        // Maps a record number to the SALDO the worker says it wrote there; a later edit of the
        // same record overwrites the earlier value.
        QHash<uint, int> edited;
        // Holds output not yet ended by a newline, so a line split across two reads is parsed only
        // once it is whole.
        QByteArray pending;
        QElapsedTimer timer;
        timer.start();
        int seen = 0;
        // Gives up after two minutes even if fewer lines have come.
        while (seen < lines && timer.elapsed() < 120000) {
            p.waitForReadyRead(1000);
            pending += p.readAllStandardOutput();
            int nl;
            while ((nl = int(pending.indexOf('\n'))) >= 0) {
                const QList<QByteArray> parts = pending.left(nl).split(' ');
                pending.remove(0, nl + 1);
                // The worker prints "A id" for an append and "E recno saldo" for an edit;
                // QList::value gives an empty array for a missing part.
                if (parts.value(0) == "A")
                    appended.insert(parts.value(1).toInt());
                else if (parts.value(0) == "E")
                    edited[parts.value(1).toUInt()] = parts.value(2).toInt();
                // Every complete line counts towards the target, whatever its kind.
                ++seen;
            }
            // The worker must still be running, or the kill would not catch it in the middle of a
            // write.
            QVERIFY2(p.state() == QProcess::Running, "the worker stopped by itself");
        }
        p.kill(); // SIGKILL, in the middle of whatever it was writing
        QVERIFY(p.waitForFinished());
        pending += p.readAllStandardOutput();
        // After the kill the rest of the output may end in a cut-off line; the size checks drop
        // lines that lack a field.
        for (const QByteArray &line : pending.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.value(0) == "A" && parts.size() == 2)
                appended.insert(parts.value(1).toInt());
            else if (parts.value(0) == "E" && parts.size() == 3)
                edited[parts.value(1).toUInt()] = parts.value(2).toInt();
        }
        // At least half the lines read must have been appends.
        QVERIFY(appended.size() >= lines / 2);

        // The table opens, and every completed record is there and findable.
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("SHARED.DBF"));
        t.SetIndexName(QStringLiteral("ID"));
        t.Open();
        // The record count includes the counter, and it may be higher than the reported appends,
        // since a record can reach the file before its line was printed.
        QVERIFY(t.RecordCount() >= appended.size() + 1);
        for (int id : appended)
            QVERIFY2(t.FindKey({id}), qPrintable(QStringLiteral("completed record %1 missing").arg(id)));
        // Edits reported as done hold, except the one the kill may have caught.
        int differing = 0;
        for (auto it = edited.constBegin(); it != edited.constEnd(); ++it) {
            // The keys of edited are record numbers, used here as bookmarks to go to each edited
            // record.
            t.SetBookmark(QByteArray::number(it.key()));
            if (t.FieldByName(QStringLiteral("SALDO"))->AsInteger() != it.value())
                ++differing;
        }
        QVERIFY2(differing <= 1, qPrintable(QStringLiteral("%1 completed edits lost").arg(differing)));
        // The name tag still walks in order and holds every record at least once.
        t.SetIndexName(QStringLiteral("NOME"));
        QSet<int> walked;
        for (t.First(); !t.Eof(); t.Next())
            walked.insert(t.FieldByName(QStringLiteral("ID"))->AsInteger());
        for (int id : appended)
            QVERIFY2(walked.contains(id), qPrintable(QStringLiteral("record %1 missing from the name order").arg(id)));
        t.Close();
        const QString dbf = QDir(dir.path()).filePath(QStringLiteral("SHARED.DBF"));
        // Strict checking is not used here, since the kill may have left the tags in a looser
        // state.
        const QString tags = checkTags(dbf, false);
        QVERIFY2(tags.isEmpty(), qPrintable(tags));
        // Outside readers open it too.
        {
            const QString missing = missingReaders();
            QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("outside readers missing, install the Debian packages: ") + missing));
            QString error;
            const QList<QJsonObject> rows = dbfRead(dbf, QStringLiteral("cp850"), &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(rows.size() - 1 >= appended.size() + 1);
            // Walks the ID tag with an outside reader, reading its keys as numbers.
            const QList<PerlEntry> perl = perlWalk(QDir(dir.path()).filePath(QStringLiteral("SHARED.CDX")),
                                                   QStringLiteral("ID"), QStringLiteral("N"), &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(perl.size() >= appended.size() + 1);
        }
        // And it goes on working.
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("ID"))->SetAsInteger(999999);
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("DEPOIS"));
        t.Post();
        QVERIFY(t.FindKey({QStringLiteral("DEPOIS")}));
    }
};

QTEST_GUILESS_MAIN(TestXbaseConcurrency)
#include "tst_xbaseconcurrency.moc"
