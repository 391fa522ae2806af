// Helper process for the concurrency tests: works on a shared table.
//   xbase_worker mixed <dir> <worker> <count>  appends <count> records and
//       adds 1 to SALDO of record 1 <count> times, interleaved
//   xbase_worker crash <dir> <worker>          appends and edits until
//       killed, printing "A <id>" or "E <recno> <saldo>" after each change
//   xbase_worker killat <dbf> <change> <n> whole|tear  runs one change of
//       JournalOps.h and kills itself (SIGKILL) at its n-th write, before it
//       or torn: after its bytes up to the first 4 KiB boundary of the file
//       inside it (where the kernel may cut a write short), or after all of
//       it when it crosses none
//   xbase_worker churn <dbf> <log> <seed>      appends, edits and deletes
//       at random until killed; logs "B <change>" before each and "D" after
//   xbase_worker hot <dir> <worker> <log> [kill at write]  edits (SALDO + 1,
//       a new NOME) and appends on the ten first records of HOT.DBF through
//       TTable until <dir>/stop exists; logs "B ..." before each change and
//       "E <recno>" or "A <id>" after it, flushed to the disk; with a write
//       number it kills itself (SIGKILL) before that write of the engine
//   xbase_worker slowrecover <dbf>  opens the table for writing, pausing
//       0.8 s before the first write (of the undo), after printing "undoing";
//       prints "opening" first
//   xbase_worker state <dbf> [writer]  prints the table as an opener sees it
//       (jtest::stateOf), after opening it for writing first with "writer"
//   xbase_worker verify <dbf> <pristine dbf> <log>  exit 0 when the table
//       holds exactly the changes the log completed (or those and the one
//       begun, which is then marked done), and its tags agree with it
#include "CodePages.h"
#include "JournalOps.h"
#include "Table.h"
#include "XbaseTools.h"
#include "xbase/SharedFile.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QDir>
#include <QFile>
#include <QThread>
#include <memory>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace db;

namespace {

void editWithRetry(TTable &t, uint32_t recno, const std::function<void()> &change)
{
    for (int attempt = 0;; ++attempt) {
        t.SetBookmark(QByteArray::number(recno));
        try {
            t.Edit();
        } catch (const EDatabaseError &) {
            if (attempt > 5000)
                throw;
            QThread::usleep(200);
            continue;
        }
        change();
        t.Post();
        return;
    }
}

QString nameOf(int worker, int n, QRandomGenerator &rng)
{
    return QStringLiteral("W%1 %2 %3").arg(worker).arg(rng.bounded(100000000)).arg(n);
}

void logLine(int fd, const QByteArray &line)
{
    const QByteArray l = line + '\n';
    if (::write(fd, l.constData(), size_t(l.size())) != l.size())
        std::perror("log");
}

// One line of the churn log: "A <code> <name>", "E <recno> <code> <name>" or "X <recno>".
struct Change {
    char kind = 0;
    uint32_t recno = 0;
    QByteArray code, name;
};

Change parseChange(const QByteArray &line)
{
    Change c;
    const QList<QByteArray> p = line.split('\t');
    c.kind = p.value(0).isEmpty() ? 0 : p[0][0];
    if (c.kind == 'A') {
        c.code = p.value(1);
        c.name = p.value(2);
    } else {
        c.recno = p.value(1).toUInt();
        c.code = p.value(2);
        c.name = p.value(3);
    }
    return c;
}

int churn(const QString &dbf, const QString &logPath, quint32 seed)
{
    const int fd = ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0)
        return 2;
    QRandomGenerator rng(seed);
    xbase::XbaseTable t(dbf, xbase::XbaseTable::Options{false, false});
    std::vector<uint8_t> rec(size_t(t.Dbf().RecordLength()));
    for (;;) {
        const uint32_t count = t.Dbf().RefreshRecordCount();
        const int pick = int(rng.bounded(10));
        const QByteArray code = QByteArray::number(rng.bounded(1000)).rightJustified(3, '0');
        const QByteArray name = "EMPRESA " + QByteArray::number(rng.bounded(100000000)) + " LTDA";
        if (pick < 6 || count == 0) {
            logLine(fd, "B\tA\t" + code + '\t' + name);
            t.Dbf().BlankRecord(rec.data());
            jtest::setField(t, rec, "CODIGO_EMP", code);
            jtest::setField(t, rec, "NOME_EMP", name);
            jtest::setField(t, rec, "STATUS_EMP", "A");
            t.Append(rec);
        } else {
            const uint32_t r = 1 + rng.bounded(count);
            if (!t.LockRecord(r, 2000))
                return 1;
            t.Dbf().ReadRecord(r, rec.data());
            std::vector<uint8_t> after = rec;
            if (pick < 9) {
                logLine(fd, "B\tE\t" + QByteArray::number(r) + '\t' + code + '\t' + name);
                jtest::setField(t, after, "CODIGO_EMP", code);
                jtest::setField(t, after, "NOME_EMP", name);
            } else {
                logLine(fd, "B\tX\t" + QByteArray::number(r));
                after[0] = after[0] == '*' ? ' ' : '*';
            }
            t.Update(r, rec.data(), after.data());
            t.UnlockRecord(r);
        }
        logLine(fd, "D");
    }
}

