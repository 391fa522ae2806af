// convert --to-oem|--to-ansi [--lossy] IN OUT: Windows-1252 <-> code page 850 files.
#include "Command.h"

#include "CodePages.h"

#include <QFileInfo>
#include <sys/stat.h>

namespace qvutil {

namespace {

// The two names lead to one file (same path, a link, or a hard link).
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    if (::stat(NativeName(a).constData(), &sa) != 0 || ::stat(NativeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int runConvert(const QStringList &args)
{
    QString direction, in, out;
    bool lossy = false;
    for (const QString &a : args) {
        if (a == QLatin1String("--to-oem") || a == QLatin1String("--to-ansi")) {
            if (!direction.isEmpty())
                direction = QStringLiteral("?");
            else
                direction = a;
        } else if (a == QLatin1String("--lossy")) {
            lossy = true;
        } else if (in.isEmpty()) {
            in = a;
        } else if (out.isEmpty()) {
            out = a;
        } else {
            direction = QStringLiteral("?");
        }
    }
    if ((direction != QLatin1String("--to-oem") && direction != QLatin1String("--to-ansi")) || in.isEmpty() ||
        out.isEmpty()) {
        PrintError(QStringLiteral("usage: qvutil convert --to-oem|--to-ansi [--lossy] IN OUT"));
        return ExitUsage;
    }
    if (in == QLatin1String("-") || out == QLatin1String("-")) {
        PrintError(QStringLiteral("convert works on files, not on the standard input or output"));
        return ExitUsage;
    }
    if (sameFile(in, out)) {
        PrintError(QStringLiteral("%1 and %2 are the same file; write the result to another file").arg(in, out));
        return ExitUsage;
    }
    QByteArray data;
    if (!ReadInput(in, data))
        return ExitUsage;

    const bool toOem = direction == QLatin1String("--to-oem");
    const rtl::CodePage &from = rtl::CodePage::Get(toOem ? 1252 : 850);
    const rtl::CodePage &to = rtl::CodePage::Get(toOem ? 850 : 1252);
    QByteArray result(data.size(), Qt::Uninitialized);
    qsizetype missing = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const QChar c = from.ToChar(uint8_t(data[i]));
        if (!to.CanEncode(c)) {
            if (!lossy) {
                PrintError(QStringLiteral("%1: byte %2 hex at offset %3 (U+%4) has no equivalent in code page %5; "
                                          "nothing written (--lossy writes '?' instead)")
                               .arg(in)
                               .arg(uint8_t(data[i]), 2, 16, QLatin1Char('0'))
                               .arg(i)
                               .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                               .arg(to.Number()));
                return ExitFailed;
            }
            ++missing;
        }
        result[i] = char(to.ToByte(c));
    }

    OutputFile file(out);
    if (!file.open())
        return ExitUsage;
    if (file.device().write(result) != result.size()) {
        PrintError(QStringLiteral("cannot write %1: %2").arg(out, file.device().errorString()));
        return ExitUsage;
    }
    if (!file.commit())
        return ExitUsage;
    if (missing > 0)
        PrintError(QStringLiteral("%1 byte(s) without equivalent written as '?'").arg(missing));
    return ExitOk;
}

const CommandRegistration convertCommand({"convert", "--to-oem|--to-ansi [--lossy] IN OUT",
                                          "converts a Windows-1252 file to code page 850 (--to-oem) or back "
                                          "(--to-ansi), byte for byte; OUT must be another file",
                                          runConvert});

} // namespace

} // namespace qvutil
