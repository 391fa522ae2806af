// qvutil: command-line front to the package's non-visual routines.
#include "Command.h"

#include "PackageInfo.h"
#include "QvTranslations.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <clocale>
#include <memory>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvutil {

namespace {
// Function-local static, so the table exists before any CommandRegistration constructor in another
// translation unit appends to it during static initialisation.
std::vector<Command> &table()
{
    static std::vector<Command> commands;
    return commands;
}

// Commands come in name order, with usage and summary translated at print time; "help" is written
// by hand because main handles it and it is not in the table.
void printUsage(FILE *to)
{
    QTextStream s(to);
    s << QCoreApplication::translate("qvutil", "usage: qvutil COMMAND [ARGS]") << "\n\n"
      << QCoreApplication::translate("qvutil", "commands:") << '\n';
    for (const Command &c : Commands())
        s << "  " << c.name << ' ' << QCoreApplication::translate("qvutil", c.usage) << "\n      "
          << QCoreApplication::translate("qvutil", c.summary) << '\n';
    s << "  help\n      " << QCoreApplication::translate("qvutil", "shows this text") << '\n';
}

// Starts the package's units for the command and stops them on every way out.
class PackageScope {
public:
    // Initialize runs on construction and Finalize on destruction, on both return and exception.
    // An exception from Finalize is printed, not rethrown, since throwing from a destructor during
    // unwinding would terminate.
    PackageScope() { Initialize(); }
    ~PackageScope()
    {
        try {
            Finalize();
        } catch (const std::exception &e) {
            PrintError(QString::fromUtf8(e.what()));
        }
    }
};
} // namespace

// Appends without checking names, so duplicates are not rejected.
CommandRegistration::CommandRegistration(const Command &command) { table().push_back(command); }

// Returns a sorted copy on each call and leaves the registration order of the table as it is.
std::vector<Command> Commands()
{
    std::vector<Command> sorted = table();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command &a, const Command &b) { return qstrcmp(a.name, b.name) < 0; });
    return sorted;
}

void PrintError(const QString &message)
{
    // NativeName turns the escaped bytes of DecodeArgument back into the original bytes of a file
    // name.
    std::fprintf(stderr, "qvutil: %s\n", NativeName(message).constData());
}

// Decodes one UTF-8 sequence at a time. Any byte that does not start a complete, shortest-form
// sequence becomes U+DC00 plus the byte; for example, 0xFF becomes U+DCFF. Because ASCII is never
// escaped, escapes fall only in U+DC80–U+DCFF, the range NativeName reverses.
QString DecodeArgument(const QByteArray &arg)
{
    QString out;
    const qsizetype n = arg.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar c = uchar(arg[i]);
        // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is
        // 4. Continuation bytes and 0xF8 and above give 0 and are escaped.
        const int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A sequence cut short by the end of the argument fails here and is escaped byte by byte.
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k)
            ok = (uchar(arg[i + k]) & 0xC0) == 0x80;
        QString piece;
        if (ok) {
            // Overlong forms and encoded surrogates do not survive the round trip.
            piece = QString::fromUtf8(arg.constData() + i, len);
            // fromUtf8 replaces invalid input, so encoding back differs for forms like C0 80 or ED
            // A0 80 and rejects them.
            ok = piece.toUtf8() == QByteArrayView(arg.constData() + i, len);
        }
        if (ok) {
            out += piece;
            i += len;
        } else {
            // Only this byte is escaped; the next byte is examined anew, so the stray continuation
            // bytes that follow are escaped one by one.
            out += QChar(char16_t(0xDC00 + c));
            ++i;
        }
    }
    return out;
}

// Encodes runs of ordinary text as UTF-8 and writes each lone U+DC80–U+DCFF as its low byte; for
// example, "a", U+DCFF, "b" gives the bytes 61 FF 62. A low surrogate right after a high one is
// part of a real pair and is left to toUtf8.
QByteArray NativeName(const QString &name)
{
    QByteArray out;
    qsizetype run = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        const bool escaped = u >= 0xDC80 && u <= 0xDCFF && !(i > 0 && name[i - 1].isHighSurrogate());
        if (escaped) {
            out += QStringView(name).mid(run, i - run).toUtf8();
            out += char(u - 0xDC00);
            run = i + 1;
        }
    }
    out += QStringView(name).mid(run).toUtf8();
    return out;
}

