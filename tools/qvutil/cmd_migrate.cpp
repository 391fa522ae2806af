// migrate: copies a DBF table (memo and CDX tags included) into a database server.
#include "Command.h"

#include "Database.h"
#include "DbTypes.h"
#include "ServerMigration.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace qvutil {

namespace {

const char *const kUsage = QT_TRANSLATE_NOOP("qvutil",
    "usage: qvutil migrate TABLE HOST[/PORT]:DATABASE [--table NAME] [--key FIELD[;FIELD]] [--replace]\n"
    "                      [--user NAME] [--batch ROWS]\n"
    "The password comes from QVUTEIS_FB_PASSWORD (or ISC_PASSWORD, or the password file of the\n"
    "server that QVUTEIS_FB_ROOT names); it is never taken from the command line.");

// Draws a 40-column bar on the standard error and returns to the line start with '\r', so each
// call redraws it in place. Example: 250 of 1000 gives 250 × 40 / 1000 = 10 '#', 30 spaces and
// 25%. A total of 0 shows a full bar at 100%.
void progressBar(qint64 done, qint64 total)
{
    const int width = 40;
    // done * width is worked out in qint64 before the division, so large row counts do not
    // overflow an int.
    const int filled = total > 0 ? int(done * width / total) : width;
    std::fprintf(stderr, "\r[%s%s] %3d%% %lld/%lld", std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(width - filled), ' ').c_str(), total > 0 ? int(done * 100 / total) : 100,
                 static_cast<long long>(done), static_cast<long long>(total));
    std::fflush(stderr);
}

int runMigrate(const QStringList &args)
{
    QStringList positional;
    db::TMigrationOptions options;
    QString tableName, user = QStringLiteral("SYSDBA");
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // value takes the next argument as the option's value and moves i past it. At the end of
        // the list it returns false, and the caller prints the usage.
        auto value = [&](QString &out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--replace")) {
            options.replace = true;
        } else if (a == QLatin1String("--table")) {
            if (!value(tableName))
                return PrintError(QCoreApplication::translate("qvutil", kUsage)), ExitUsage;
        } else if (a == QLatin1String("--key")) {
            if (!value(options.keyFields))
                return PrintError(QCoreApplication::translate("qvutil", kUsage)), ExitUsage;
        } else if (a == QLatin1String("--user")) {
            if (!value(user))
                return PrintError(QCoreApplication::translate("qvutil", kUsage)), ExitUsage;
        } else if (a == QLatin1String("--batch")) {
            bool ok = false;
            // A missing value or text that is not a number leaves ok false; "0" or a negative
            // passes toInt but fails the test below.
            options.batchRows = value(v) ? v.toInt(&ok) : 0;
            if (!ok || options.batchRows < 1)
                return PrintError(QCoreApplication::translate("qvutil", "--batch needs a number of rows above 0")), ExitUsage;
        } else if (a == QLatin1String("--password") || a.startsWith(QLatin1String("--password="))) {
            PrintError(QCoreApplication::translate("qvutil", "a password on the command line is visible to every user of the machine: "
                                                        "set QVUTEIS_FB_PASSWORD instead"));
            return ExitUsage;
        } else if (a.startsWith(QLatin1String("--"))) {
            PrintError(QCoreApplication::translate("qvutil", "unknown option %1").arg(a) + QLatin1Char('\n') + QCoreApplication::translate("qvutil", kUsage));
            return ExitUsage;
        } else {
            positional << a;
        }
    }
    // Exactly TABLE and HOST[/PORT]:DATABASE must remain; the options may stand anywhere among
    // them.
    if (positional.size() != 2) {
        PrintError(QCoreApplication::translate("qvutil", kUsage));
        return ExitUsage;
    }
    const QString &table = positional[0];
    if (!CheckReadable(table))
        return ExitUsage;

    // A QCoreApplication is made only when none exists. argc and argv are static because Qt keeps
    // references to them for the application's life, and app deletes it when runMigrate returns.
    std::unique_ptr<QCoreApplication> app;
    static int argc = 1;
    static char name[] = "qvutil";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);

    // The bar is drawn only when the standard error is a terminal, so a redirected log gets no
    // carriage-return lines. The newlines below end the bar in that case only.
    const bool terminal = ::isatty(STDERR_FILENO);
    if (terminal)
        options.progress = progressBar;
    try {
        db::TDatabase database;
        database.SetDatabaseName(QStringLiteral("QVUTIL_MIGRATE"));
        database.SetDriverName(QStringLiteral("INTRBASE"));
        database.SetLoginPrompt(false);
        // The second positional argument goes to the server as given. The user defaults to SYSDBA
        // unless --user names another.
        database.Params().Add(QStringLiteral("SERVER NAME=") + positional[1]);
        database.Params().Add(QStringLiteral("USER NAME=") + user);
        database.Open();
        const db::TMigrationReport r = db::MigrateTable(table, database, tableName, options);
        if (terminal)
            std::fputc('\n', stderr);
        QString line = QCoreApplication::translate("qvutil", "%1: %2 rows copied, %3 on the server")
                           .arg(r.table).arg(r.copied).arg(r.serverRows);
        if (r.deletedSkipped)
            line += QCoreApplication::translate("qvutil", " (%1 deleted records left out)").arg(r.deletedSkipped);
        // NativeName turns the line back into the file system's bytes, the same encoding that
        // DecodeArgument read the arguments from.
        std::printf("%s\n", NativeName(line).constData());
        for (const QString &i : r.indexes)
            std::printf("%s\n", NativeName(QCoreApplication::translate("qvutil", "index %1").arg(i)).constData());
        for (const QString &n : r.notes)
            std::printf("%s\n", NativeName(QCoreApplication::translate("qvutil", "note %1").arg(n)).constData());
        // Tags that could not be migrated are warnings on the standard error; they leave the exit
        // code at ExitOk.
        for (const QString &n : r.notMapped)
            PrintError(QCoreApplication::translate("qvutil", "tag not migrated: %1").arg(n));
        return ExitOk;
    } catch (const std::exception &e) {
        if (terminal)
            std::fputc('\n', stderr);
        PrintError(QString::fromUtf8(e.what()));
        // Failing to connect and failing during the copy both end here with ExitFailed. The
        // newline above first ends a half-drawn bar.
        return ExitFailed;
    }
}

// Registers migrate during static initialization.
const CommandRegistration reg({"migrate", QT_TRANSLATE_NOOP("qvutil", "TABLE HOST[/PORT]:DATABASE [--table NAME] [--key FIELDS] [--replace]"),
                               QT_TRANSLATE_NOOP("qvutil", "copies a DBF table with its memo and index tags into a Firebird database"),
                               runMigrate});

} // namespace

} // namespace qvutil
