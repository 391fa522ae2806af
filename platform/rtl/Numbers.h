#pragma once
// Number <-> text conversion in the manner of the xBase/Pascal run-time:
// decimal values are rounded half away from zero on their 18-significant-digit
// decimal form.
#include "FormatSettings.h"
#include "qvglobal.h"

#include <QString>
#include <cstdint>

namespace rtl {

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

/// Fixed-point currency: 64-bit integer scaled by 10,000.
struct QVUTEIS_EXPORT Currency {
    int64_t raw = 0;
    static constexpr int64_t Scale = 10000;
    static Currency FromRaw(int64_t r) { Currency c; c.raw = r; return c; }
    long double toLongDouble() const { return static_cast<long double>(raw) / Scale; }
    friend bool operator==(Currency a, Currency b) { return a.raw == b.raw; }
};

/// Decimal digits of a value rounded half away from zero to `precision`
/// significant digits (at most 18): value = 0.d1d2d3... x 10^exponent.
struct QVUTEIS_EXPORT DecimalForm {
    bool negative = false;
    int exponent = 0;
    QByteArray digits; // '0'..'9', no trailing zeros; empty for zero
    bool special = false; // NaN or infinity
    QString specialText;
};
QVUTEIS_EXPORT DecimalForm FloatToDecimal(long double value, int precision);

/// ffFixed: `digits` decimals; ffGeneral: shortest form up to `precision`
/// significant digits; ffNumber: ffFixed with thousands separators;
/// ffExponent: d.ddd E+xxxx. Separators from `fs`.
QVUTEIS_EXPORT QString FloatToStrF(long double value, TFloatFormat format, int precision, int digits);
QVUTEIS_EXPORT QString FloatToStrF(long double value, TFloatFormat format, int precision, int digits,
                                   const TFormatSettings &fs);
/// General format, 15 significant digits, process decimal separator.
QVUTEIS_EXPORT QString FloatToStr(long double value);
/// Fixed-point text with a '.' decimal point whatever the settings, no
/// grouping; a negative `decimals` writes the exponent form.
QVUTEIS_EXPORT QString FloatToFixedPoint(long double value, int decimals);
/// printf-style "%W.Pf": at least `width` characters, blanks in front,
/// process decimal separator.
QVUTEIS_EXPORT QString FormatFixed(long double value, int width, int decimals);
/// Picture formatting ("#,##0.00", "0.000", sections separated by ';').
QVUTEIS_EXPORT QString FormatFloat(const QString &format, long double value);
QVUTEIS_EXPORT QString FormatFloat(const QString &format, long double value, const TFormatSettings &fs);

/// Text to number with the process decimal separator (leading/trailing
/// blanks allowed, optional exponent). Raises EConvertError
/// "'s' is not a valid floating point value".
QVUTEIS_EXPORT long double StrToFloat(const QString &s);
QVUTEIS_EXPORT long double StrToFloat(const QString &s, const TFormatSettings &fs);
QVUTEIS_EXPORT bool TryStrToFloat(const QString &s, long double &value);
QVUTEIS_EXPORT bool TryStrToFloat(const QString &s, long double &value, const TFormatSettings &fs);
QVUTEIS_EXPORT long double StrToFloatDef(const QString &s, long double def);

/// Currency conversions; out of range raises EConvertError.
QVUTEIS_EXPORT Currency StrToCurr(const QString &s);
QVUTEIS_EXPORT bool TryStrToCurr(const QString &s, Currency &value);
QVUTEIS_EXPORT Currency FloatToCurr(long double value);
QVUTEIS_EXPORT QString CurrToStr(Currency value);

/// Nearest integer, ties to even (the FPU's default); out of the 64-bit range raises EInvalidOp.
QVUTEIS_EXPORT int64_t Round(long double value);
/// Integer part; out of the 64-bit range raises EInvalidOp.
QVUTEIS_EXPORT int64_t Trunc(long double value);

} // namespace rtl
