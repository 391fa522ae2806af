// Several writers on a hot set of records, one of them killed (SIGKILL) at
// each write in turn and at random moments while the other goes on: every
// change a writer completed is there afterwards, none is built on another's
// unfinished bytes, and every tag agrees with the records, for us and for
// the outside readers. QV_MULTIKILL_ROUNDS=N adds N random rounds (a longer
// run by hand).
#include "CodePages.h"
#include "Table.h"
#include "TableDefs.h"
#include "XbaseCheck.h"
#include "XbaseTestUtil.h"
#include "XbaseTools.h"
#include "xbase/XbaseTable.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>

using namespace db;
using namespace db::xbase;
using namespace xbtest;
using testdefs::fd;

namespace {

constexpr int kHot = 10;

void makeHot(const QString &dir)
{
    TTable t;
    t.SetDatabaseName(dir);
    t.SetTableName(QStringLiteral("HOT.DBF"));
    t.SetTableType(ttFoxPro);
    t.FieldDefs() = {fd("ID", ftInteger), fd("NOME", ftString, 40), fd("SALDO", ftInteger)};
    t.IndexDefs() = {testdefs::ix("ID", "ID"), testdefs::ix("NOME", "NOME", ixCaseInsensitive)};
    t.CreateTable();
    t.Open();
    for (int i = 1; i <= kHot; ++i) {
        t.Append();
        t.FieldByName(QStringLiteral("ID"))->SetAsInteger(i);
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("HOT %1").arg(i));
        t.FieldByName(QStringLiteral("SALDO"))->SetAsInteger(0);
        t.Post();
    }
}

// What a writer's log says it completed, and the change it had begun.
struct Done {
    QHash<int, int> edits; // record -> completed increments
    QSet<int> appends;
    QByteArray begun;      // "E <recno>" / "A <id>" begun and not logged done, or empty
};

Done readLog(const QString &path)
{
    Done d;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return d;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> p = line.split(' ');
        if (p.value(0) == "B") {
            d.begun = p.value(1) + ' ' + p.value(2);
        } else if (p.value(0) == "E" && p.size() == 2) {
            ++d.edits[p[1].toInt()];
            d.begun.clear();
        } else if (p.value(0) == "A" && p.size() == 2) {
            d.appends.insert(p[1].toInt());
            d.begun.clear();
        }
    }
    return d;
}

QProcess *startWriter(QObject *parent, const QString &dir, int worker, int killAt)
{
    auto *p = new QProcess(parent);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("hot"), dir, QString::number(worker), QDir(dir).filePath(QStringLiteral("log%1").arg(worker))};
    if (killAt > 0)
        args << QString::number(killAt);
    p->start(QStringLiteral(XBASE_WORKER), args);
    return p;
}

bool waitForLogLines(const QString &path, int lines, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.readAll().count('\n') >= lines)
            return true;
        QThread::msleep(5);
    }
    return false;
}

// The state after the round against the writers' logs; empty when it holds.
// `exact`: the killed writer's begun change is known unfinished (killed
// before one of its writes), else it may have completed.
QString checkRound(const QString &dir, const QList<int> &workers, int killed, bool exact, bool outside)
{
    const QString dbf = QDir(dir).filePath(QStringLiteral("HOT.DBF"));
    QHash<int, int> increments;
    QSet<int> appends;
    QByteArray begun;
    for (int w : workers) {
        const Done d = readLog(QDir(dir).filePath(QStringLiteral("log%1").arg(w)));
        for (auto it = d.edits.constBegin(); it != d.edits.constEnd(); ++it)
            increments[it.key()] += it.value();
        appends.unite(d.appends);
        if (w == killed)
            begun = d.begun;
        else if (!d.begun.isEmpty())
            return QStringLiteral("writer %1 left a change unfinished: %2").arg(w).arg(QString::fromLatin1(d.begun));
    }
    // The next project opener (it undoes what the killed writer left).
    TTable t;
    t.SetDatabaseName(dir);
    t.SetTableName(QStringLiteral("HOT.DBF"));
    t.SetShowDeleted(true);
    t.Open();
    QSet<int> seen;
    for (t.First(); !t.Eof(); t.Next()) {
        const int id = t.FieldByName(QStringLiteral("ID"))->AsInteger();
        if (seen.contains(id))
            return QStringLiteral("record %1 twice").arg(id);
        seen.insert(id);
        if (id >= 1 && id <= kHot) {
            const int saldo = t.FieldByName(QStringLiteral("SALDO"))->AsInteger();
            const int want = increments.value(id);
            const bool maybe = !exact && begun == "E " + QByteArray::number(id);
            if (saldo != want && !(maybe && saldo == want + 1))
                return QStringLiteral("record %1: SALDO %2, completed increments %3 (%4)")
                    .arg(id).arg(saldo).arg(want).arg(saldo < want ? QStringLiteral("a completed change lost")
                                                                   : QStringLiteral("built on unfinished bytes"));
        } else if (!appends.contains(id) && !(!exact && begun == "A " + QByteArray::number(id))) {
            return QStringLiteral("record %1 was never completed").arg(id);
        }
    }
    for (int id : appends)
        if (!seen.contains(id))
            return QStringLiteral("completed append %1 lost").arg(id);
    for (int i = 1; i <= kHot; ++i)
        if (!seen.contains(i))
            return QStringLiteral("hot record %1 lost").arg(i);
    // Every tag finds exactly the records.
    for (const QString &tag : {QStringLiteral("ID"), QStringLiteral("NOME")}) {
        t.SetIndexName(tag);
        int walked = 0;
        for (t.First(); !t.Eof(); t.Next())
            ++walked;
        if (walked != seen.size())
            return QStringLiteral("tag %1 walks %2 records of %3").arg(tag).arg(walked).arg(seen.size());
    }
    t.Close();
    const DbfCheckReport report = CheckTable(dbf);
    if (!report.Clean())
        return QStringLiteral("check: %1").arg(report.Text());
    if (outside) {
        const QString missing = missingReaders();
        if (!missing.isEmpty())
            return QStringLiteral("outside readers missing, install the Debian packages: %1").arg(missing);
        const QString records = compareWithDbfread(dir, QStringLiteral("HOT.DBF"));
        if (!records.isEmpty())
            return records;
        XbaseTable table(dbf, XbaseTable::Options{true, false});
        for (const QString &tag : {QStringLiteral("ID"), QStringLiteral("NOME")}) {
            const QString r = checkTag(table, tag, tag == QLatin1String("ID") ? QStringLiteral("N") : QStringLiteral("C"));
            if (!r.isEmpty())
                return r;
        }
    }
    return QString();
}

