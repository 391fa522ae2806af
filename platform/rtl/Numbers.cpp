#include "Numbers.h"
#include "Exceptions.h"

#include <QStringList>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <QCoreApplication>

namespace rtl {

namespace {

// Runs C-library number conversions under the "C" locale whatever the
// process locale says.
class CLocaleScope {
public:
    CLocaleScope()
    {
        static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
        m_old = uselocale(c);
    }
    ~CLocaleScope() { uselocale(m_old); }

private:
    locale_t m_old;
};

// Rounds the digit string half away from zero so that it keeps `keep` digits
// (keep may be 0 or negative: everything is below the rounding place).
// `exp` is the exponent of the 0.d1d2... form and is adjusted on carry.
void roundDigits(QByteArray &digits, int &exp, int keep)
{
    if (keep < 0) {
        digits.clear();
        return;
    }
    if (digits.size() <= keep)
        return;
    const bool up = digits[keep] >= '5';
    digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9') {
            digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            digits[i] = char(digits[i] + 1);
        } else {
            digits.prepend('1');
            ++exp;
            digits.truncate(keep > 0 ? keep : 1);
        }
    }
    while (!digits.isEmpty() && digits.endsWith('0'))
        digits.chop(1);
}

QString specialText(long double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString groupDigits(const QString &intPart, QChar sep)
{
    if (sep.isNull())
        return intPart;
    QString out;
    const int n = int(intPart.size());
    for (int i = 0; i < n; ++i) {
        out += intPart[i];
        const int left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            out += sep;
    }
    return out;
}

// Fixed text of a decimal form rounded to `decimals` places: integer part and
// fraction part (no sign).
void fixedParts(const DecimalForm &f, int decimals, QString &intPart, QString &fracPart, bool &isZero)
{
    QByteArray d = f.digits;
    int e = f.exponent;
    roundDigits(d, e, e + decimals);
    isZero = d.isEmpty();
    intPart.clear();
    fracPart.clear();
    if (e > 0) {
        for (int i = 0; i < e; ++i)
            intPart += i < d.size() ? QChar(d[i]) : QLatin1Char('0');
    } else {
        intPart = QStringLiteral("0");
    }
    for (int i = 0; i < decimals; ++i) {
        const int idx = e + i;
        fracPart += (idx >= 0 && idx < d.size()) ? QChar(d[idx]) : QLatin1Char('0');
    }
    if (isZero)
        intPart = QStringLiteral("0");
}

QString exponentText(int exp, int minDigits, bool forceSign)
{
    QString s = QString::number(std::abs(exp)).rightJustified(minDigits, QLatin1Char('0'));
    if (exp < 0)
        return QLatin1Char('-') + s;
    return forceSign ? QLatin1Char('+') + s : s;
}

} // namespace

DecimalForm FloatToDecimal(long double value, int precision)
{
    DecimalForm f;
    if (std::isnan(value) || std::isinf(value)) {
        f.special = true;
        f.specialText = specialText(value);
        f.negative = !std::isnan(value) && value < 0;
        return f;
    }
    if (precision < 1)
        precision = 1;
    if (precision > 18)
        precision = 18;
    f.negative = std::signbit(value) && value != 0;
    if (value == 0)
        return f;
    char buf[128];
    {
        CLocaleScope scope;
        std::snprintf(buf, sizeof buf, "%.40Le", std::fabs(value));
    }
    // buf: d.dddd...e[+-]xx
    QByteArray digits;
    const char *p = buf;
    while (*p && *p != 'e') {
        if (*p >= '0' && *p <= '9')
            digits += *p;
        ++p;
    }
    const int e10 = *p == 'e' ? std::atoi(p + 1) : 0;
    int exp = e10 + 1;
    roundDigits(digits, exp, precision);
    f.digits = digits;
    f.exponent = exp;
    if (digits.isEmpty())
        f.negative = false;
    return f;
}

