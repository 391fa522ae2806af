// validate cpf|cnpj|pis|cei|ie [FILE] and punctuate [FILE]: streamed line by
// line in large blocks, numbers checked over the line's bytes.
#include "Command.h"
#include "NumberShape.h"

#include "DocumentCheck.h"
#include "qFuncoes.h"
#include "qFuncoesIE.h"

#include <QByteArray>
#include <charconv>
#include <cstring>
#include <unistd.h>

namespace qvutil {

namespace {

// Ie is the only kind with no digit mask; its lines go to qFuncoes::ValidaIE as whole text instead
// of through NumberDigits.
enum class Kind { Cpf, Cnpj, Pis, Cei, Ie };

// Returns null only for Kind::Ie. runValidate uses that null to pick the IE path and messages, so
// the mask is dereferenced only for the other four kinds.
const NumberMask *maskOf(Kind kind)
{
    switch (kind) {
    case Kind::Cpf:
        return &kCpfMask;
    case Kind::Cnpj:
        return &kCnpjMask;
    case Kind::Pis:
        return &kPisMask;
    case Kind::Cei:
        return &kCeiMask;
    case Kind::Ie:
        break;
    }
    return nullptr;
}

// Messages on the standard error, numbered by line, in one buffer.
class LineErrors {
public:
    // Splits the translated "line %1: %2" into the text before the number and the text between the
    // number and the message. This happens only when %1 comes before %2 and %2 ends the form;
    // otherwise the English defaults in the members stay. For example, "linha %1: %2" gives
    // "qvutil: linha " and ": ".
    explicit LineErrors(BufferedOutput &err) : m_err(err)
    {
        // The words around the number, translated once.
        const QString form = QCoreApplication::translate("qvutil", "line %1: %2");
        const qsizetype n = form.indexOf(QLatin1String("%1")), t = form.indexOf(QLatin1String("%2"));
        if (n >= 0 && t > n && form.endsWith(QLatin1String("%2"))) {
            m_before = "qvutil: " + form.left(n).toLocal8Bit();
            m_between = form.mid(n + 2, t - n - 2).toLocal8Bit();
        }
    }
    // Writes prefix, line number, separator, message and newline into the error buffer; nothing is
    // flushed here, so ordering against PrintError depends on the caller flushing first.
    void report(long long line, std::string_view text)
    {
        // 24 bytes hold any long long in decimal, sign included, so to_chars cannot run out of
        // room and r.ptr always ends the digits.
        char num[24];
        const auto r = std::to_chars(num, num + sizeof num, line);
        m_err << std::string_view(m_before.constData(), size_t(m_before.size()))
              << std::string_view(num, size_t(r.ptr - num))
              << std::string_view(m_between.constData(), size_t(m_between.size())) << text << '\n';
    }

private:
    BufferedOutput &m_err;
    QByteArray m_before = "qvutil: line ";
    QByteArray m_between = ": ";
};

// Only marked for translation here; each use translates it again at print time.
const char *const kUsage = QT_TRANSLATE_NOOP("qvutil", "usage: qvutil validate cpf|cnpj [--alnum]|pis|cei|ie UF [FILE]");

// Parses in a fixed order: kind, then --alnum only directly after cnpj, then the UF for ie, then
// at most one FILE. Each non-blank line is echoed with a tab and OK or ERRO. Blank lines produce
// no output and do not change the result. Exit code is ExitUsage on bad arguments or I/O failure,
// ExitOk when every checked line passed, ExitFailed otherwise.
int runValidate(const QStringList &argsIn)
{
    QStringList args = argsIn;
    Kind kind;
    // No arguments gives an empty kind, which falls through to the usage error.
    const QString k = args.isEmpty() ? QString() : args.takeFirst();
    if (k == QLatin1String("cpf"))
        kind = Kind::Cpf;
    else if (k == QLatin1String("cnpj"))
        kind = Kind::Cnpj;
    else if (k == QLatin1String("pis"))
        kind = Kind::Pis;
    else if (k == QLatin1String("cei"))
        kind = Kind::Cei;
    else if (k == QLatin1String("ie"))
        kind = Kind::Ie;
    else {
        PrintError(QCoreApplication::translate("qvutil", kUsage));
        return ExitUsage;
    }
    bool alnum = false;
    QString uf;
    // --alnum is recognised only for cnpj and only as the first argument after it; anywhere else
    // it counts as a FILE or as an extra argument.
    if (kind == Kind::Cnpj && !args.isEmpty() && args.first() == QLatin1String("--alnum")) {
        alnum = true;
        args.removeFirst();
    }
    if (kind == Kind::Ie) {
        // Upper-cased, so "sp" is accepted as "SP".
        uf = args.isEmpty() ? QString() : args.takeFirst().toUpper();
        // Besides what VESTADO accepts, the value must be exactly two characters and not "FN".
        if (!qFuncoes::VESTADO(uf) || uf.size() != 2 || uf == QLatin1String("FN")) {
            PrintError(QCoreApplication::translate("qvutil", "ie needs the state's two letters (SP, RJ ...)"));
            PrintError(QCoreApplication::translate("qvutil", kUsage));
            return ExitUsage;
        }
    }
    // Once kind, flag and UF are taken, only the optional FILE may remain.
    if (args.size() > 1) {
        PrintError(QCoreApplication::translate("qvutil", kUsage));
        return ExitUsage;
    }
    // value(0) is empty when no FILE was given, which OpenInput treats as standard input.
    const QString file = args.value(0);
    const int fd = OpenInput(file);
    // OpenInput has already printed the reason.
    if (fd < 0)
        return ExitUsage;

    const NumberMask *mask = maskOf(kind);
    BufferedOutput out(STDOUT_FILENO);
    BufferedOutput err(STDERR_FILENO);
    LineErrors errors(err);
    // Stays empty for ie, where mask is null and ieMessage is used instead.
    QByteArray shapeMessage;
    if (mask)
        shapeMessage = QCoreApplication::translate("qvutil", "not one %1 number (%2 digits, or %3)")
                           .arg(QLatin1String(mask->name))
                           .arg(mask->digits())
                           .arg(QLatin1String(mask->pattern))
                           .toLocal8Bit();
    // The validators' own messages, as the routines show them.
    const QByteArray cpfMessage = QStringLiteral("Este C.P.F. esta errado !").toLocal8Bit();
    const QByteArray cnpjMessage = QStringLiteral("Este C.G.C. esta errado!").toLocal8Bit();
    const QByteArray ieMessage = QCoreApplication::translate("qvutil", "not a state registration").toLocal8Bit();

    LineReader reader(fd);
    std::string_view piece;
    bool more = false;
    bool allValid = true;
    long long lineNo = 0;
    bool inLongLine = false;
    // next() yields a line in pieces; `more` is true while the current line continues past this
    // piece.
    while (reader.next(piece, more)) {
        if (inLongLine) {
            // The rest of a line too long to be a number.
            out << piece;
            // The last piece of an over-long line closes its echoed text with ERRO, so the output
            // still has one line per input line.
            if (!more) {
                out << "\tERRO\n";
                inLongLine = false;
            }
            continue;
        }
        // Every line is counted, blank and over-long ones too, so reported numbers match the
        // input.
        ++lineNo;
        // A line that needs more than one piece can never be a valid number. It is reported at
        // once and echoed piece by piece; the following pieces go through the inLongLine branch.
        if (more) {
            allValid = false;
            errors.report(lineNo, mask ? std::string_view(shapeMessage.constData(), size_t(shapeMessage.size()))
                                       : std::string_view(ieMessage.constData(), size_t(ieMessage.size())));
            out << piece;
            inLongLine = true;
            continue;
        }
        // Blank lines keep their number but are neither echoed nor counted against the result.
        if (BlankLine(piece))
            continue;
        bool ok = false;
        if (kind == Kind::Ie) {
            // ValidaIE receives the raw line, blanks included, decoded as UTF-8.
            ok = qFuncoes::ValidaIE(QString::fromUtf8(piece.data(), qsizetype(piece.size())), uf);
        } else {
            char digits[14];
            const int n = NumberDigits(piece, *mask, digits, alnum);
            // A shape failure is reported with the kind's shape message; ok stays false, so the
            // line gets ERRO.
            if (n < 0) {
                errors.report(lineNo, std::string_view(shapeMessage.constData(), size_t(shapeMessage.size())));
            } else {
                const std::string_view d(digits, size_t(n));
                switch (kind) {
                case Kind::Cpf:
                    ok = rtl::CheckCPF(d).ok();
                    if (!ok)
                        errors.report(lineNo, std::string_view(cpfMessage.constData(), size_t(cpfMessage.size())));
                    break;
                case Kind::Cnpj:
                    ok = (alnum ? rtl::CheckCNPJAlnum(d) : rtl::CheckCNPJ(d)).ok();
                    if (!ok)
                        errors.report(lineNo, std::string_view(cnpjMessage.constData(), size_t(cnpjMessage.size())));
                    break;
                case Kind::Pis:
                    // PIS and CEI failures are marked ERRO on the output only; no message goes to
                    // the standard error.
                    ok = rtl::CheckPIS(d).ok();
                    break;
                case Kind::Cei:
                    ok = rtl::CheckCEI(d).ok();
                    break;
                case Kind::Ie:
                    break;
                }
            }
        }
        // Once any checked line fails, allValid stays false for the rest of the run.
        allValid = allValid && ok;
        out << piece << (ok ? std::string_view("\tOK\n") : std::string_view("\tERRO\n"));
    }
    // Standard input is left open.
    if (fd != STDIN_FILENO)
        ::close(fd);
    // Both buffers are flushed first so that the echoed lines and line errors come out before the
    // read error.
    if (reader.failed()) {
        out.flush();
        err.flush();
        PrintError(QCoreApplication::translate("qvutil", "cannot read %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(reader.error()))));
        return ExitUsage;
    }
    // A failed write of the standard output turns the whole run into ExitUsage, even when every
    // line was valid.
    if (!out.flush()) {
        err.flush();
        PrintError(QCoreApplication::translate("qvutil", "cannot write the standard output"));
        return ExitUsage;
    }
    return allValid ? ExitOk : ExitFailed;
}

// Writes exactly one output line per input line: the number with its punctuation, or an empty
// line. The CPF mask is tried first, then the CNPJ mask. Exit code is ExitOk only when every
// non-blank line matched one of them.
int runPunctuate(const QStringList &args)
{
    if (args.size() > 1) {
        PrintError(QCoreApplication::translate("qvutil", "usage: qvutil punctuate [FILE]"));
        return ExitUsage;
    }
    const int fd = OpenInput(args.value(0));
    if (fd < 0)
        return ExitUsage;
    BufferedOutput out(STDOUT_FILENO);
    BufferedOutput err(STDERR_FILENO);
    LineErrors errors(err);
    LineReader reader(fd);
    std::string_view piece;
    bool more = false, allShaped = true, inLongLine = false;
    long long lineNo = 0;
    const std::string neither =
        QCoreApplication::translate("qvutil", "neither a CPF (11 digits) nor a CNPJ (14 digits): ").toLocal8Bit().toStdString();
    while (reader.next(piece, more)) {
        // The remaining pieces of an over-long line are dropped; its empty output line and its
        // error were already written.
        if (inLongLine) {
            inLongLine = more;
            continue;
        }
        ++lineNo;
        // A line that holds no CPF or CNPJ gives an empty line, so that the
        // output stays line for line with the input, and an error.
        char digits[14];
        // n stays -1 for blank and over-long lines, so neither of them is punctuated.
        int n = -1;
        if (!more && !BlankLine(piece)) {
            n = NumberDigits(piece, kCpfMask, digits);
            if (n < 0)
                n = NumberDigits(piece, kCnpjMask, digits);
        }
        // A blank line gives an empty output line without an error.
        if (more || (n < 0 && !BlankLine(piece))) {
            allShaped = false;
            std::string text = neither;
            // The message quotes at most 64 bytes of the line and adds "..." when more were cut;
            // an 80-byte line shows its first 64 bytes and then "...".
            text.append(piece.substr(0, 64));
            if (more || piece.size() > 64)
                text += "...";
            errors.report(lineNo, text);
            inLongLine = more;
        }
        if (n > 0) {
            char buf[24];
            // The digit count picks the pattern: 11 means CPF, otherwise it is a CNPJ. Punctuate
            // returns the length it wrote into buf.
            const int len = rtl::Punctuate(digits, size_t(n), n == 11 ? kCpfMask.pattern : kCnpjMask.pattern, buf);
            out << std::string_view(buf, size_t(len));
        }
        out << '\n';
    }
    // Closed only when a FILE name was given and it was not "-".
    if (args.value(0).size() && fd != STDIN_FILENO)
        ::close(fd);
    if (reader.failed()) {
        out.flush();
        err.flush();
        PrintError(QCoreApplication::translate("qvutil", "cannot read %1: %2").arg(args.value(0), QString::fromLocal8Bit(std::strerror(reader.error()))));
        return ExitUsage;
    }
    return allShaped ? ExitOk : ExitFailed;
}

// Built during static initialisation; its constructor appends the command to the table that main
// searches. Usage and summary are translated when printed.
const CommandRegistration validateCommand({"validate", QT_TRANSLATE_NOOP("qvutil", "cpf|cnpj [--alnum]|pis|cei|ie UF [FILE]"),
                                           QT_TRANSLATE_NOOP("qvutil", "checks one number per line (FILE or standard input): a line holds "
                                           "exactly one number, bare or with its punctuation, and blanks around it; "
                                           "prints each line with OK or ERRO; exit code 0 when all are valid, 1 otherwise. "
                                           "cnpj --alnum also takes the alphanumeric CNPJ; ie UF checks state "
                                           "registrations of state UF"),
                                           runValidate});
const CommandRegistration punctuateCommand({"punctuate", QT_TRANSLATE_NOOP("qvutil", "[FILE]"),
                                            QT_TRANSLATE_NOOP("qvutil", "prints each CPF (11 digits) or CNPJ (14 digits) with its punctuation; "
                                            "any other line gives an empty line, a message and exit code 1"),
                                            runPunctuate});

} // namespace

} // namespace qvutil
