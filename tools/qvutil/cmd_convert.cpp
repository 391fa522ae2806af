// convert --to-oem|--to-ansi [--lossy] IN OUT: Windows-1252 <-> code page 850 files.
#include "Command.h"

#include "CodePages.h"

#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>

namespace qvutil {

namespace {

// The two names lead to one file (same path, a link, or a hard link).
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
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
    QFile input(in);
    if (!input.open(QIODevice::ReadOnly)) {
        PrintError(QStringLiteral("cannot read %1: %2").arg(in, input.errorString()));
        return ExitUsage;
    }
    const bool toOem = direction == QLatin1String("--to-oem");
    const int fromPage = toOem ? 1252 : 850;
    const int toPage = toOem ? 850 : 1252;
    const rtl::ByteTranslation &table = rtl::ByteTranslation::Get(fromPage, toPage);

    // Large blocks through the byte table; the result is committed only when
    // the whole input went through, so a refused byte leaves no output file.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly)) {
        PrintError(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
        return ExitUsage;
    }
    constexpr qint64 kBlock = 1 << 20;
    QByteArray block(kBlock, Qt::Uninitialized);
    qint64 offset = 0;
    size_t missing = 0;
    for (;;) {
        const qint64 n = input.read(block.data(), kBlock);
        if (n < 0) {
            PrintError(QStringLiteral("cannot read %1: %2").arg(in, input.errorString()));
            file.cancelWriting();
            return ExitUsage;
        }
        if (n == 0)
            break;
        auto *bytes = reinterpret_cast<uint8_t *>(block.data());
        if (!lossy) {
            for (qint64 i = 0; i < n; ++i) {
                if (table.mapped[bytes[i]])
                    continue;
                const QChar c = rtl::CodePage::Get(fromPage).ToChar(bytes[i]);
                PrintError(QStringLiteral("%1: byte %2 hex at offset %3 (U+%4) has no equivalent in code page %5; "
                                          "nothing written (--lossy writes '?' instead)")
                               .arg(in)
                               .arg(bytes[i], 2, 16, QLatin1Char('0'))
                               .arg(offset + i)
                               .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                               .arg(toPage));
                file.cancelWriting();
                return ExitFailed;
            }
        }
        missing += table.Apply(bytes, bytes, size_t(n));
        if (file.write(block.constData(), n) != n)
            break;
        offset += n;
    }
    if (!file.commit()) {
        PrintError(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
        return ExitUsage;
    }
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