QString FloatToStrF(long double value, TFloatFormat format, int precision, int digits, const TFormatSettings &fs)
{
    if (precision > 18)
        precision = 18;
    if (precision < 1)
        precision = 1;
    const DecimalForm f = FloatToDecimal(value, precision);
    if (f.special)
        return f.specialText;
    const QString sign = f.negative ? QStringLiteral("-") : QString();
    auto expForm = [&](int minExpDigits, bool forceSign, bool trimZeros) {
        if (f.digits.isEmpty())
            return QStringLiteral("0");
        QString mant = QChar(f.digits[0]);
        QString rest;
        for (int i = 1; i < (trimZeros ? f.digits.size() : precision); ++i)
            rest += i < f.digits.size() ? QChar(f.digits[i]) : QLatin1Char('0');
        if (!rest.isEmpty())
            mant += fs.DecimalSeparator + rest;
        return sign + mant + QLatin1Char('E') + exponentText(f.exponent - 1, minExpDigits, forceSign);
    };
    switch (format) {
    case ffGeneral: {
        if (f.digits.isEmpty())
            return QStringLiteral("0");
        if (f.exponent > precision || f.exponent < -3)
            return expForm(digits < 0 ? 0 : (digits > 4 ? 4 : digits), false, true);
        QString intPart, frac;
        const int e = f.exponent;
        if (e > 0) {
            for (int i = 0; i < e; ++i)
                intPart += i < f.digits.size() ? QChar(f.digits[i]) : QLatin1Char('0');
            for (int i = e; i < f.digits.size(); ++i)
                frac += QChar(f.digits[i]);
        } else {
            intPart = QStringLiteral("0");
            frac = QString(-e, QLatin1Char('0')) + QString::fromLatin1(f.digits);
        }
        return sign + intPart + (frac.isEmpty() ? QString() : fs.DecimalSeparator + frac);
    }
    case ffExponent:
        return expForm(digits < 0 ? 0 : (digits > 4 ? 4 : digits), true, false);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        if (digits < 0)
            digits = 0;
        if (digits > 18)
            digits = 18;
        if (f.exponent > precision)
            return expForm(0, false, true);
        QString intPart, frac;
        bool zero;
        fixedParts(f, digits, intPart, frac, zero);
        if (format != ffFixed)
            intPart = groupDigits(intPart, fs.ThousandSeparator);
        QString body = intPart + (digits > 0 ? fs.DecimalSeparator + frac : QString());
        const QString sg = zero ? QString() : sign;
        if (format == ffCurrency)
            return sg + fs.CurrencyString + QLatin1Char(' ') + body;
        return sg + body;
    }
    }
    return QString();
}

QString FloatToStrF(long double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, FormatSettings());
}

namespace {

// Significant digits (no trailing zeros) and exponent (0.d1d2... x 10^exp)
// of a double rounded half away from zero to `precision` (at most 15)
// digits, as FloatToDecimal gives them from the 41-digit form, without the
// C library. False when the value sits so close to a rounding tie that only
// the long form can tell.
bool quickDigits(double v, int precision, char *digits, int &count, int &exp)
{
    char buf[64];
    const double a = std::fabs(v);
    auto parse = [&](const char *end, int keep) {
        // buf: d[.ddd]e[+-]xx
        count = 0;
        const char *p = buf;
        for (; p < end && *p != 'e'; ++p)
            if (*p != '.')
                digits[count++] = *p;
        int e10 = 0;
        std::from_chars(p + 1 + (p[1] == '+'), end, e10);
        exp = e10 + 1;
        return count <= keep;
    };
    // The shortest text that reads back as the value: for a normal double
    // within 2^-53 of it, so when it has no more digits than asked, it is the
    // rounded value and no tie is near.
    if (a >= 2.2250738585072014e-308) {
        const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
        if (parse(r.ptr, precision)) {
            while (count > 0 && digits[count - 1] == '0')
                --count;
            return true;
        }
    }
    // Two digits more, correctly rounded: they decide unless they read 50.
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, precision + 1);
    parse(r.ptr, precision + 2);
    if (count != precision + 2)
        return false;
    const int tail = (digits[precision] - '0') * 10 + (digits[precision + 1] - '0');
    if (tail == 50)
        return false;
    count = precision;
    if (tail > 50) {
        int i = count - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1';
            ++exp;
        }
    }
    while (count > 0 && digits[count - 1] == '0')
        --count;
    return true;
}

} // namespace

