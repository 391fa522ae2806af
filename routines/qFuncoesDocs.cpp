// qFuncoes: Brazilian registry-number validators.
#include "qFuncoes.h"
#include "qFuncoes_p.h"

#include "Exceptions.h"
#include "MessageBox.h"
#include "Strings.h"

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

// The digits at the given 1-based positions, joined.
QString pick(const QString &s, std::initializer_list<std::pair<int, int>> runs)
{
    QString r;
    r.reserve(14);
    for (const auto &[start, count] : runs)
        r += rtl::Copy(s, start, count);
    return r;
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

// All `count` characters are digits; their values go to `digits`.
bool allDigits(const QString &s, int count, int *digits)
{
    for (int i = 0; i < count; ++i) {
        digits[i] = digitAt(s, i + 1);
        if (digits[i] < 0)
            return false;
    }
    return true;
}

void showError(const QString &text) { vcl::MessageBox(text, kCaption, vcl::MB_OK | vcl::MB_ICONERROR); }

const QString kCpfMask = QStringLiteral("   .   .   -");
const QString kCnpjMask = QStringLiteral("  .   .   /    -");
const QString kEstados = QStringLiteral("SPMGRJRSSCPRESDFMTMSGOTOBASEALPBPEMARNCEPIPAAMAPFNACRRRO");

} // namespace

bool vercpf(QString &S)
{
    if (rtl::Copy(S, 1, 3) == QLatin1String("   ") && S == kCpfMask)
        return false;
    S = pick(S, {{1, 3}, {5, 3}, {9, 3}, {13, 2}});
    int d[11];
    if (!allDigits(S, 9, d)) {
        showError(QStringLiteral("Este C.P.F. esta errado !"));
        return false;
    }
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += d[i] * (10 - i);
    d[9] = mod11Digit(sum);
    sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += d[i] * (11 - i);
    d[10] = mod11Digit(sum);
    bool ok = S.size() == 11;
    for (int i = 0; ok && i < 11; ++i)
        ok = S[i].unicode() == u'0' + d[i];
    if (!ok)
        showError(QStringLiteral("Este C.P.F. esta errado !"));
    return ok;
}

bool VERCGC(QString &S)
{
    if (rtl::Copy(S, 1, 2) == QLatin1String("  ") && S == kCnpjMask)
        return false;
    S = pick(S, {{1, 2}, {4, 3}, {8, 3}, {12, 4}, {17, 2}});
    int d[14];
    // A half-typed value is no number: false without a message.
    if (!allDigits(S, 14, d) || S.size() != 14)
        return false;
    static const int w1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int w2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += d[i] * w1[i];
    const int c1 = mod11Digit(sum);
    sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += d[i] * w2[i];
    sum += c1 * w2[12];
    const int c2 = mod11Digit(sum);
    if (d[12] == c1 && d[13] == c2)
        return true;
    showError(QStringLiteral("Este C.G.C. esta errado!"));
    return false;
}

bool VPIS(const QString &S)
{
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
    const QString t = AllTrim(S);
    if (t.size() != 12)
        return false;
    int d[12];
    for (int i = 0; i < 12; ++i)
        d[i] = convertDigit(t, i + 1);
    if (d[10] >= 1 && d[10] <= 5)
        return false;
    if (d[0] + d[1] == 0)
        return false;
    static const int w[11] = {7, 4, 1, 8, 5, 2, 1, 6, 3, 7, 4};
    int sum = 0;
    for (int i = 0; i < 11; ++i)
        sum += d[i] * w[i];
    const int t2 = sum % 10 + (sum % 100) / 10;
    int c = 10 - t2 % 10;
    if (c == 10)
        c = 0;
    return c == d[11];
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
    if (S.size() == 11)
        return rtl::Copy(S, 1, 3) + QLatin1Char('.') + rtl::Copy(S, 4, 3) + QLatin1Char('.') + rtl::Copy(S, 7, 3) +
               QLatin1Char('-') + rtl::Copy(S, 10, 2);
    return rtl::Copy(S, 1, 2) + QLatin1Char('.') + rtl::Copy(S, 3, 3) + QLatin1Char('.') + rtl::Copy(S, 6, 3) +
           QLatin1Char('/') + rtl::Copy(S, 9, 4) + QLatin1Char('-') + rtl::Copy(S, 13, 2);
}

} // namespace qFuncoes