int verify(const QString &dbf, const QString &pristine, const QString &logPath)
{
    struct Row {
        bool deleted;
        QByteArray code, name;
        bool operator==(const Row &o) const { return deleted == o.deleted && code == o.code && name == o.name; }
    };
    auto rowsOf = [](xbase::XbaseTable &t) {
        std::vector<Row> rows;
        std::vector<uint8_t> rec(size_t(t.Dbf().RecordLength()));
        const int c = t.Dbf().FieldIndex(QStringLiteral("CODIGO_EMP")), n = t.Dbf().FieldIndex(QStringLiteral("NOME_EMP"));
        const auto &f = t.Dbf().Fields();
        for (uint32_t r = 1; r <= t.Dbf().RefreshRecordCount(); ++r) {
            t.Dbf().ReadRecord(r, rec.data());
            auto text = [&](int i) {
                return QByteArray(reinterpret_cast<const char *>(rec.data()) + f[size_t(i)].Offset, f[size_t(i)].Length).trimmed();
            };
            rows.push_back({rec[0] == '*', text(c), text(n)});
        }
        return rows;
    };
    std::vector<Row> model;
    {
        xbase::XbaseTable p(pristine, xbase::XbaseTable::Options{true, false});
        model = rowsOf(p);
    }
    QFile log(logPath);
    QList<QByteArray> lines;
    if (log.open(QIODevice::ReadOnly))
        lines = log.readAll().split('\n');
    log.close();
    auto apply = [](std::vector<Row> &m, const Change &c) {
        if (c.kind == 'A')
            m.push_back({false, c.code, c.name});
        else if (c.recno >= 1 && c.recno <= m.size()) {
            if (c.kind == 'E') {
                m[c.recno - 1].code = c.code;
                m[c.recno - 1].name = c.name;
            } else {
                m[c.recno - 1].deleted = !m[c.recno - 1].deleted;
            }
        }
    };
    Change pending;
    bool hasPending = false;
    for (const QByteArray &line : lines) {
        if (line.startsWith("B\t")) {
            pending = parseChange(line.mid(2));
            hasPending = true;
        } else if (line == "D" && hasPending) {
            apply(model, pending);
            hasPending = false;
        }
    }
    std::vector<Row> actual;
    {
        xbase::XbaseTable t(dbf, xbase::XbaseTable::Options{true, false});
        actual = rowsOf(t);
    }
    bool same = actual == model;
    if (!same && hasPending) {
        std::vector<Row> withPending = model;
        apply(withPending, pending);
        if (actual == withPending) {
            same = true;
            const int fd = ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_APPEND);
            logLine(fd, "D");
            ::close(fd);
        }
    }
    if (!same) {
        std::printf("records differ from the last completed state: %zu records, %zu expected\n", actual.size(), model.size());
        return 1;
    }
    const db::DbfCheckReport report = db::CheckTable(dbf);
    if (!report.Clean()) {
        std::printf("%s", report.Text().toUtf8().constData());
        return 1;
    }
    std::printf("ok %zu records\n", actual.size());
    return 0;
}

void killAtWrite(int at)
{
    if (at <= 0)
        return;
    static int seen = 0;
    xbase::SetWriteHook([at](const QString &, int64_t, const void *, int64_t) {
        if (++seen == at)
            ::kill(::getpid(), SIGKILL);
    });
}

int hot(const QString &dir, int worker, const QString &logPath, int killAt)
{
    const int fd = ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0)
        return 2;
    auto log = [fd](const QByteArray &line) {
        logLine(fd, line);
        ::fdatasync(fd);
    };
    QRandomGenerator rng(quint32(worker * 7919 + QCoreApplication::applicationPid()));
    TTable t;
    t.SetDatabaseName(dir);
    t.SetTableName(QStringLiteral("HOT.DBF"));
    // Records are found by number: a read without the lock may meet another
    // writer's record before its new key is in the tag.
    t.Open();
    killAtWrite(killAt);
    const QString stop = QDir(dir).filePath(QStringLiteral("stop"));
    for (int seq = 1; !QFile::exists(stop); ++seq) {
        if (rng.bounded(4) == 0) {
            const int id = worker * 1000000 + seq;
            log("B A " + QByteArray::number(id));
            t.Append();
            t.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("W%1 A%2").arg(worker).arg(seq));
            t.FieldByName(QStringLiteral("SALDO"))->SetAsInteger(0);
            t.Post();
            log("A " + QByteArray::number(id));
            continue;
        }
        const uint32_t r = 1 + rng.bounded(10u);
        log("B E " + QByteArray::number(r));
        editWithRetry(t, r, [&] {
            TField *s = t.FieldByName(QStringLiteral("SALDO"));
            s->SetAsInteger(s->AsInteger() + 1);
            t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("W%1 E%2 %3").arg(worker).arg(seq).arg(rng.bounded(1000)));
        });
        log("E " + QByteArray::number(r));
    }
    return 0;
}