QString FloatToStr(long double value)
{
    const double d = double(value);
    char digits[24];
    int count = 0, exp = 0;
    if (!(std::isfinite(d) && d != 0 && (long double)d == value && quickDigits(d, 15, digits, count, exp)))
        return FloatToStrF(value, ffGeneral, 15, 0);
    // The general form of FloatToStrF, written straight into the string: a
    // first pass counts, the second writes (no copy of the text).
    const char16_t sep = FormatSettings().DecimalSeparator.unicode();
    auto write = [&](char16_t *out) {
        int n = 0;
        auto put = [&](char16_t ch) {
            if (out)
                out[n] = ch;
            ++n;
        };
        if (d < 0)
            put(u'-');
        if (exp > 15 || exp < -3) {
            put(char16_t(digits[0]));
            if (count > 1) {
                put(sep);
                for (int i = 1; i < count; ++i)
                    put(char16_t(digits[i]));
            }
            put(u'E');
            int e = exp - 1;
            if (e < 0) {
                put(u'-');
                e = -e;
            }
            char eb[8];
            const auto r = std::to_chars(eb, eb + sizeof eb, e);
            for (const char *p = eb; p < r.ptr; ++p)
                put(char16_t(*p));
        } else if (exp > 0) {
            for (int i = 0; i < exp; ++i)
                put(i < count ? char16_t(digits[i]) : u'0');
            if (count > exp) {
                put(sep);
                for (int i = exp; i < count; ++i)
                    put(char16_t(digits[i]));
            }
        } else {
            put(u'0');
            put(sep);
            for (int i = 0; i < -exp; ++i)
                put(u'0');
            for (int i = 0; i < count; ++i)
                put(char16_t(digits[i]));
        }
        return n;
    };
    QString text(write(nullptr), Qt::Uninitialized);
    write(reinterpret_cast<char16_t *>(text.data()));
    return text;
}

QString FloatToFixedPoint(long double value, int decimals)
{
    // Only the separators matter here; built once instead of copying the process settings.
    static const TFormatSettings fs = [] {
        TFormatSettings s;
        s.DecimalSeparator = QLatin1Char('.');
        s.ThousandSeparator = QChar();
        return s;
    }();
    if (decimals < 0)
        return FloatToStrF(value, ffExponent, 15, 4, fs);
    return FloatToStrF(value, ffFixed, 18, decimals, fs);
}

QString FormatFixed(long double value, int width, int decimals)
{
    QString s = FloatToStrF(value, ffFixed, 18, decimals < 0 ? 0 : decimals);
    if (s.size() < width)
        s.prepend(QString(width - s.size(), QLatin1Char(' ')));
    return s;
}

QString FormatFloat(const QString &format, long double value, const TFormatSettings &fs)
{
    // Pick the section: positive;negative;zero.
    QStringList sections;
    {
        QString cur;
        QChar quote;
        for (QChar c : format) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                cur += c;
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
                cur += c;
                continue;
            }
            if (c == QLatin1Char(';')) {
                sections << cur;
                cur.clear();
                continue;
            }
            cur += c;
        }
        sections << cur;
    }
    QString sec = sections[0];
    bool useSign = true;
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        sec = sections[1];
        useSign = false;
    }
    // Analyse the placeholders.
    int firstPh = -1, lastPh = -1, point = -1, intZeros = 0, fracZeros = 0, fracAll = 0;
    bool thousands = false;
    QChar quote;
    for (int i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (firstPh < 0)
                firstPh = i;
            lastPh = i;
            if (point < 0) {
                if (c == QLatin1Char('0'))
                    ++intZeros;
            } else {
                ++fracAll;
                if (c == QLatin1Char('0'))
                    fracZeros = fracAll;
            }
        } else if (c == QLatin1Char('.') && point < 0 && firstPh >= 0) {
            point = i;
            lastPh = i;
        } else if (c == QLatin1Char('.') && point < 0) {
            point = i;
            firstPh = i;
            lastPh = i;
        } else if (c == QLatin1Char(',') && firstPh >= 0 && point < 0) {
            thousands = true;
        }
    }
    auto literal = [&](int from, int to) {
        QString out;
        QChar q;
        for (int i = from; i < to; ++i) {
            const QChar c = sec[i];
            if (!q.isNull()) {
                if (c == q)
                    q = QChar();
                else
                    out += c;
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                q = c;
                continue;
            }
            out += c;
        }
        return out;
    };
    if (firstPh < 0)
        return literal(0, int(sec.size()));
    const DecimalForm f = FloatToDecimal(value, 18);
    if (f.special)
        return f.specialText;
    QString intPart, frac;
    bool zero;
    fixedParts(f, fracAll, intPart, frac, zero);
    while (frac.size() > fracZeros && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (intPart == QLatin1String("0") && intZeros == 0)
        intPart.clear();
    if (intPart.size() < intZeros)
        intPart.prepend(QString(intZeros - intPart.size(), QLatin1Char('0')));
    if (thousands)
        intPart = groupDigits(intPart, fs.ThousandSeparator);
    QString body = intPart;
    if (!frac.isEmpty())
        body += fs.DecimalSeparator + frac;
    if (body.isEmpty())
        body = QString();
    const QString sign = (f.negative && !zero && useSign) ? QStringLiteral("-") : QString();
    return literal(0, firstPh) + sign + body + literal(lastPh + 1, int(sec.size()));
}

