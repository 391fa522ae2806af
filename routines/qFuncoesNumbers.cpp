// qFuncoes: numeric formatting and rounding.
#include "qFuncoes.h"
#include "qFuncoes_p.h"

#include "Exceptions.h"
#include "FormatSettings.h"
#include "Numbers.h"
#include "Strings.h"

#include <cmath>
#include <vector>

namespace qFuncoes {

namespace {

// Fixed-point text with a '.' point; a negative count of decimals counts as 0.
QString fixedPoint(double x, int decimals) { return rtl::FloatToFixedPoint(x, decimals < 0 ? 0 : decimals); }

QString fillFront(const QString &s, int width, QChar fill)
{
    if (s.size() >= width)
        return s;
    return QString(width - s.size(), fill) + s;
}

constexpr long double kPow10[] = {1.0L,     1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,
                                  1e8L,     1e9L,  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L};

int clampDecimals(int d) { return d < 0 ? 0 : (d > 15 ? 15 : d); }

} // namespace

QString StrZero(double X, int Width, int Decimals) { return fillFront(fixedPoint(X, Decimals), Width, QLatin1Char('0')); }

QString Strc(double X, int Width, int Decimals) { return fillFront(fixedPoint(X, Decimals), Width, QLatin1Char(' ')); }

QString StrZero1(double X, int Width, int Decimals)
{
    QString s = StrZero(X, Width, Decimals);
    const qsizetype p = s.indexOf(QLatin1Char('.'));
    if (p >= 0)
        s[p] = QLatin1Char(',');
    return s;
}

QString Formata(const QString &S, int Lines, int Width, QChar Fill)
{
    if (Lines <= 0 || Width <= 0)
        return QString();
    QString result;
    std::vector<int> gaps;
    for (int k = 1; k <= Lines; ++k) {
        QString line = Rtrim(rtl::Copy(S, (k - 1) * Width + 1, Width));
        for (;;) {
            const int n = Width - Len(line);
            if (n > 20 || n == 0 || line.endsWith(QLatin1Char('.')))
                break;
            // Every space is a place to widen; the rightmost n of them are doubled.
            gaps.clear();
            for (int i = 0; i < Len(line); ++i)
                if (line[i] == QLatin1Char(' '))
                    gaps.push_back(i);
            if (gaps.empty())
                break;
            const int doubled = n < int(gaps.size()) ? n : int(gaps.size());
            for (int j = int(gaps.size()) - 1; j >= int(gaps.size()) - doubled; --j)
                line.insert(gaps[j], QLatin1Char(' '));
            if (Len(line) >= Width)
                break;
        }
        result += line;
    }
    const int total = Lines * Width;
    result = Rtrim(result) + QLatin1Char(' ') + Replicate(Fill, total);
    return rtl::Copy(result, 1, total);
}

QString FormatFloatStr(const QString &S, bool Group)
{
    const rtl::TFormatSettings &fs = rtl::FormatSettings();
    QString sign;
    int start = 0;
    if (!S.isEmpty() && (S[0] == QLatin1Char('+') || S[0] == QLatin1Char('-'))) {
        sign = S.left(1);
        start = 1;
    }
    qsizetype dec = S.indexOf(fs.DecimalSeparator, start);
    if (dec < 0)
        dec = S.size();
    const QString intPart = S.mid(start, dec - start);
    QString out;
    out.reserve(S.size() + intPart.size() / 3 + 1);
    int count = 0;
    for (qsizetype i = intPart.size() - 1; i >= 0; --i) {
        out.prepend(intPart[i]);
        ++count;
        if (Group && count % 3 == 0 && i > 0)
            out.prepend(fs.ThousandSeparator);
    }
    return sign + out + S.mid(dec);
}

long double Arredonda(long double X, int Decimals)
{
    const int d = clampDecimals(Decimals);
    const rtl::TFormatSettings &fs = rtl::FormatSettings();
    // The value with three decimals, rounded half away from zero.
    const QString text = rtl::FormatFixed(X, 10, 3).trimmed();
    const qsizetype point = text.indexOf(fs.DecimalSeparator);
    const int kept = d < 3 ? d : 3;
    QString keep = point < 0 ? text : text.left(point + (kept > 0 ? kept + 1 : 0));
    rtl::Currency c = rtl::StrToCurr(keep);
    if (d < 3 && point >= 0 && point + 1 + kept < text.size()) {
        const QChar next = text[point + 1 + kept];
        if (next.unicode() >= u'5' && next.unicode() <= u'9') {
            // One unit of the last kept place away from zero, in currency units.
            int64_t unit = 1;
            for (int i = d; i < 4; ++i)
                unit *= 10;
            c.raw += std::signbit(X) ? -unit : unit;
        }
    }
    return c.toLongDouble();
}

long double RoundNum(long double X, int Decimals)
{
    const long double f = kPow10[clampDecimals(Decimals)];
    return static_cast<long double>(rtl::Round(X * f)) / f;
}

void RoundDecimal(double &X, int Decimals) { X = static_cast<double>(RoundNum(X, Decimals)); }

int FloatToInt(long double X)
{
    // Halves away from zero on the decimal form; beyond 32 bits the integer conversion fails.
    return rtl::StrToInt(rtl::FloatToStrF(X, rtl::ffFixed, 18, 0));
}

double Fix(double X) { return std::trunc(X); }

double RAD(double X) { return static_cast<double>(X * 0.017453292519943295769L); }

double DEG(double X) { return static_cast<double>(X * 57.295779513082320877L); }

double LOG(double X) { return std::log(X); }

double TAN(double X)
{
    const long double x = X;
    return static_cast<double>(std::sin(x) / std::cos(x));
}

QString DecToHex(int N)
{
    const uint32_t v = static_cast<uint32_t>(N);
    QString r(8, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i)
        r[i] = QChar(detail::HexDigits[(v >> (28 - 4 * i)) & 0xF]);
    return r;
}

QString Hex(int N)
{
    // Negative values give the digits of their 32-bit two's complement.
    uint32_t v = static_cast<uint32_t>(N);
    const TextTable &digits = detail::HexTable();
    QString r;
    while (v > 15) {
        r.prepend(digits[int(v % 16)]);
        v /= 16;
    }
    r.prepend(digits[int(v)]);
    return r;
}

} // namespace qFuncoes
