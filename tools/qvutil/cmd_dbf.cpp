// dbf fields|csv|check|repair: a table's structure, its records as CSV in a
// tag's order, or its damage found and repaired.
#include "Command.h"

#include "DbTypes.h"
#include "XbaseTools.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace qvutil {

namespace {

const char *const kUsage = "usage: qvutil dbf fields TABLE\n"
                           "       qvutil dbf csv TABLE [--tag TAG] [--deleted] [--no-header] [--separator C] [OUT]\n"
                           "       qvutil dbf check TABLE\n"
                           "       qvutil dbf repair TABLE";

// Exit codes of check and repair: clean, damage found (left after a
// repair), the table cannot be read.
constexpr int kCheckClean = 0;
constexpr int kCheckDamaged = 1;
constexpr int kCheckUnreadable = 2;

int runCheck(const QString &table, bool repair)
{
    db::DbfCheckReport report;
    try {
        report = repair ? db::RepairTable(table) : db::CheckTable(table);
    } catch (const rtl::Exception &e) {
        PrintError(e.Message());
        return kCheckUnreadable;
    }
    const QByteArray text = report.Text().toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    if (!report.Readable)
        return kCheckUnreadable;
    return report.Problems.isEmpty() ? kCheckClean : kCheckDamaged;
}

int runDbf(const QStringList &args)
{
    const QStringList verbs{QStringLiteral("fields"), QStringLiteral("csv"), QStringLiteral("check"), QStringLiteral("repair")};
    if (args.size() < 2 || !verbs.contains(args[0])) {
        PrintError(QString::fromLatin1(kUsage));
        return ExitUsage;
    }
    const QString table = args[1];
    if (args[0] == QLatin1String("check") || args[0] == QLatin1String("repair")) {
        if (args.size() != 2) {
            PrintError(QString::fromLatin1(kUsage));
            return kCheckUnreadable;
        }
        return runCheck(table, args[0] == QLatin1String("repair"));
    }
    try {
        if (args[0] == QLatin1String("fields")) {
            if (args.size() != 2) {
                PrintError(QString::fromLatin1(kUsage));
                return ExitUsage;
            }
            const QByteArray text = db::DbfStructure(table).toUtf8();
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            return ExitOk;
        }
        QString tag, out;
        db::CsvOptions options;
        for (int i = 2; i < args.size(); ++i) {
            const QString &a = args[i];
            if (a == QLatin1String("--tag") && i + 1 < args.size()) {
                tag = args[++i];
            } else if (a == QLatin1String("--deleted")) {
                options.IncludeDeleted = true;
            } else if (a == QLatin1String("--no-header")) {
                options.Header = false;
            } else if (a == QLatin1String("--separator") && i + 1 < args.size() && args[i + 1].size() == 1) {
                options.Separator = args[++i].at(0);
            } else if (!a.startsWith(QLatin1String("--")) && out.isEmpty()) {
                out = a;
            } else {
                PrintError(QString::fromLatin1(kUsage));
                return ExitUsage;
            }
        }
        if (out.isEmpty() || out == QLatin1String("-")) {
            QFile stdoutFile;
            if (!stdoutFile.open(stdout, QIODevice::WriteOnly))
                return ExitUsage;
            db::WriteDbfCsv(stdoutFile, table, tag, options);
            return ExitOk;
        }
        QSaveFile file(out);
        if (!file.open(QIODevice::WriteOnly)) {
            PrintError(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
            return ExitUsage;
        }
        db::WriteDbfCsv(file, table, tag, options);
        if (!file.commit()) {
            PrintError(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
            return ExitUsage;
        }
        return ExitOk;
    } catch (const rtl::Exception &e) {
        PrintError(e.Message());
        return ExitFailed;
    }
}

const CommandRegistration reg({"dbf", "fields TABLE | csv TABLE [--tag TAG] [--deleted] [--no-header] [--separator C] [OUT]"
                                      " | check TABLE | repair TABLE",
                               "lists a DBF table's fields and tags, dumps its records as CSV in a tag's order, "
                               "or checks its tags and records against each other and repairs them",
                               runDbf});

} // namespace

} // namespace qvutil