int slowRecover(const QString &dbf)
{
    bool paused = false;
    xbase::SetWriteHook([&](const QString &, int64_t, const void *, int64_t) {
        if (paused)
            return;
        paused = true;
        std::printf("undoing\n");
        std::fflush(stdout);
        QThread::msleep(800);
    });
    std::printf("opening\n");
    std::fflush(stdout);
    xbase::XbaseTable t(dbf, xbase::XbaseTable::Options{false, false});
    return paused ? 0 : 3;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    rtl::SetOemCodePage(850);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: xbase_worker mixed|crash <dir> <worker> [count]\n");
        return 2;
    }
    const QString mode = args[1];
    if (mode == QLatin1String("churn"))
        return churn(args[2], args.value(3), args.value(4).toUInt());
    if (mode == QLatin1String("hot")) {
        try {
            return hot(args[2], args[3].toInt(), args.value(4), args.value(5).toInt());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "xbase_worker: %s\n", e.what());
            return 1;
        }
    }
    if (mode == QLatin1String("slowrecover"))
        return slowRecover(args[2]);
    if (mode == QLatin1String("state")) {
        try {
            std::unique_ptr<xbase::XbaseTable> writer;
            if (args.value(3) == QLatin1String("writer"))
                writer = std::make_unique<xbase::XbaseTable>(args[2], xbase::XbaseTable::Options{false, false});
            std::printf("%s", jtest::stateOf(args[2]).toLatin1().constData());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "xbase_worker: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (mode == QLatin1String("verify"))
        return verify(args[2], args.value(3), args.value(4));
    if (mode == QLatin1String("killat")) {
        const int at = args.value(4).toInt();
        const bool tear = args.value(5) == QLatin1String("tear");
        int seen = 0;
        xbase::SetWriteHook([&](const QString &path, int64_t offset, const void *data, int64_t len) {
            if (++seen != at)
                return;
            if (tear && data && len > 0) {
                const int64_t boundary = (offset / 4096 + 1) * 4096;
                const int64_t part = boundary < offset + len ? boundary - offset : len;
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
                if (fd >= 0 && ::pwrite(fd, data, size_t(part), offset) < 0)
                    std::perror("pwrite");
            }
            ::kill(::getpid(), SIGKILL);
        });
        try {
            xbase::XbaseTable t(args[2], xbase::XbaseTable::Options{false, false});
            jtest::runOp(t, args[3]);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "xbase_worker: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    const int worker = args[3].toInt();
    QRandomGenerator rng(quint32(worker * 7919 + QCoreApplication::applicationPid()));
    try {
        TTable t;
        t.SetDatabaseName(args[2]);
        t.SetTableName(QStringLiteral("SHARED.DBF"));
        t.SetIndexName(QStringLiteral("NOME"));
        t.Open();
        if (mode == QLatin1String("mixed")) {
            const int count = args.value(4).toInt();
            for (int n = 0; n < count; ++n) {
                t.Append();
                t.FieldByName(QStringLiteral("ID"))->SetAsInteger(worker * 100000 + n);
                t.FieldByName(QStringLiteral("NOME"))->SetAsString(nameOf(worker, n, rng));
                t.FieldByName(QStringLiteral("SALDO"))->SetAsInteger(0);
                t.Post();
                editWithRetry(t, 1, [&] {
                    TField *s = t.FieldByName(QStringLiteral("SALDO"));
                    s->SetAsInteger(s->AsInteger() + 1);
                });
            }
            return 0;
        }
        if (mode == QLatin1String("crash")) {
            for (int n = 0;; ++n) {
                t.Append();
                const int id = worker * 100000 + n;
                t.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
                t.FieldByName(QStringLiteral("NOME"))->SetAsString(nameOf(worker, n, rng));
                t.FieldByName(QStringLiteral("SALDO"))->SetAsInteger(n);
                t.Post();
                std::printf("A %d\n", id);
                std::fflush(stdout);
                if (n % 3 == 0 && n > 0) {
                    const uint32_t r = 1 + rng.bounded(uint32_t(t.RecNo()));
                    int saldo = 0;
                    editWithRetry(t, r, [&] {
                        saldo = int(rng.bounded(1000000));
                        t.FieldByName(QStringLiteral("SALDO"))->SetAsInteger(saldo);
                        t.FieldByName(QStringLiteral("NOME"))->SetAsString(nameOf(worker, n, rng));
                    });
                    std::printf("E %u %d\n", r, saldo);
                    std::fflush(stdout);
                }
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "xbase_worker: %s\n", e.what());
        return 1;
    }
    return 2;
}
