// validate cpf|cnpj|pis|cei [FILE] and punctuate [FILE].
#include "Command.h"

#include "Exceptions.h"
#include "MessageBox.h"
#include "qFuncoes.h"

#include <QTextStream>
#include <cstdio>

namespace qvutil {

namespace {

bool allDigits(const QString &s, int count)
{
    if (s.size() != count)
        return false;
    for (QChar c : s)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    return true;
}

// One verdict per kind of number. The masked validators read fixed positions,
// so bare or differently punctuated numbers are given the standard mask first.
bool check(const QString &kind, const QString &line)
{
    const QString bare = qFuncoes::RetiraPonto(line);
    if (kind == QLatin1String("cpf")) {
        QString s = allDigits(bare, 11) ? qFuncoes::FormataCPFCNPJ(bare) : line;
        return qFuncoes::vercpf(s);
    }
    if (kind == QLatin1String("cnpj")) {
        QString s = allDigits(bare, 14) ? qFuncoes::FormataCPFCNPJ(bare) : line;
        return qFuncoes::VERCGC(s);
    }
    try {
        if (kind == QLatin1String("pis"))
            return allDigits(bare, 11) && qFuncoes::VPIS(bare);
        return qFuncoes::ValidaCEI(bare);
    } catch (const rtl::EConvertError &) {
        return false; // a character that is no digit
    }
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
    static const QStringList kinds = {QStringLiteral("cpf"), QStringLiteral("cnpj"), QStringLiteral("pis"),
                                      QStringLiteral("cei")};
    if (args.isEmpty() || args.size() > 2 || !kinds.contains(args[0])) {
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
        const QString number = lines[i].trimmed();
        if (number.isEmpty())
            continue;
        messages.line = i + 1;
        const bool ok = check(args[0], number);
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
    for (const QString &line : SplitLines(data))
        out << qFuncoes::FormataCPFCNPJ(qFuncoes::RetiraPonto(line.trimmed())) << '\n';
    return ExitOk;
}

const CommandRegistration validateCommand({"validate", "cpf|cnpj|pis|cei [FILE]",
                                           "checks one number per line (FILE or standard input) and prints each "
                                           "line with OK or ERRO; exit code 0 when all are valid, 1 otherwise",
                                           runValidate});
const CommandRegistration punctuateCommand({"punctuate", "[FILE]",
                                            "prints each CPF (11 digits) or CNPJ with its punctuation",
                                            runPunctuate});

} // namespace

} // namespace qvutil
