// qFuncoes: Brazilian registry-number validators.
#include "qFuncoes.h"
#include "qFuncoes_p.h"

#include "DocumentCheck.h"
#include "Exceptions.h"
#include "MessageBox.h"
#include "Strings.h"


namespace qFuncoes {

using detail::IsDigit;

namespace {

const QString kCaption = QStringLiteral("Atenção!");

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

// What an empty masked edit of each kind holds.
const QString kCpfBlank = rtl::BlankPattern(rtl::kCpfPattern);
const QString kCnpjBlank = rtl::BlankPattern(rtl::kCnpjPattern);
const QString kEstados = QStringLiteral("SPMGRJRSSCPRESDFMTMSGOTOBASEALPBPEMARNCEPIPAAMAPFNACRRRO");

} // namespace

bool vercpf(QString &S)
{
    if (S.size() == 12 && S == kCpfBlank)
        return false;
    rtl::KeepSlots<rtl::kCpfPattern>(S);
    if (rtl::CheckCPF(QStringView(S)).ok())
        return true;
    showError(QStringLiteral("Este C.P.F. esta errado !"));
    return false;
}

bool VERCGC(QString &S)
{
    if (S.size() == 16 && S == kCnpjBlank)
        return false;
    rtl::KeepSlots<rtl::kCnpjPattern>(S);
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
    // Characters past the end leave their slots empty; the punctuation stays.
    return rtl::Punctuate(S, S.size() == 11 ? rtl::kCpfPattern : rtl::kCnpjPattern);
}

} // namespace qFuncoes
