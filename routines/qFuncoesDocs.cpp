// qFuncoes: Brazilian registry-number validators.
#include "qFuncoes.h"
#include "qFuncoes_p.h"

#include "DocumentCheck.h"
#include "Exceptions.h"
#include "MessageBox.h"
#include "Strings.h"

#include <algorithm>

namespace qFuncoes {

using detail::IsDigit;

namespace {

const QString kCaption = QStringLiteral("Atenção!");

// Check digit of the modulus-11 rule: 0 for a remainder of 0 or 1, else 11 - r.
int mod11Digit(int sum)
{
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

// Replaces s with its characters at the given 1-based runs, joined. Works in
// place: an unshared string keeps its buffer.
template <std::size_t N> void stripRuns(QString &s, const std::pair<int, int> (&runs)[N])
{
    char16_t buf[18];
    int n = 0;
    const int len = int(s.size());
    const QChar *src = s.constData();
    for (const auto &[start, count] : runs)
        for (int i = start; i < start + count && i <= len; ++i)
            buf[n++] = src[i - 1].unicode();
    s.resize(n);
    std::copy(buf, buf + n, reinterpret_cast<char16_t *>(s.data()));
}

// Digit value of the character at 1-based position `pos`; -1 when missing or no digit.
int digitAt(const QString &s, int pos)
{
    if (pos < 1 || pos > s.size() || !IsDigit(s[pos - 1]))
        return -1;
    return s[pos - 1].unicode() - u'0';
}

// As digitAt, but a missing or non-digit character raises the integer conversion error.
int convertDigit(const QString &s, int pos)
{
    const int d = digitAt(s, pos);
    if (d < 0) {
        const QString text = pos >= 1 && pos <= s.size() ? QString(s[pos - 1]) : QString();
        throw rtl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    return d;
}

void showError(const QString &text) { vcl::MessageBox(text, kCaption, vcl::MB_OK | vcl::MB_ICONERROR); }

const QString kCpfMask = QStringLiteral("   .   .   -");
const QString kCnpjMask = QStringLiteral("  .   .   /    -");
const QString kEstados = QStringLiteral("SPMGRJRSSCPRESDFMTMSGOTOBASEALPBPEMARNCEPIPAAMAPFNACRRRO");

} // namespace

bool vercpf(QString &S)
{
    if (S.size() == 12 && S == kCpfMask)
        return false;
    static constexpr std::pair<int, int> runs[] = {{1, 3}, {5, 3}, {9, 3}, {13, 2}};
    stripRuns(S, runs);
    if (rtl::CheckCPF(QStringView(S)).ok())
        return true;
    showError(QStringLiteral("Este C.P.F. esta errado !"));
    return false;
}

bool VERCGC(QString &S)
{
    if (S.size() == 16 && S == kCnpjMask)
        return false;
    static constexpr std::pair<int, int> runs[] = {{1, 2}, {4, 3}, {8, 3}, {12, 4}, {17, 2}};
    stripRuns(S, runs);
    const rtl::DocCheck c = rtl::CheckCNPJ(QStringView(S));
    if (c.ok())
        return true;
    // A half-typed value is no number: false without a message.
    if (c.error == rtl::DocError::CheckDigits)
        showError(QStringLiteral("Este C.G.C. esta errado!"));
    return false;
}

bool VPIS(const QString &S)
{
    if (S.size() >= 11) {
        const rtl::DocCheck c = rtl::CheckPIS(QStringView(S).left(11));
        if (c.error == rtl::DocError::None || c.error == rtl::DocError::CheckDigits)
            return c.ok();
    }
    // Not eleven digits: the integer conversion's error, for the first bad character.
    const int expected = convertDigit(S, 11);
    static const int w[10] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 10; i >= 1; --i)
        sum += convertDigit(S, i) * w[i - 1];
    int c = 11 - sum % 11;
    if (c > 9)
        c = 0;
    return c == expected;
}

bool ValidaCEI(const QString &S)
{
    QStringView t(S);
    while (!t.isEmpty() && t.front().unicode() <= 32)
        t = t.mid(1);
    while (!t.isEmpty() && t.back().unicode() <= 32)
        t.chop(1);
    if (t.size() != 12)
        return false;
    const rtl::DocCheck c = rtl::CheckCEI(t);
    if (c.error == rtl::DocError::Character) {
        // The integer conversion's error, for the first bad character.
        const QString copy = t.toString();
        for (int i = 1; i <= 12; ++i)
            convertDigit(copy, i);
    }
    return c.ok();
}

bool VESTADO(const QString &S)
{
    if (S.isEmpty())
        return true;
    const int p = AT(kEstados, Upper(S));
    return p > 0 && p % 2 == 1;
}

bool VNULO(const QString &S) { return !(S.isEmpty() || S == QLatin1String("0")); }

QString FormataCPFCNPJ(const QString &S)
{
    if (S.isEmpty())
        return QString();
    // Runs of S between the punctuation; runs past the end are empty, the
    // punctuation stays.
    static constexpr int cpfRuns[] = {3, 3, 3, 2};
    static constexpr char16_t cpfMarks[] = {u'.', u'.', u'-'};
    static constexpr int cnpjRuns[] = {2, 3, 3, 4, 2};
    static constexpr char16_t cnpjMarks[] = {u'.', u'.', u'/', u'-'};
    const bool cpf = S.size() == 11;
    const int *runs = cpf ? cpfRuns : cnpjRuns;
    const char16_t *marks = cpf ? cpfMarks : cnpjMarks;
    const int nRuns = cpf ? 4 : 5;
    char16_t buf[24];
    int n = 0, from = 0;
    const int len = int(S.size());
    const QChar *src = S.constData();
    for (int r = 0; r < nRuns; ++r) {
        for (int i = 0; i < runs[r] && from < len; ++i)
            buf[n++] = src[from++].unicode();
        if (r < nRuns - 1)
            buf[n++] = marks[r];
    }
    return QString(reinterpret_cast<const QChar *>(buf), n);
}

} // namespace qFuncoes
