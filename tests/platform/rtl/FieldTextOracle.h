#pragma once
// The number and date texts as they were written through the C library
// (41-digit form of the value, rounded half away from zero on its digits),
// kept as the reference the quick paths must match byte for byte.
#include "DateTime.h"
#include "FormatSettings.h"

#include <QString>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace oracle {

inline QString FloatToStr(long double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    const int precision = 15;
    char buf[128];
    {
        static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
        const locale_t old = uselocale(c);
        std::snprintf(buf, sizeof buf, "%.40Le", std::fabs(value));
        uselocale(old);
    }
    QByteArray digits;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    int exp = std::atoi(p + 1) + 1;
    // Half away from zero at 15 digits.
    const bool up = digits[precision] >= '5';
    digits.truncate(precision);
    if (up) {
        int i = precision - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            digits[i] = char(digits[i] + 1);
        } else {
            digits.prepend('1');
            ++exp;
            digits.truncate(precision);
        }
    }
    while (digits.endsWith('0'))
        digits.chop(1);
    const QChar sep = rtl::FormatSettings().DecimalSeparator;
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    if (exp > precision || exp < -3) {
        QString mant = QChar(digits[0]);
        if (digits.size() > 1)
            mant += sep + QString::fromLatin1(digits.mid(1));
        const int e = exp - 1;
        return sign + mant + QLatin1Char('E') + (e < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(e));
    }
    QString intPart, frac;
    if (exp > 0) {
        for (int i = 0; i < exp; ++i)
            intPart += i < digits.size() ? QChar(digits[i]) : QLatin1Char('0');
        frac = QString::fromLatin1(digits.mid(exp));
    } else {
        intPart = QStringLiteral("0");
        frac = QString(-exp, QLatin1Char('0')) + QString::fromLatin1(digits);
    }
    return sign + intPart + (frac.isEmpty() ? QString() : sep + frac);
}

/// The short date through the general pattern formatter.
inline QString DateToStr(rtl::TDateTime dt) { return rtl::FormatDateTime(QStringLiteral("ddddd"), dt); }

} // namespace oracle