QString FormatFloat(const QString &format, long double value) { return FormatFloat(format, value, FormatSettings()); }

bool TryStrToFloat(const QString &s, long double &value, const TFormatSettings &fs)
{
    QByteArray buf;
    int i = 0;
    const int n = int(s.size());
    while (i < n && s[i] == QLatin1Char(' '))
        ++i;
    int j = n;
    while (j > i && s[j - 1] == QLatin1Char(' '))
        --j;
    if (i >= j)
        return false;
    int k = i;
    if (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-'))
        buf += char(s[k++].unicode());
    int mant = 0;
    while (k < j && s[k].isDigit() && s[k].unicode() < 128) {
        buf += char(s[k++].unicode());
        ++mant;
    }
    if (k < j && s[k] == fs.DecimalSeparator) {
        buf += '.';
        ++k;
        while (k < j && s[k].unicode() >= '0' && s[k].unicode() <= '9') {
            buf += char(s[k++].unicode());
            ++mant;
        }
    }
    if (mant == 0)
        return false;
    if (k < j && (s[k] == QLatin1Char('e') || s[k] == QLatin1Char('E'))) {
        buf += 'e';
        ++k;
        if (k < j && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
            buf += char(s[k++].unicode());
        int ed = 0;
        while (k < j && s[k].unicode() >= '0' && s[k].unicode() <= '9') {
            buf += char(s[k++].unicode());
            ++ed;
        }
        if (ed == 0)
            return false;
    }
    if (k != j)
        return false;
    CLocaleScope scope;
    char *end = nullptr;
    const long double v = std::strtold(buf.constData(), &end);
    if (!end || *end != 0 || std::isinf(v))
        return false;
    value = v;
    return true;
}

bool TryStrToFloat(const QString &s, long double &value) { return TryStrToFloat(s, value, FormatSettings()); }

long double StrToFloat(const QString &s, const TFormatSettings &fs)
{
    long double v;
    if (!TryStrToFloat(s, v, fs))
        throw EConvertError(QCoreApplication::translate("rtl", "'%1' is not a valid floating point value").arg(s));
    return v;
}

long double StrToFloat(const QString &s) { return StrToFloat(s, FormatSettings()); }

long double StrToFloatDef(const QString &s, long double def)
{
    long double v;
    return TryStrToFloat(s, v) ? v : def;
}

namespace {
constexpr long double CurrMax = 922337203685477.5807L;
}

Currency FloatToCurr(long double value)
{
    if (std::isnan(value) || value > CurrMax || value < -CurrMax - 0.0001L)
        throw EConvertError(QCoreApplication::translate("rtl", "%1 is not a valid currency value").arg(FloatToStr(value)));
    return Currency::FromRaw(static_cast<int64_t>(std::llrintl(value * 10000.0L)));
}

bool TryStrToCurr(const QString &s, Currency &value)
{
    long double v;
    if (!TryStrToFloat(s, v))
        return false;
    if (v > CurrMax || v < -CurrMax - 0.0001L)
        return false;
    value = Currency::FromRaw(static_cast<int64_t>(std::llrintl(v * 10000.0L)));
    return true;
}

Currency StrToCurr(const QString &s)
{
    Currency c;
    if (!TryStrToCurr(s, c))
        throw EConvertError(QCoreApplication::translate("rtl", "'%1' is not a valid floating point value").arg(s));
    return c;
}

QString CurrToStr(Currency value)
{
    // Exact, from the count of ten-thousandths: all 19 digits of the widest
    // values, which 18 significant digits would round past the range.
    const bool negative = value.raw < 0;
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value.raw) : uint64_t(value.raw);
    QString text = (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 10000);
    if (const uint64_t fraction = magnitude % 10000) {
        QString digits = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += FormatSettings().DecimalSeparator + digits;
    }
    return text;
}

int64_t Round(long double value)
{
    if (std::isnan(value) || value >= 9223372036854775807.5L || value < -9223372036854775808.5L)
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    return static_cast<int64_t>(std::llrintl(value));
}

int64_t Trunc(long double value)
{
    if (std::isnan(value) || value >= 9223372036854775808.0L || value < -9223372036854775808.0L)
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    return static_cast<int64_t>(value);
}

} // namespace rtl
