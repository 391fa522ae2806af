#pragma once
// The command table of qvutil. A command lives in its own source file and
// adds itself with a static CommandRegistration:
//
//     static const qvutil::CommandRegistration reg({"dbf", "dbf TABLE [--index TAG]",
//                                                   "dumps a table as CSV", runDbf});
//
// Messages are translated in the context "qvutil": QCoreApplication::translate
// ("qvutil", ...) where they are shown, QT_TRANSLATE_NOOP("qvutil", ...) for
// texts kept in tables (usage, summary).
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace qvutil {

/// Exit codes shared by the commands.
enum ExitCode {
    ExitOk = 0,      ///< done; for validate: every number valid
    ExitFailed = 1,  ///< some number invalid, or data that cannot be converted
    ExitUsage = 2,   ///< bad arguments or a file that cannot be read or written
};

struct Command {
    const char *name;
    const char *usage;   ///< arguments after the name, for the help text (QT_TRANSLATE_NOOP)
    const char *summary; ///< one line (QT_TRANSLATE_NOOP)
    int (*run)(const QStringList &args);
};

/// Puts a command in the table. Keep one static instance per command.
class CommandRegistration {
public:
    explicit CommandRegistration(const Command &command);
};

/// The registered commands, sorted by name.
std::vector<Command> Commands();

/// Writes "qvutil: <message>" to the standard error.
void PrintError(const QString &message);

/// A command-line argument as text: UTF-8, each byte that is no part of a
/// valid UTF-8 sequence kept as the code U+DC80..U+DCFF (file names in a
/// legacy encoding survive the trip to NativeName).
QString DecodeArgument(const QByteArray &arg);
/// The file system's bytes for a name made by DecodeArgument.
QByteArray NativeName(const QString &name);

/// True when FILE can be opened for reading and is no folder; else prints
/// the reason and returns false.
bool CheckReadable(const QString &file);

/// A file written under a temporary name in its folder and put in place by
/// commit(); left as it was when commit() is not reached.
class OutputFile {
public:
    explicit OutputFile(const QString &name);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    /// Prints the reason and returns false on failure.
    bool open();
    QFile &device() { return m_file; }
    /// Prints the reason and returns false on failure.
    bool commit();

private:
    QString m_name;
    QByteArray m_native;
    QByteArray m_temp;
    QFile m_file;
    bool m_done = false;
};

/// Opens FILE (the standard input for an empty name or "-") for reading by
/// its bytes; -1 after printing the reason. The caller closes what it got,
/// but for the standard input.
int OpenInput(const QString &file);

/// Lines of a file descriptor read in large blocks, without their line ends
/// ("\n" or "\r\n"). A line longer than the block comes in pieces, so that
/// memory stays the same whatever the input.
class LineReader {
public:
    /// `block`: bytes read at a time, the longest piece.
    explicit LineReader(int fd, size_t block = size_t(1) << 20);
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;
    /// The next piece of a line; `more` is true when the line goes on in the
    /// next piece. False at the end of the input or on a read error (error()).
    bool next(std::string_view &piece, bool &more);
    bool failed() const { return m_error != 0; }
    int error() const { return m_error; }

private:
    bool fill();
    int m_fd;
    std::vector<char> m_buf;
    size_t m_begin = 0, m_end = 0;
    bool m_eof = false;
    int m_error = 0;
};

/// Output to a file descriptor through one large buffer.
class BufferedOutput {
public:
    explicit BufferedOutput(int fd) : m_fd(fd) { m_buf.reserve(kSize); }
    ~BufferedOutput() { flush(); }
    BufferedOutput(const BufferedOutput &) = delete;
    BufferedOutput &operator=(const BufferedOutput &) = delete;
    void write(std::string_view s)
    {
        if (m_buf.size() + s.size() > kSize)
            flush();
        if (s.size() > kSize)
            writeAll(s.data(), s.size());
        else
            m_buf.append(s);
    }
    BufferedOutput &operator<<(std::string_view s) { write(s); return *this; }
    BufferedOutput &operator<<(char c) { write(std::string_view(&c, 1)); return *this; }
    /// False when a write failed.
    bool flush();

private:
    void writeAll(const char *p, size_t n);
    static constexpr size_t kSize = 1 << 20;
    int m_fd;
    std::string m_buf;
    bool m_ok = true;
};

} // namespace qvutil
