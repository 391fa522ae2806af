// qvutil: command-line front to the package's non-visual routines.
#include "Command.h"

#include "PackageInfo.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <exception>

namespace qvutil {

namespace {
std::vector<Command> &table()
{
    static std::vector<Command> commands;
    return commands;
}

void printUsage(FILE *to)
{
    QTextStream s(to);
    s << "usage: qvutil COMMAND [ARGS]\n\ncommands:\n";
    for (const Command &c : Commands())
        s << "  " << c.name << ' ' << c.usage << "\n      " << c.summary << '\n';
    s << "  help\n      shows this text\n";
}

// Starts the package's units for the command and stops them on every way out.
class PackageScope {
public:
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

CommandRegistration::CommandRegistration(const Command &command) { table().push_back(command); }

std::vector<Command> Commands()
{
    std::vector<Command> sorted = table();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command &a, const Command &b) { return qstrcmp(a.name, b.name) < 0; });
    return sorted;
}

void PrintError(const QString &message)
{
    std::fprintf(stderr, "qvutil: %s\n", message.toLocal8Bit().constData());
}

bool ReadInput(const QString &file, QByteArray &data)
{
    QFile f;
    bool opened;
    if (file.isEmpty() || file == QLatin1String("-"))
        opened = f.open(stdin, QIODevice::ReadOnly);
    else {
        f.setFileName(file);
        opened = f.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        PrintError(QStringLiteral("cannot read %1: %2").arg(file, f.errorString()));
        return false;
    }
    data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        PrintError(QStringLiteral("cannot read %1: %2").arg(file, f.errorString()));
        return false;
    }
    return true;
}

} // namespace qvutil

int main(int argc, char **argv)
{
    using namespace qvutil;
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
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
                PackageScope package;
                return c.run(args);
            } catch (const std::exception &e) {
                PrintError(QString::fromUtf8(e.what()));
                return ExitFailed;
            }
        }
    }
    PrintError(QStringLiteral("unknown command '%1'").arg(name));
    printUsage(stderr);
    return ExitUsage;
}
