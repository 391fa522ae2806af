// convert --to-oem|--to-ansi [--lossy] IN OUT: Windows-1252 <-> code page 850 files.
#include "Command.h"

#include "CodePages.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qvutil {

namespace {

// The two names lead to one file (same path, a link, or a hard link).
bool sameFile(const QString &a, const QString &b)
{
    // Compares device and inode after following links, so a name and a symbolic or hard link to it
    // count as one file. When either stat fails, for example when OUT does not exist yet, the two
    // are taken as different.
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
        // A direction given twice, or a third positional argument below, turns direction into "?",
        // which the check that follows refuses as a usage error.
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
        PrintError(QCoreApplication::translate("qvutil", "usage: qvutil convert --to-oem|--to-ansi [--lossy] IN OUT"));
        return ExitUsage;
    }
    if (in == QLatin1String("-") || out == QLatin1String("-")) {
        PrintError(QCoreApplication::translate("qvutil", "convert works on files, not on the standard input or output"));
        return ExitUsage;
    }
    // Refused before anything is opened, because with one file the commit would replace the input
    // with its own conversion.
    if (sameFile(in, out)) {
        PrintError(QCoreApplication::translate("qvutil", "%1 and %2 are the same file; write the result to another file").arg(in, out));
        return ExitUsage;
    }
    const int fd = OpenInput(in);
    if (fd < 0)
        return ExitUsage;
    const bool toOem = direction == QLatin1String("--to-oem");
    // Windows-1252 is the ANSI side and 850 the OEM side. fromPage also names the refused byte's
    // character in the message below.
    const int fromPage = toOem ? 1252 : 850;
    const int toPage = toOem ? 850 : 1252;
    const rtl::ByteTranslation &table = rtl::ByteTranslation::Get(fromPage, toPage);

    // Large blocks through the byte table; the result is put in place only
    // when the whole input went through, so a refused byte leaves no file.
    OutputFile file(out);
    if (!file.open()) {
        ::close(fd);
        return ExitUsage;
    }
    constexpr size_t kBlock = size_t(1) << 20;
    // One block is reused for every read, and the table translates it in place, so memory stays
    // the same whatever the file's size.
    std::vector<uint8_t> block(kBlock);
    qint64 offset = 0;
    size_t missing = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), kBlock);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            PrintError(QCoreApplication::translate("qvutil", "cannot read %1: %2").arg(in, QString::fromLocal8Bit(std::strerror(errno))));
            ::close(fd);
            return ExitUsage;
        }
        if (n == 0)
            break;
        uint8_t *bytes = block.data();
        // Without --lossy the whole block is checked before any byte of it is translated or
        // written. The first unmapped byte ends the run without reaching commit(), so OUT keeps
        // its old content. Example: index 10 of the third block is reported at offset 2 × 1048576
        // + 10 = 2097162.
        if (!lossy) {
            for (ssize_t i = 0; i < n; ++i) {
                if (table.mapped[bytes[i]])
                    continue;
                const QChar c = rtl::CodePage::Get(fromPage).ToChar(bytes[i]);
                PrintError(QCoreApplication::translate("qvutil", "%1: byte %2 hex at offset %3 (U+%4) has no equivalent in code page %5; "
                                          "nothing written (--lossy writes '?' instead)")
                               .arg(in)
                               .arg(bytes[i], 2, 16, QLatin1Char('0'))
                               .arg(offset + i)
                               .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                               .arg(toPage));
                ::close(fd);
                return ExitFailed;
            }
        }
        // Apply translates the block in place, since source and destination are the same buffer.
        // Its returned count is summed over all blocks for the closing note.
        missing += table.Apply(bytes, bytes, size_t(n));
        if (file.device().write(reinterpret_cast<const char *>(bytes), n) != n) {
            PrintError(QCoreApplication::translate("qvutil", "cannot write %1: %2").arg(out, file.device().errorString()));
            ::close(fd);
            return ExitUsage;
        }
        // offset counts the input bytes of the earlier blocks, so offset + i above is a position
        // in the whole file.
        offset += n;
    }
    ::close(fd);
    // Only here does OUT take the new content; every earlier return leaves it as it was.
    if (!file.commit())
        return ExitUsage;
    // Bytes written as '?' are reported after the file is in place, and the exit code stays
    // ExitOk.
    if (missing > 0)
        PrintError(QCoreApplication::translate("qvutil", "%1 byte(s) without equivalent written as '?'").arg(missing));
    return ExitOk;
}

// A namespace-scope object, so convert enters the command table during static initialization,
// before main runs.
const CommandRegistration convertCommand({"convert", QT_TRANSLATE_NOOP("qvutil", "--to-oem|--to-ansi [--lossy] IN OUT"),
                                          QT_TRANSLATE_NOOP("qvutil", "converts a Windows-1252 file to code page 850 (--to-oem) or back "
                                          "(--to-ansi), byte for byte; OUT must be another file"),
                                          runConvert});

} // namespace

} // namespace qvutil