namespace {
// Opens FILE for reading by its bytes; -1 with the reason in `error`.
int openForReading(const QString &file, QString &error)
{
    // O_CLOEXEC keeps the descriptor out of any program started later.
    const int fd = ::open(NativeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    struct stat st {};
    // Opening a directory read-only succeeds, so fstat rejects it here with EISDIR rather than on
    // the first read.
    const int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (err != 0) {
        error = QString::fromLocal8Bit(std::strerror(err));
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

// Opens and closes at once, so the caller learns of an unreadable file before doing any work.
bool CheckReadable(const QString &file)
{
    QString error;
    const int fd = openForReading(file, error);
    if (fd < 0) {
        PrintError(QCoreApplication::translate("qvutil", "cannot read %1: %2").arg(file, error));
        return false;
    }
    ::close(fd);
    return true;
}

OutputFile::OutputFile(const QString &name) : m_name(name), m_native(NativeName(name)) {}

// Unless commit() succeeded, the temporary file is removed and the target keeps its old contents.
OutputFile::~OutputFile()
{
    if (m_file.isOpen())
        m_file.close();
    if (!m_done && !m_temp.isEmpty())
        ::unlink(m_temp.constData());
}

// The temporary file is made in the target's own folder, so the rename in commit() stays on one
// file system. For example, "out.txt" uses "./.qvutil-XXXXXX", "/x" uses "//.qvutil-XXXXXX" and
// "a/b/c" uses "a/b/.qvutil-XXXXXX".
bool OutputFile::open()
{
    const qsizetype slash = m_native.lastIndexOf('/');
    const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : m_native.left(slash);
    QByteArray temp = dir + "/.qvutil-XXXXXX";
    // mkstemp replaces the Xs in temp itself, which is why m_temp is assigned only afterwards.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        PrintError(QCoreApplication::translate("qvutil", "cannot write %1: %2").arg(m_name, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    m_temp = temp;
    // The permissions of the file replaced, else the usual ones for a new file.
    struct stat st;
    mode_t mode;
    if (::stat(m_native.constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can be read only by setting it, so it is restored at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    // With AutoCloseHandle the QFile owns fd from here and closes it in close().
    if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        PrintError(QCoreApplication::translate("qvutil", "cannot write %1: %2").arg(m_name, m_file.errorString()));
        return false;
    }
    return true;
}

// Must follow a successful open(). fsync comes before rename so the data is on disk before the
// name replaces the old file. errno is saved before close() can change it.
bool OutputFile::commit()
{
    bool ok = m_file.flush() && ::fsync(m_file.handle()) == 0;
    int err = errno;
    m_file.close();
    if (ok && ::rename(m_temp.constData(), m_native.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        PrintError(QCoreApplication::translate("qvutil", "cannot write %1: %2").arg(m_name, QString::fromLocal8Bit(std::strerror(err))));
        return false;
    }
    m_done = true;
    return true;
}

int OpenInput(const QString &file)
{
    // The caller must not close STDIN_FILENO; the commands check for it before closing.
    if (file.isEmpty() || file == QLatin1String("-"))
        return STDIN_FILENO;
    QString error;
    const int fd = openForReading(file, error);
    if (fd < 0)
        PrintError(QCoreApplication::translate("qvutil", "cannot read %1: %2").arg(file, error));
    return fd;
}

} // namespace qvutil

int main(int argc, char **argv)
{
    using namespace qvutil;
    // Messages in the user's language: the library's catalogs through Qt,
    // the system's (strerror) through the C library. The application object
    // is only made when there is something to translate.
    std::setlocale(LC_MESSAGES, "");
    std::unique_ptr<QCoreApplication> app;
    const QLocale locale;
    if (locale.language() != QLocale::C && locale.language() != QLocale::English) {
        app = std::make_unique<QCoreApplication>(argc, argv);
        qvuteis::installTranslators(locale);
    }
    QStringList args;
    // Arguments are decoded with DecodeArgument, not the locale, so file names of any bytes
    // survive to NativeName unchanged.
    for (int i = 1; i < argc; ++i)
        args << DecodeArgument(QByteArray(argv[i]));
    if (args.isEmpty()) {
        printUsage(stderr);
        return ExitUsage;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("help") || name == QLatin1String("--help") || name == QLatin1String("-h")) {
        printUsage(stdout);
        return ExitOk;
    }
    for (const Command &c : Commands()) {
        if (name == QLatin1String(c.name)) {
            try {
                // Inside the try, so Finalize runs whether run returns or throws; an exception
                // from run is printed and gives ExitFailed.
                PackageScope package;
                return c.run(args);
            } catch (const std::exception &e) {
                PrintError(QString::fromUtf8(e.what()));
                return ExitFailed;
            }
        }
    }
    PrintError(QCoreApplication::translate("qvutil", "unknown command '%1'").arg(name));
    printUsage(stderr);
    return ExitUsage;
}
