#pragma once
// The command table of qvutil. A command lives in its own source file and
// adds itself with a static CommandRegistration:
//
//     static const qvutil::CommandRegistration reg({"dbf", "dbf TABLE [--index TAG]",
//                                                   "dumps a table as CSV", runDbf});
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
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
    const char *usage;   ///< arguments after the name, for the help text
    const char *summary; ///< one line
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

/// Whole content of FILE, or of the standard input for an empty name or "-".
/// On failure prints the reason and returns false.
bool ReadInput(const QString &file, QByteArray &data);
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

/// The lines of a text (UTF-8), without their line ends; a final line end adds no line.
QStringList SplitLines(const QByteArray &data);

} // namespace qvutil
