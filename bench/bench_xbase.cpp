// xBase engine on a generated 100,000-record FoxPro table: full scan, walk in
// tag order, seek, append; and, on the same file in the same run,
// python3-dbfread (full scan) and perl XBase::Index (tag walk) through a
// subprocess, timed inside the subprocess (manual time).
#include "CodePages.h"
#include "DateTime.h"
#include "Table.h"
#include "TableCreators.h"
#include "xbase/FieldCodec.h"
#include "xbase/Journal.h"
#include "xbase/XbaseTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace db;
using namespace db::xbase;

namespace {

constexpr int kRecords = 100000;

const char *const kNames[] = {"MERCADO", "FARMÁCIA", "PADARIA", "AÇOUGUE", "ÓTICA", "CONSTRUTORA", "PAPELARIA",
                              "AUTO PEÇAS", "SÃO JOÃO", "EMPRESA"};

struct Fixture {
    QTemporaryDir dir;
    QString file;
    int records;

    explicit Fixture(int recordCount) : records(recordCount)
    {
        rtl::SetOemCodePage(850);
        file = QDir(dir.path()).filePath(QStringLiteral("BENCH.DBF"));
        TFieldDef codigo{QStringLiteral("CODIGO"), ftString, 8};
        TFieldDef nome{QStringLiteral("NOME"), ftString, 40};
        TFieldDef valor{QStringLiteral("VALOR"), ftBCD, 12, false, 2};
        TFieldDef data{QStringLiteral("DATA"), ftDate};
        TIndexDef byCode;
        byCode.Name = QStringLiteral("CODIGO");
        byCode.Fields = QStringLiteral("CODIGO");
        TIndexDef byName;
        byName.Name = QStringLiteral("NOME");
        byName.Fields = QStringLiteral("NOME");
        byName.Options = ixCaseInsensitive;
        CreateFoxProTable(file, {codigo, nome, valor, data}, {byCode, byName});
        // Records written in one go, then the tags built from them.
        XbaseTable table(file, XbaseTable::Options{false, true});
        DbfFile &dbf = table.Dbf();
        FieldCodec codec(dbf);
        QRandomGenerator rng(42);
        QByteArray block;
        std::vector<uint8_t> rec(size_t(dbf.RecordLength()));
        for (int i = 0; i < records; ++i) {
            dbf.BlankRecord(rec.data());
            codec.SetString(0, rec.data(), QStringLiteral("%1").arg(i * 7 % records, 8, 10, QLatin1Char('0')));
            codec.SetString(1, rec.data(), QString::fromUtf8(kNames[rng.bounded(10)]) + QStringLiteral(" %1").arg(rng.bounded(1000000)));
            codec.SetNumber(2, rec.data(), double(int(rng.bounded(2000000)) - 1000000) / 100.0);
            codec.SetDateTime(3, rec.data(), rtl::EncodeDate(2000, 1, 1) + rng.bounded(9000));
            block.append(reinterpret_cast<const char *>(rec.data()), qsizetype(rec.size()));
        }
        QFile f(file);
        f.open(QIODevice::ReadWrite);
        f.seek(dbf.HeaderLength());
        f.write(block);
        f.write("\x1A");
        f.seek(4);
        const uint32_t n = records;
        const char count[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
        f.write(count, 4);
        f.close();
        dbf.RefreshRecordCount();
        table.Reindex();
    }
};

Fixture &fixture()
{
    static Fixture f(kRecords);
    return f;
}

// The same layout with a million records (61 MB, more than the record
// cache's default budget), made when a benchmark first asks for it.
Fixture &bigFixture()
{
    static Fixture f(1000000);
    return f;
}

std::unique_ptr<TTable> openTable(const QString &index, Fixture &fx = fixture())
{
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(fx.dir.path());
    t->SetTableName(QStringLiteral("BENCH.DBF"));
    t->SetIndexName(index);
    t->Open();
    return t;
}

void BM_FullScan(benchmark::State &state, Fixture &(*fx)())
{
    auto t = openTable(QString(), fx());
    const int records = fx().records;
    TField *codigo = t->FieldByName(QStringLiteral("CODIGO"));
    TField *valor = t->FieldByName(QStringLiteral("VALOR"));
    for (auto _ : state) {
        int n = 0;
        double sum = 0;
        for (t->First(); !t->Eof(); t->Next()) {
            benchmark::DoNotOptimize(codigo->AsString());
            sum += valor->AsFloat();
            ++n;
        }
        benchmark::DoNotOptimize(sum);
        if (n != records)
            state.SkipWithError("wrong record count");
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK_CAPTURE(BM_FullScan, 100k, fixture)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullScan, 1M, bigFixture)->Unit(benchmark::kMillisecond);

// Tag order, reading every record (the same two fields as the scan); the
// records come through the record cache while it has room.
void BM_TagWalk(benchmark::State &state, Fixture &(*fx)())
{
    auto t = openTable(QStringLiteral("NOME"), fx());
    const int records = fx().records;
    TField *codigo = t->FieldByName(QStringLiteral("CODIGO"));
    TField *valor = t->FieldByName(QStringLiteral("VALOR"));
    for (auto _ : state) {
        int n = 0;
        double sum = 0;
        for (t->First(); !t->Eof(); t->Next()) {
            benchmark::DoNotOptimize(codigo->AsString());
            sum += valor->AsFloat();
            ++n;
        }
        benchmark::DoNotOptimize(sum);
        if (n != records)
            state.SkipWithError("wrong record count");
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK_CAPTURE(BM_TagWalk, 100k, fixture)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TagWalk, 1M, bigFixture)->Unit(benchmark::kMillisecond);

// The same walk with no record cache: one read per record.
void BM_TagWalkUncached(benchmark::State &state)
{
    const size_t budget = DbfFile::CacheBudget();
    DbfFile::SetCacheBudget(0);
    BM_TagWalk(state, fixture);
    DbfFile::SetCacheBudget(budget);
}
BENCHMARK(BM_TagWalkUncached)->Unit(benchmark::kMillisecond);

void BM_Seek(benchmark::State &state, Fixture &(*fx)())
{
    auto t = openTable(QStringLiteral("CODIGO"), fx());
    const int records = fx().records;
    // Random codes made before timing: the loop times FindKey alone.
    QRandomGenerator rng(7);
    QList<QVariant> keys;
    for (int i = 0; i < 65536; ++i)
        keys.append(QStringLiteral("%1").arg(rng.bounded(records), 8, 10, QLatin1Char('0')));
    qsizetype next = 0;
    for (auto _ : state) {
        if (!t->FindKey({keys[next]}))
            state.SkipWithError("key not found");
        next = (next + 1) & 65535;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Seek, 100k, fixture)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Seek, 1M, bigFixture)->Unit(benchmark::kMicrosecond);

// A writable copy of the fixture's table opened as a shared table.
std::unique_ptr<TTable> openCopy(const QTemporaryDir &dir)
{
    for (const char *ext : {".DBF", ".CDX"})
        QFile::copy(QDir(fixture().dir.path()).filePath(QStringLiteral("BENCH") + QLatin1String(ext)),
                    QDir(dir.path()).filePath(QStringLiteral("BENCH") + QLatin1String(ext)));
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(dir.path());
    t->SetTableName(QStringLiteral("BENCH.DBF"));
    t->Open();
    return t;
}

// Appends to a copy, both tags kept up to date, with the record locks, index
// locks and rollback journal a shared table takes; state.range(0) = 1 flushes
// every change to the disk (fsync).
void BM_Append(benchmark::State &state)
{
    QTemporaryDir dir;
    auto t = openCopy(dir);
    XbaseTable::SetSyncWrites(state.range(0) != 0);
    QRandomGenerator rng(9);
    int i = 0;
    for (auto _ : state) {
        t->Append();
        t->FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("N%1").arg(i++, 7, 10, QLatin1Char('0')));
        t->FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromUtf8(kNames[rng.bounded(10)]) + QStringLiteral(" NOVO %1").arg(rng.bounded(1000000)));
        t->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(i * 0.5);
        t->Post();
    }
    XbaseTable::SetSyncWrites(false);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Append)->ArgName("fsync")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Edits a random record's name (its NOME key moves), journal as above.
void BM_Edit(benchmark::State &state)
{
    QTemporaryDir dir;
    auto t = openCopy(dir);
    XbaseTable::SetSyncWrites(state.range(0) != 0);
    QRandomGenerator rng(11);
    for (auto _ : state) {
        t->SetBookmark(QByteArray::number(1 + rng.bounded(kRecords)));
        t->Edit();
        t->FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromUtf8(kNames[rng.bounded(10)]) + QStringLiteral(" EDITADO %1").arg(rng.bounded(1000000)));
        t->Post();
    }
    XbaseTable::SetSyncWrites(false);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Edit)->ArgName("fsync")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The journal's own share of a change: writing an edit's entry (both record
// images) and marking it complete.
void BM_JournalEntry(benchmark::State &state)
{
    QTemporaryDir dir;
    TableJournal journal(QDir(dir.path()).filePath(QStringLiteral("BENCH.DBF")), 0);
    JournalEntry e;
    e.kind = JournalEntry::Edit;
    e.recno = 1;
    e.before.assign(69, ' ');
    e.after.assign(69, 'x');
    const bool sync = state.range(0) != 0;
    for (auto _ : state) {
        journal.Begin(e, sync);
        journal.Commit(sync);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JournalEntry)->ArgName("fsync")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A record lock taken and let go: the FoxPro lock alone (check 0), or as
// XbaseTable takes it (check 1), looking for a gone writer's change to undo
// first; `writers` other processes are registered writers of the table, so
// the check tests each one's life lock.
void BM_RecordLock(benchmark::State &state)
{
    QTemporaryDir dir;
    auto t = openCopy(dir);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("BENCH.DBF"));
    std::vector<pid_t> others;
    for (int i = 0; i < state.range(1); ++i) {
        int ready[2];
        if (::pipe(ready) != 0)
            break;
        const pid_t pid = ::fork();
        if (pid == 0) {
            TableLockFile lockFile(path, true);
            lockFile.Register();
            (void)!::write(ready[1], "x", 1);
            for (;;)
                ::pause();
        }
        char c;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
        ::close(ready[1]);
        others.push_back(pid);
    }
    XbaseTable table(path, XbaseTable::Options{false, false});
    // This handle registered too, as a writer is after its first change.
    std::vector<uint8_t> rec(size_t(table.Dbf().RecordLength()));
    table.Dbf().ReadRecord(1, rec.data());
    table.LockRecord(1, 1000);
    table.Update(1, rec.data(), rec.data());
    table.UnlockRecord(1);
    const bool check = state.range(0) != 0;
    uint32_t r = 0;
    for (auto _ : state) {
        r = r % 1000 + 1;
        const bool ok = check ? table.LockRecord(r, 1000) : table.Dbf().LockRecord(r, 1000);
        if (!ok) {
            state.SkipWithError("lock not had");
            break;
        }
        table.UnlockRecord(r);
    }
    for (pid_t pid : others) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordLock)->ArgNames({"check", "writers"})->Args({0, 0})->Args({1, 0})->Args({1, 1})->Args({1, 4})->Unit(benchmark::kMicrosecond);

// Runs an outside reader that prints the seconds its own work took.
void outside(benchmark::State &state, const QString &program, const QStringList &args)
{
    for (auto _ : state) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError(("reader failed: " + p.readAllStandardError().left(200)).constData());
            return;
        }
        const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
        if (out.size() != 2 || out[1].toInt() != kRecords) {
            state.SkipWithError("reader saw the wrong number of records");
            return;
        }
        state.SetIterationTime(out[0].toDouble());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Dbfread_FullScan(benchmark::State &state)
{
    const QString script = QStringLiteral(
        "import sys, time\n"
        "from dbfread import DBF\n"
        "t0 = time.perf_counter()\n"
        "n = 0\n"
        "for r in DBF(sys.argv[1], encoding='cp850'):\n"
        "    n += 1\n"
        "print(time.perf_counter() - t0, n)\n");
    outside(state, QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, fixture().file});
}
BENCHMARK(BM_Dbfread_FullScan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PerlXBase_TagWalk(benchmark::State &state)
{
    const QString script = QStringLiteral(
        "use strict; use XBase; use XBase::Index; use Time::HiRes qw(time);\n"
        "my $t0 = time;\n"
        "my $i = XBase::Index->new($ARGV[0], tag => 'NOME', type => 'C') or die XBase::Index->errstr;\n"
        "$i->prepare_select; my $n = 0;\n"
        "while (my ($k, $r) = $i->fetch) { $n++ }\n"
        "printf \"%.6f %d\\n\", time - $t0, $n;\n");
    outside(state, QStringLiteral("perl"),
            {QStringLiteral("-e"), script, QDir(fixture().dir.path()).filePath(QStringLiteral("BENCH.CDX"))});
}
BENCHMARK(BM_PerlXBase_TagWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Our engine walking the same tag without reading the records, as perl does.
void BM_IndexOnlyTagWalk(benchmark::State &state)
{
    XbaseTable table(fixture().file, XbaseTable::Options{true, false});
    CdxTag *tag = table.FindTag(QStringLiteral("NOME"));
    for (auto _ : state) {
        CdxCursor c(*tag);
        int n = 0;
        for (bool ok = c.First(); ok; ok = c.Next()) {
            benchmark::DoNotOptimize(c.Key());
            ++n;
        }
        if (n != kRecords)
            state.SkipWithError("wrong key count");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_IndexOnlyTagWalk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
