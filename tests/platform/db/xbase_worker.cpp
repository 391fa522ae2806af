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
#include "CodePages.h"
#include "JournalOps.h"
#include "Table.h"
#include "xbase/SharedFile.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QFile>
#include <QThread>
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    rtl::SetOemCodePage(850);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: xbase_worker mixed|crash <dir> <worker> [count]\n");
        return 2;
    }
    const QString mode = args[1];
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
