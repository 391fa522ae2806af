// The company register's workload on both back ends: a FIRMAS table as a
// DBF/CDX in a folder and as a table on a Firebird server (the private one of
// scripts/firebird.sh, named by QVUTEIS_FB_ROOT): appends, seeks by code, and
// eight client processes editing a hot set of ten companies.
#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "ServerMigration.h"
#include "Table.h"
#include "XbaseTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>

using namespace db;

namespace {

// Row count of the shared fixtures; BM_CompanySeek draws codes only from 1..kRows, so every key it
// seeks was appended by the fixture.
constexpr int kRows = 2000;

// Empty when QVUTEIS_FB_ROOT is unset; Fixture then builds only the DBF, and needServer skips the
// server runs.
QString fbRoot() { return QFile::decodeName(qgetenv("QVUTEIS_FB_ROOT")); }

// Reads ROOT/server.env and returns the text after the first "PORT=" line, trimmed; returns an
// empty string when the file can't be opened or has no such line.
QString fbPort()
{
    QFile env(fbRoot() + QStringLiteral("/server.env"));
    if (env.open(QIODevice::ReadOnly))
        for (const QByteArray &line : env.readAll().split('\n'))
            if (line.startsWith("PORT="))
                return QString::fromLatin1(line.mid(5)).trimmed();
    return QString();
}

// Zero-padded five-digit company code: code(7) is "00007" and code(2000) is "02000", matching the
// width-5 CODIGO_EMP field.
QString code(int i) { return QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')); }

// A FIRMAS table with `rows` companies in a fresh folder (DBF) and, when a
// server runs, in a fresh database (migrated from the DBF).
struct Fixture {
    QTemporaryDir dir;
    QString serverPath;
    std::unique_ptr<TDatabase> server;

    // Builds the DBF first and always; the server copy is made from that DBF afterwards, so both
    // back ends start with the same rows.
    explicit Fixture(int rows)
    {
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("FIRMAS.DBF"));
        t.SetTableType(ttFoxPro);
        t.FieldDefs() = {{QStringLiteral("CODIGO_EMP"), ftString, 5},  {QStringLiteral("NOME_EMP"), ftString, 50},
                         {QStringLiteral("FANT_EMP"), ftString, 50},   {QStringLiteral("CNPJ_EMP"), ftString, 18},
                         {QStringLiteral("INSC_EMP"), ftString, 20},   {QStringLiteral("STATUS_EMP"), ftString, 1},
                         {QStringLiteral("EDICOES"), ftInteger, 0}};
        // The FIRMAS tag on CODIGO_EMP is the one the seek and client runs select for FindKey;
        // NOME is keyed on UPPER(NOME_EMP).
        t.IndexDefs() = {{QStringLiteral("FIRMAS"), QStringLiteral("CODIGO_EMP"), {}, QStringLiteral("CODIGO_EMP"), {}},
                         {QStringLiteral("NOME"), QStringLiteral("UPPER(NOME_EMP)"), ixExpression,
                          QStringLiteral("UPPER(NOME_EMP)"), {}}};
        t.CreateTable();
        t.Open();
        for (int i = 1; i <= rows; ++i) {
            t.Append();
            t.FieldByName(QStringLiteral("CODIGO_EMP"))->SetAsString(code(i));
            t.FieldByName(QStringLiteral("NOME_EMP"))->SetAsString(QStringLiteral("EMPRESA %1 LTDA").arg(i));
            t.FieldByName(QStringLiteral("STATUS_EMP"))->SetAsString(QStringLiteral("A"));
            // EDICOES starts at 0, and each client edit adds one to it.
            t.FieldByName(QStringLiteral("EDICOES"))->SetAsInteger(0);
            t.Post();
        }
        t.Close();
        if (fbRoot().isEmpty())
            return;
        // The process-wide counter plus the pid keeps each Fixture's database file and BENCHSRV
        // alias distinct, even when several fixtures exist in one run.
        static int n = 0;
        const QString file = QStringLiteral("bench-%1-%2.fdb").arg(QCoreApplication::applicationPid()).arg(++n);
        QProcess p;
        p.start(QStringLiteral("bash"), {QStringLiteral(QV_SOURCE_DIR "/scripts/firebird.sh"), QStringLiteral("createdb"),
                                         fbRoot(), file});
        // If createdb fails or runs past 60 s, server stays null and serverPath stays empty, so
        // the server runs are skipped and the destructor deletes nothing.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return;
        serverPath = fbRoot() + QStringLiteral("/data/") + file;
        server = std::make_unique<TDatabase>();
        server->SetDatabaseName(QStringLiteral("BENCHSRV%1").arg(n));
        server->SetDriverName(QStringLiteral("INTRBASE"));
        server->Params().Add(QStringLiteral("SERVER NAME=127.0.0.1/%1:%2").arg(fbPort(), serverPath));
        server->Open();
        // The migrated server table is named FIRMAS, with CODIGO_EMP given as its key field.
        TMigrationOptions key;
        key.keyFields = QStringLiteral("CODIGO_EMP");
        MigrateTable(dir.filePath(QStringLiteral("FIRMAS.DBF")), *server, QStringLiteral("FIRMAS"), key);
    }
    // The database object is destroyed before its file is removed. dir is declared first, so it is
    // destroyed last and takes the DBF folder with it.
    ~Fixture()
    {
        server.reset();
        if (!serverPath.isEmpty())
            QFile::remove(serverPath);
    }
    // DatabaseName of the table on back end 0 (DBF) or 1 (server).
    QString database(int backend) const { return backend == 0 ? dir.path() : server->DatabaseName(); }
};

// Back end 0 always proceeds; back end 1 needs a Fixture that managed to open a server, otherwise
// the run is marked skipped and the benchmark returns early.
bool needServer(benchmark::State &state, const Fixture &f, int backend)
{
    if (backend == 1 && !f.server) {
        state.SkipWithError("no server: scripts/firebird.sh start ROOT and QVUTEIS_FB_ROOT=ROOT");
        return false;
    }
    return true;
}

void BM_CompanyAppend(benchmark::State &state)
{
    const int backend = int(state.range(0));
    // An empty table, so the codes appended from code(1) upward are not already present in it.
    Fixture f(0);
    if (!needServer(state, f, backend))
        return;
    TTable t;
    t.SetDatabaseName(f.database(backend));
    t.SetTableName(QStringLiteral("FIRMAS.DBF"));
    t.Open();
    int i = 0;
    // i keeps growing across iterations, so each Post gets a new code.
    for (auto _ : state) {
        t.Append();
        t.FieldByName(QStringLiteral("CODIGO_EMP"))->SetAsString(code(++i));
        t.FieldByName(QStringLiteral("NOME_EMP"))->SetAsString(QStringLiteral("EMPRESA NOVA %1").arg(i));
        t.FieldByName(QStringLiteral("STATUS_EMP"))->SetAsString(QStringLiteral("A"));
        t.Post();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompanyAppend)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CompanySeek(benchmark::State &state)
{
    const int backend = int(state.range(0));
    Fixture f(kRows);
    if (!needServer(state, f, backend))
        return;
    TTable t;
    t.SetDatabaseName(f.database(backend));
    t.SetTableName(QStringLiteral("FIRMAS.DBF"));
    t.SetIndexName(QStringLiteral("FIRMAS"));
    t.Open();
    // A fixed seed makes both back ends seek the same sequence of codes.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(1, kRows);
    for (auto _ : state) {
        const bool found = t.FindKey({code(pick(rng))});
        benchmark::DoNotOptimize(found);
        if (!found)
            state.SkipWithError("a code was not found");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompanySeek)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One client of the throughput run: `edits` edits of the hot set, each tried
// again after a clash (a record locked by another user, or changed since read).
int runClient(const QString &where, int backend, int id, int edits)
{
    std::unique_ptr<TDatabase> server;
    QString database = where;
    if (backend == 1) {
        server = std::make_unique<TDatabase>();
        server->SetDatabaseName(QStringLiteral("CLIENTE"));
        server->SetDriverName(QStringLiteral("INTRBASE"));
        server->Params().Add(QStringLiteral("SERVER NAME=127.0.0.1/%1:%2").arg(fbPort(), where));
        server->Open();
        database = server->DatabaseName();
    }
    TTable t;
    t.SetDatabaseName(database);
    t.SetTableName(QStringLiteral("FIRMAS.DBF"));
    t.SetIndexName(QStringLiteral("FIRMAS"));
    t.Open();
    int clashes = 0;
    for (int i = 0; i < edits; ++i) {
        // Each client walks the ten hot codes, with its start shifted by id: for id 3, i=0 gives
        // code(4) and i=1 gives (7+3)%10+1 = code(1).
        const QString c = code((i * 7 + id) % 10 + 1);
        for (;;) {
            try {
                // A missing code ends the client with exit status 3, which the parent reports as a
                // failed client.
                if (!t.FindKey({c}))
                    return 3;
                t.Edit();
                TField *n = t.FieldByName(QStringLiteral("EDICOES"));
                n->SetAsInteger(n->AsInteger() + 1);
                t.Post();
                break;
            } catch (const EDatabaseError &) {
                ++clashes;
                if (t.State() != dsBrowse)
                    t.Cancel();
            }
        }
    }
    // The clash count goes to stdout as one number, which the parent reads and adds up.
    std::printf("%d\n", clashes);
    return 0;
}

void BM_EightClients(benchmark::State &state)
{
    const int backend = int(state.range(0));
    const int edits = int(state.range(1));
    Fixture f(kRows);
    if (!needServer(state, f, backend))
        return;
    // Clients get the folder or the server's file path rather than the alias, because each one
    // opens its own connection.
    const QString where = backend == 0 ? f.dir.path() : f.serverPath;
    qint64 clashes = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> clients;
        for (int id = 0; id < 8; ++id) {
            auto p = std::make_unique<QProcess>();
            // Starts eight copies of this executable with five arguments after the program name,
            // which is the argc == 6 form main checks for.
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--cliente"), where, QString::number(backend), QString::number(id),
                      QString::number(edits)});
            clients.push_back(std::move(p));
        }
        for (auto &p : clients) {
            p->waitForFinished(-1);
            if (p->exitCode() != 0)
                state.SkipWithError("a client failed");
            clashes += p->readAllStandardOutput().trimmed().toLongLong();
        }
    }
    // Items are counted as edits: 3 iterations × 8 clients × 100 edits gives 2400 in total.
    state.SetItemsProcessed(state.iterations() * 8 * edits);
    state.counters["clashes"] = benchmark::Counter(double(clashes) / double(state.iterations()));
}
// Wall time is used because the work happens in child processes, whose CPU time the parent's timer
// doesn't include.
BENCHMARK(BM_EightClients)
    ->ArgNames({"server", "edits"})
    ->Args({0, 100})
    ->Args({1, 100})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Client mode is --cliente WHERE BACKEND ID EDITS; its return value becomes the exit status
    // the parent checks.
    if (argc == 6 && qstrcmp(argv[1], "--cliente") == 0) {
        QCoreApplication app(argc, argv);
        return runClient(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
