// Alphanumeric CNPJ and amounts in words.
#include "qFuncoesExtras.h"

#include "DocumentCheck.h"
#include "Exceptions.h"

#include <QStringList>
#include <array>

namespace qFuncoes {

bool ValidaCNPJ(const QString &S)
{
    char bare[14];
    const rtl::DocText t = rtl::ParseDocText(QStringView(S), bare, true);
    return t.kind == rtl::DocKind::CNPJ && rtl::CheckCNPJAlnum(std::string_view(bare, 14)).ok();
}

QString FormataCNPJ(const QString &S)
{
    QString upper = S;
    for (QChar &c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    char bare[14];
    const rtl::DocText t = rtl::ParseDocText(QStringView(upper), bare, true);
    if (t.kind != rtl::DocKind::CNPJ || !(bare[12] >= '0' && bare[12] <= '9' && bare[13] >= '0' && bare[13] <= '9'))
        return QString();
    const QString b = QString::fromLatin1(bare, 14);
    return b.left(2) + QLatin1Char('.') + b.mid(2, 3) + QLatin1Char('.') + b.mid(5, 3) + QLatin1Char('/') +
           b.mid(8, 4) + QLatin1Char('-') + b.mid(12, 2);
}

namespace {

const char *const kUnits[] = {"zero", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove",
                              "dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete",
                              "dezoito", "dezenove"};
const char *const kTens[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta",
                             "noventa"};
const char *const kHundreds[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos",
                                 "setecentos", "oitocentos", "novecentos"};
// Scale words of the thousand groups, singular and plural.
const char *const kScaleOne[] = {"", "mil", "milhão", "bilhão", "trilhão"};
const char *const kScaleMany[] = {"", "mil", "milhões", "bilhões", "trilhões"};

QString u8(const char *s) { return QString::fromUtf8(s); }

// 1..999 in words.
QString below1000(int n)
{
    if (n == 100)
        return QStringLiteral("cem");
    QStringList parts;
    if (n >= 100)
        parts << u8(kHundreds[n / 100]);
    const int r = n % 100;
    if (r >= 20) {
        parts << u8(kTens[r / 10]);
        if (r % 10)
            parts << u8(kUnits[r % 10]);
    } else if (r > 0) {
        parts << u8(kUnits[r]);
    }
    return parts.join(QStringLiteral(" e "));
}

// "e" joins a group that is below a hundred or a whole number of hundreds
// to what comes before it, when it is the last group that is not zero.
bool takesE(int g) { return g < 100 || g % 100 == 0; }

// A whole number of 0..999,999,999,999,999 in words.
QString integerWords(int64_t n)
{
    if (n == 0)
        return QStringLiteral("zero");
    if (n < 1000)
        return below1000(int(n));
    std::array<int, 5> g{};
    for (int i = 0; i < 5; ++i) {
        g[size_t(i)] = int(n % 1000);
        n /= 1000;
    }
    QStringList items;
    for (int i = 4; i >= 0; --i) {
        const int v = g[size_t(i)];
        if (v == 0)
            continue;
        bool higher = false, lowerZero = true;
        for (int k = i + 1; k < 5; ++k)
            higher = higher || g[size_t(k)] > 0;
        for (int k = 0; k < i; ++k)
            lowerZero = lowerZero && g[size_t(k)] == 0;
        QString item;
        if (i == 0)
            item = below1000(v);
        else if (i == 1 && v == 1)
            item = QStringLiteral("mil");
        else
            item = below1000(v) + QLatin1Char(' ') + u8(v == 1 ? kScaleOne[i] : kScaleMany[i]);
        if (higher && (i == 0 || lowerZero) && takesE(v))
            item.prepend(QStringLiteral("e "));
        items << item;
    }
    // Groups are separated by commas, but for the last two.
    for (int i = 0; i + 2 < items.size(); ++i)
        items[i] += QLatin1Char(',');
    return items.join(QLatin1Char(' '));
}

} // namespace

QString ValorExtensoCentavos(int64_t centavos)
{
    constexpr int64_t kLimit = INT64_C(100000000000000000); // a quadrillion reais, in centavos
    if (centavos <= -kLimit || centavos >= kLimit)
        throw rtl::EConvertError(QStringLiteral("Valor fora do limite do extenso"));
    const bool negative = centavos < 0;
    const int64_t abs = negative ? -centavos : centavos;
    const int64_t reais = abs / 100;
    const int cents = int(abs % 100);
    QString text;
    if (reais == 0 && cents == 0)
        return QStringLiteral("zero reais");
    if (reais > 0) {
        text = integerWords(reais);
        if (reais == 1)
            text += QStringLiteral(" real");
        else if (reais % 1000000 == 0)
            text += QStringLiteral(" de reais");
        else
            text += QStringLiteral(" reais");
    }
    if (cents > 0) {
        if (!text.isEmpty())
            text += QStringLiteral(" e ");
        text += below1000(cents) + (cents == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos"));
    }
    if (negative)
        text.prepend(QStringLiteral("menos "));
    return text;
}

QString ValorExtenso(rtl::Currency value)
{
    // Four decimal places to cents, half away from zero.
    int64_t cents = value.raw / 100;
    const int64_t rest = value.raw % 100;
    if (rest >= 50)
        ++cents;
    else if (rest <= -50)
        --cents;
    return ValorExtensoCentavos(cents);
}

} // namespace qFuncoes
