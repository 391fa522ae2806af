#pragma once
// The command table of qvutil. A command lives in its own source file and
// adds itself with a static CommandRegistration:
//
//     static const qvutil::CommandRegistration reg({"dbf", "dbf TABLE [--index TAG]",
//                                                   "dumps a table as CSV", runDbf});
#include <QByteArray>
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

/// Whole content of FILE, or of the standard input for an empty name or "-".
/// On failure prints the reason and returns false.
bool ReadInput(const QString &file, QByteArray &data);

/// The lines of a text (UTF-8), without their line ends; a final line end adds no line.
QStringList SplitLines(const QByteArray &data);

} // namespace qvutil
