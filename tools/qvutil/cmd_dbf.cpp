// dbf fields|csv|check|repair: a table's structure, or its records as CSV in a tag's order.
#include "Command.h"

#include "DbTypes.h"
#include "XbaseTools.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <dirent.h>
#include <memory>
#include <unistd.h>

namespace qvutil {

namespace {

// Kept untranslated here; each place that prints it passes this same source text through
// QCoreApplication::translate.
const char *const kUsage = QT_TRANSLATE_NOOP("qvutil", "usage: qvutil dbf fields TABLE [--no-index]\n"
                           "       qvutil dbf csv TABLE [--tag TAG | --no-index] [--deleted] [--no-header] "
                           "[--separator C] [OUT]"
                           "\n       qvutil dbf check TABLE\n"
                           "       qvutil dbf repair TABLE");

// A table name the library can open. A name that is valid text is used as
// it is; a name with bytes of another encoding is reached through a folder
// of links, under plain names, to the table and its companion files.
class TableName {
public:
    // When the name's native bytes equal its UTF-8, path() is the argument and no folder is made.
    // Otherwise every entry of the table's folder whose name before the last dot matches the
    // table's base name, ignoring case, is linked as "table" plus that entry's own extension.
    // Example: for base B with entries B.dbf, b.CDX and B.fpt, the links are table.dbf, table.CDX
    // and table.fpt.
    explicit TableName(const QString &arg) : m_arg(arg), m_path(arg)
    {
        const QByteArray native = NativeName(arg);
        if (native == arg.toUtf8())
            return;
        const qsizetype slash = native.lastIndexOf('/');
        // A name without a slash is in the current folder, and "/x" is in the root.
        QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
        if (!dir.startsWith('/')) {
            // The folder is made absolute because the links are followed from inside the temporary
            // folder; when getcwd fails, the relative folder stays.
            char cwd[4096];
            if (::getcwd(cwd, sizeof cwd))
                dir = QByteArray(cwd) + '/' + dir;
        }
        const QByteArray file = native.mid(slash + 1);
        const qsizetype dot = file.lastIndexOf('.');
        // dot > 0 keeps a name such as ".dbf", whose only dot leads, whole as its base.
        const QByteArray base = dot > 0 ? file.left(dot) : file;
        m_links = std::make_unique<QTemporaryDir>();
        // When the temporary folder cannot be made, m_path is still the argument itself.
        if (!m_links->isValid())
            return;
        m_path = m_links->filePath(QStringLiteral("table")) + (dot > 0 ? DecodeArgument(file.mid(dot)) : QString());
        DIR *d = ::opendir(dir.constData());
        if (!d)
            return;
        while (const dirent *e = ::readdir(d)) {
            const QByteArray name(e->d_name);
            const qsizetype edot = name.lastIndexOf('.');
            if (name.left(edot > 0 ? edot : name.size()).compare(base, Qt::CaseInsensitive) != 0)
                continue;
            const QByteArray ext = edot > 0 ? name.mid(edot) : QByteArray();
            const QByteArray link = QFile::encodeName(m_links->filePath(QStringLiteral("table"))) + ext;
            ::symlink((dir + '/' + name).constData(), link.constData());
        }
        ::closedir(d);
    }