// One round: writer 1 works; writer 2 starts, and is killed at its write
// `killAt` (or after `killAfterMs`); writer 1 goes on 300 ms and stops.
QString round(QObject *parent, const QString &dir, int killAt, int killAfterMs, bool outside)
{
    makeHot(dir);
    QProcess *survivor = startWriter(parent, dir, 1, 0);
    if (!waitForLogLines(QDir(dir).filePath(QStringLiteral("log1")), 6, 30000))
        return QStringLiteral("the first writer does not work");
    QProcess *victim = startWriter(parent, dir, 2, killAt);
    if (killAt <= 0) {
        waitForLogLines(QDir(dir).filePath(QStringLiteral("log2")), 2, 30000);
        QThread::msleep(uint(killAfterMs));
        ::kill(pid_t(victim->processId()), SIGKILL);
    }
    if (!victim->waitForFinished(60000))
        return QStringLiteral("the second writer was not killed");
    if (victim->exitStatus() != QProcess::CrashExit)
        return QStringLiteral("the second writer ended by itself (%1) before its write %2").arg(victim->exitCode()).arg(killAt);
    QThread::msleep(300);
    QFile(QDir(dir).filePath(QStringLiteral("stop"))).open(QIODevice::WriteOnly);
    if (!survivor->waitForFinished(60000) || survivor->exitStatus() != QProcess::NormalExit || survivor->exitCode() != 0)
        return QStringLiteral("the surviving writer failed");
    return checkRound(dir, {1, 2}, 2, killAt > 0, outside);
}

} // namespace

class TestXbaseMultiKill : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { rtl::SetOemCodePage(850); }

    // Killed before each of its first writes in turn: the journal's, the
    // record's, the header's, each index page's, the completion mark's.
    void killedAtEachWrite()
    {
        const int writes = qEnvironmentVariableIntValue("QV_MULTIKILL_WRITES") > 0
            ? qEnvironmentVariableIntValue("QV_MULTIKILL_WRITES") : 30;
        for (int n = 1; n <= writes; ++n) {
            QTemporaryDir dir;
            const QString fault = round(this, dir.path(), n, 0, n % 10 == 0);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("killed at write %1: %2").arg(n).arg(fault)));
        }
    }

    void killedAtRandom()
    {
        const int rounds = qEnvironmentVariableIntValue("QV_MULTIKILL_ROUNDS") > 0
            ? qEnvironmentVariableIntValue("QV_MULTIKILL_ROUNDS") : 5;
        QRandomGenerator rng(20261213);
        for (int r = 1; r <= rounds; ++r) {
            QTemporaryDir dir;
            const int after = int(rng.bounded(5, 200));
            const QString fault = round(this, dir.path(), 0, after, r == rounds || r % 10 == 0);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("round %1, killed after %2 ms: %3").arg(r).arg(after).arg(fault)));
        }
    }
};

QTEST_GUILESS_MAIN(TestXbaseMultiKill)
#include "tst_xbasemultikill.moc"
