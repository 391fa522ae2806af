// validate cpf|cnpj|pis|cei [FILE] and punctuate [FILE].
#include "Command.h"
#include "NumberShape.h"

#include "Exceptions.h"
#include "MessageBox.h"
#include "qFuncoes.h"

#include <QTextStream>
#include <cstdio>

namespace qvutil {

namespace {

const NumberMask *maskOf(const QString &kind)
{
    if (kind == QLatin1String("cpf"))
        return &kCpfMask;
    if (kind == QLatin1String("cnpj"))
        return &kCnpjMask;
    if (kind == QLatin1String("pis"))
        return &kPisMask;
    if (kind == QLatin1String("cei"))
        return &kCeiMask;
    return nullptr;
}

// The verdict on a line already known to hold one number of its kind
// (`digits`, bare). The masked validators get the standard mask.
bool check(const NumberMask &mask, const QString &digits)
{
    if (&mask == &kCpfMask) {
        QString s = qFuncoes::FormataCPFCNPJ(digits);
        return qFuncoes::vercpf(s);
    }
    if (&mask == &kCnpjMask) {
        QString s = qFuncoes::FormataCPFCNPJ(digits);
        return qFuncoes::VERCGC(s);
    }
    if (&mask == &kPisMask)
        return qFuncoes::VPIS(digits);
    return qFuncoes::ValidaCEI(digits);
}

void printLineError(int line, const QString &message)
{
    std::fprintf(stderr, "qvutil: line %d: %s\n", line, message.toLocal8Bit().constData());
}

// The validators' own messages go to the standard error, never to a window.
class MessagesToStderr {
public:
    MessagesToStderr()
    {
        vcl::SetMessageBoxHook([this](const QString &text, const QString &, unsigned) {
            std::fprintf(stderr, "qvutil: line %d: %s\n", line, text.toLocal8Bit().constData());
            return int(vcl::IDOK);
        });
    }
    ~MessagesToStderr() { vcl::SetMessageBoxHook({}); }
    int line = 0;
};

int runValidate(const QStringList &args)
{
    const NumberMask *mask = args.isEmpty() ? nullptr : maskOf(args[0]);
    if (!mask || args.size() > 2) {
        PrintError(QStringLiteral("usage: qvutil validate cpf|cnpj|pis|cei [FILE]"));
        return ExitUsage;
    }
    QByteArray data;
    if (!ReadInput(args.value(1), data))
        return ExitUsage;
    MessagesToStderr messages;
    QTextStream out(stdout);
    bool allValid = true;
    const QStringList lines = SplitLines(data);
    for (int i = 0; i < lines.size(); ++i) {
        if (BlankLine(lines[i]))
            continue;
        messages.line = i + 1;
        // Exactly one number, bare or with its punctuation, and blanks around it.
        const QString digits = NumberDigits(lines[i], *mask);
        bool ok = false;
        if (digits.isNull())
            printLineError(i + 1, QStringLiteral("not one %1 number (%2 digits, or %3)")
                                      .arg(QLatin1String(mask->name)).arg(mask->digits()).arg(QLatin1String(mask->pattern)));
        else
            ok = check(*mask, digits);
        allValid = allValid && ok;
        out << lines[i] << '\t' << (ok ? "OK" : "ERRO") << '\n';
    }
    return allValid ? ExitOk : ExitFailed;
}

int runPunctuate(const QStringList &args)
{
    if (args.size() > 1) {
        PrintError(QStringLiteral("usage: qvutil punctuate [FILE]"));
        return ExitUsage;
    }
    QByteArray data;
    if (!ReadInput(args.value(0), data))
        return ExitUsage;
    QTextStream out(stdout);
    bool allShaped = true;
    const QStringList lines = SplitLines(data);
    for (int i = 0; i < lines.size(); ++i) {
        // A line that holds no CPF or CNPJ gives an empty line, so that the
        // output stays line for line with the input, and an error.
        QString digits;
        if (!BlankLine(lines[i])) {
            digits = NumberDigits(lines[i], kCpfMask);
            if (digits.isNull())
                digits = NumberDigits(lines[i], kCnpjMask);
            if (digits.isNull()) {
                allShaped = false;
                printLineError(i + 1, QStringLiteral("neither a CPF (11 digits) nor a CNPJ (14 digits): %1").arg(lines[i]));
            }
        }
        out << qFuncoes::FormataCPFCNPJ(digits) << '\n';
    }
    return allShaped ? ExitOk : ExitFailed;
}

const CommandRegistration validateCommand({"validate", "cpf|cnpj|pis|cei [FILE]",
                                           "checks one number per line (FILE or standard input): a line holds "
                                           "exactly one number, bare or with its punctuation, and blanks around it; "
                                           "prints each line with OK or ERRO; exit code 0 when all are valid, 1 otherwise",
                                           runValidate});
const CommandRegistration punctuateCommand({"punctuate", "[FILE]",
                                            "prints each CPF (11 digits) or CNPJ (14 digits) with its punctuation; "
                                            "any other line gives an empty line, a message and exit code 1",
                                            runPunctuate});

} // namespace

} // namespace qvutil