    const QString &path() const { return m_path; }
    /// A message of the library with the links' names put back.
    QString shown(QString message) const
    {
        // The link path is put back as the argument, so messages name the file that was given.
        if (m_path != m_arg)
            message.replace(m_path, m_arg);
        return message;
    }

private:
    QString m_arg;
    // Owns the folder of links; path() points into it, so it is only good while this TableName
    // lives.
    std::unique_ptr<QTemporaryDir> m_links; // only for a name that is not valid text
    QString m_path;
};

// Why a table could not be read, with a hint when the index is what fails:
// the index does not open, or the tag asked for is there but could not be walked.
QString failure(const TableName &table, const QString &message, bool usedIndex, const QString &tag)
{
    // The index takes the blame only when it was used and either its tags cannot be read or the
    // tag asked for is among them. The hint is then added only if the table does open without the
    // index.
    QString text = table.shown(message);
    if (!usedIndex)
        return text;
    bool indexAtFault = false;
    try {
        const db::DbfTableInfo info = db::ReadTableInfo(table.path(), true);
        for (const db::DbfTagInfo &t : info.Tags)
            indexAtFault = indexAtFault || (!tag.isEmpty() && t.Name.compare(tag.trimmed(), Qt::CaseInsensitive) == 0);
    } catch (const rtl::Exception &) {
        indexAtFault = true;
    }
    if (!indexAtFault)
        return text;
    try {
        db::ReadTableInfo(table.path(), false);
        text += QCoreApplication::translate("qvutil", " (the index may be damaged: --no-index reads the records in file order without it)");
    } catch (const rtl::Exception &) {
    }
    return text;
}

// Exit codes of check and repair: clean, damage found (left after a
// repair), the table cannot be read.
constexpr int kCheckClean = 0;
constexpr int kCheckDamaged = 1;
constexpr int kCheckUnreadable = 2;

// The same code 2 covers a file that cannot be opened, a library exception and a report that says
// the table is unreadable.
int runCheck(const QString &tableArg, bool repair)
{
    if (!CheckReadable(tableArg))
        return kCheckUnreadable;
    const TableName table(tableArg);
    db::DbfCheckReport report;
    try {
        report = repair ? db::RepairTable(table.path()) : db::CheckTable(table.path());
    } catch (const rtl::Exception &e) {
        PrintError(table.shown(e.Message()));
        return kCheckUnreadable;
    }
    // The report is printed even when it says the table is unreadable. The exit code then follows:
    // unreadable 2, any problem (left after a repair) 1, none 0.
    const QByteArray text = table.shown(report.Text()).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    if (!report.Readable)
        return kCheckUnreadable;
    return report.Problems.isEmpty() ? kCheckClean : kCheckDamaged;
}

int runDbf(const QStringList &args)
{
    const QStringList verbs{QStringLiteral("fields"), QStringLiteral("csv"), QStringLiteral("check"),
                            QStringLiteral("repair")};
    // Every verb needs a table, so fewer than two arguments is a usage error.
    if (args.size() < 2 || !verbs.contains(args[0])) {
        PrintError(QCoreApplication::translate("qvutil", kUsage));
        return ExitUsage;
    }
    if (args[0] == QLatin1String("check") || args[0] == QLatin1String("repair")) {
        if (args.size() != 2) {
            PrintError(QCoreApplication::translate("qvutil", kUsage));
            return ExitUsage;
        }
        return runCheck(args[1], args[0] == QLatin1String("repair"));
    }
    const bool fields = args[0] == QLatin1String("fields");
    QString tag, out;
    db::CsvOptions options;
    // Options start after the verb and the table. For fields, only --no-index is accepted and
    // anything else is a usage error.
    for (int i = 2; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--no-index")) {
            options.UseIndex = false;
        } else if (fields) {
            PrintError(QCoreApplication::translate("qvutil", kUsage));
            return ExitUsage;
        } else if (a == QLatin1String("--tag") && i + 1 < args.size()) {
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
            PrintError(QCoreApplication::translate("qvutil", kUsage));
            return ExitUsage;
        }
    }
    if (!tag.isEmpty() && !options.UseIndex) {
        PrintError(QCoreApplication::translate("qvutil", "--tag needs the index; --no-index writes the records in file order"));
        return ExitUsage;
    }
    if (!CheckReadable(args[1]))
        return ExitUsage;
    const TableName table(args[1]);
    // Library warnings are printed as they come, with the link names replaced by the argument. The
    // lambda holds table by reference, which outlives every call in this function.
    options.Warning = [&table](const QString &message) { PrintError(table.shown(message)); };
    try {
        if (fields) {
            const QByteArray text = table.shown(db::DbfStructure(table.path(), options.UseIndex)).toUtf8();
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            return ExitOk;
        }
        if (out.isEmpty() || out == QLatin1String("-")) {
            QFile stdoutFile;
            if (!stdoutFile.open(stdout, QIODevice::WriteOnly))
                return ExitUsage;
            db::WriteDbfCsv(stdoutFile, table.path(), tag, options);
            return ExitOk;
        }
        // The CSV goes under a temporary name and replaces OUT only when commit() succeeds. An
        // exception skips commit, so OUT keeps its old content.
        OutputFile file(out);
        if (!file.open())
            return ExitUsage;
        db::WriteDbfCsv(file.device(), table.path(), tag, options);
        return file.commit() ? ExitOk : ExitUsage;
    } catch (const rtl::Exception &e) {
        // Any library exception while reading gives ExitFailed, with the index hint from failure()
        // when it applies.
        PrintError(failure(table, e.Message(), options.UseIndex, tag));
        return ExitFailed;
    }
}

// Registers dbf during static initialization, like every command.
const CommandRegistration reg({"dbf", QT_TRANSLATE_NOOP("qvutil", "fields TABLE [--no-index] | csv TABLE [--tag TAG | --no-index] [--deleted] "
                                      "[--no-header] [--separator C] [OUT] | check TABLE | repair TABLE"),
                               QT_TRANSLATE_NOOP("qvutil", "lists a DBF table's fields and tags, dumps its records as CSV in a tag's order "
                               "(--no-index reads a table whose index is damaged, in file order), or checks its "
                               "tags and records against each other and repairs them"),
                               runDbf});

} // namespace

} // namespace qvutil
