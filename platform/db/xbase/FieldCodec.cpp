/*
 * Reads and writes the fields of a DBF record image in place. Each method looks up the field's
 * descriptor in the table's field list, reaches its bytes at rec + Offset, and decodes or encodes
 * them according to the field's type letter and length. Most getters turn malformed or blank bytes
 * into an empty result (0, 0.0 or an empty string) instead of failing. Setters raise
 * EDatabaseError when the field type or the value's range does not fit, and a successful write
 * clears the field's bit in the table's null-flags field (SetMemoBlock does so only for a nonzero
 * block), while SetNull sets that bit.
 */
#include "FieldCodec.h"

#include "CodePages.h"
#include "DateTime.h"
#include "DbError.h"
#include "Numbers.h"

#include <QDate>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace db::xbase {

namespace {


// True when each of the n bytes is a blank or a NUL, so a zero or negative n also counts as blank.
bool allBlank(const uint8_t *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != 0)
            return false;
    return true;
}

// Marked noreturn so the setters can call it in a branch without a return or break after it.
[[noreturn]] void cannotHold(const DbfField &f, const QString &value)
{
    throw EDatabaseError(QStringLiteral("Value %1 is out of range for field '%2'").arg(value, f.Name));
}

} // namespace

// Each UTF-16 unit is mapped on its own through the code page. Characters the page cannot hold
// fall back to ASCII: curly quotes and primes become straight quotes, dashes and the minus sign
// become '-', the ellipsis becomes three dots (so the output can be longer than the text), the
// bullet becomes '*', and anything else becomes '?'.
QByteArray FieldCodec::EncodeText(const rtl::CodePage &page, const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (page.CanEncode(c)) {
            out += char(page.ToByte(c));
            continue;
        }
        switch (c.unicode()) {
        case 0x2018: case 0x2019: case 0x201A: case 0x2032: out += '\''; break;
        case 0x201C: case 0x201D: case 0x201E: case 0x2033: out += '"'; break;
        case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212: out += '-'; break;
        case 0x2026: out += "..."; break;
        case 0x2022: out += '*'; break;
        default: out += '?'; break;
        }
    }
    return out;
}

// floor drops the time of day toward the earlier day, so a negative value such as -0.5 gives the
// day before zero: -1 + kJulianOfDelphiZero.
int FieldCodec::JulianOf(rtl::TDateTime dt) { return int(std::floor(dt)) + kJulianOfDelphiZero; }

// The null-flag bit is checked first. Otherwise emptiness depends on the type: text forms (C, N,
// F, D) are all blanks or NULs, a logical byte outside TtYyFfNn, a DateTime with both words zero,
// or a memo-style field with block 0. I, Y and 8-byte B fields are null only through the flag.
bool FieldCodec::IsNull(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    // NullBit numbers bits within the null-flags field: byte NullBit/8, bit NullBit%8; for
    // example, NullBit 10 means byte 1, mask 0x04.
    if (f.NullBit >= 0) {
        const DbfField &nf = m_table.Fields()[size_t(m_table.NullFlagsField())];
        if (rec[nf.Offset + f.NullBit / 8] & (1u << (f.NullBit % 8)))
            return true;
    }
    const uint8_t *p = rec + f.Offset;
    switch (f.Type) {
    case 'C': case 'N': case 'F': case 'D':
        return allBlank(p, f.Length);
    case 'L':
        // strchr matches a NUL byte against the string's terminator and returns non-null, so the
        // NUL case needs its own test.
        return !std::strchr("TtYyFfNn", p[0]) || p[0] == 0;
    case 'T':
        return qFromLittleEndian<qint32>(p) == 0 && qFromLittleEndian<qint32>(p + 4) == 0;
    case 'M': case 'G': case 'P':
        return GetMemoBlock(field, rec) == 0;
    case 'B':
        if (f.Length == 10)
            return GetMemoBlock(field, rec) == 0;
        return false;
    default:
        return false;
    }
}

// The exact stored bytes, with no trimming and no code-page conversion.
QByteArray FieldCodec::Raw(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    return QByteArray(reinterpret_cast<const char *>(rec + f.Offset), f.Length);
}

// Trailing blanks and NULs are trimmed; leading ones are kept.
QString FieldCodec::GetString(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    int n = f.Length;
    const uint8_t *p = rec + f.Offset;
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0))
        --n;
    const char *bytes = reinterpret_cast<const char *>(p);
    if (f.IsBinaryChar())
        return QString::fromLatin1(bytes, n);
    return m_table.CodePage().Decode(bytes, n);
}

double FieldCodec::GetNumber(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    const uint8_t *p = rec + f.Offset;
    switch (f.Type) {
    case 'I':
        return qFromLittleEndian<qint32>(p);
    case 'Y':
        return double(qFromLittleEndian<qint64>(p)) / 10000.0;
    case 'B':
        if (f.Length == 8) {
            double d;
            std::memcpy(&d, p, 8);
            return std::isfinite(d) ? d : 0.0;
        }
        return 0.0;
    case 'N': case 'F': {
        // Plain decimals (what the fields hold): digits that make an integer
        // below 2^53 over a power of ten up to 10^22 give the correctly
        // rounded value in one division, as strtod would.
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        {
            // One pass over the common form: blanks, a sign, digits with
            // one point, blanks; anything else takes the general path.
            const int len = f.Length;
            // Example: "  -12.50" gives negative, m = 1250 and decimals = 2, so 1250 / 1e2 = 12.5,
            // returned as -12.5. A comma counts as the decimal point. A lone sign has no digits
            // and falls to the general path; decimals <= 22 keeps the kPow10 index in range.
            int i = 0;
            while (i < len && (p[i] == ' ' || p[i] == 0))
                ++i;
            if (i == len)
                return 0.0;
            const bool negative = p[i] == '-';
            if (p[i] == '-' || p[i] == '+')
                ++i;
            uint64_t m = 0;
            int digits = 0, decimals = -1;
            bool plain = true;
            for (; i < len; ++i) {
                const uint8_t c = p[i];
                if (c >= '0' && c <= '9') {
                    m = m * 10 + uint64_t(c - '0');
                    ++digits;
                    if (decimals >= 0)
                        ++decimals;
                    // Keeping m at most 2^53 means double(m) is exact; longer digit runs leave
                    // this path.
                    if (m > (uint64_t(1) << 53)) {
                        plain = false;
                        break;
                    }
                } else if ((c == '.' || c == ',') && decimals < 0) {
                    decimals = 0;
                } else {
                    break;
                }
            }
            // After the number stops, only blanks or NULs may follow; a stray character such as an
            // exponent sends the text to the general path.
            for (; i < len && plain; ++i)
                plain = p[i] == ' ' || p[i] == 0;
            if (plain && digits > 0 && decimals <= 22) {
                const double v = decimals > 0 ? double(m) / kPow10[decimals] : double(m);
                return negative ? -v : v;
            }
        }
        // General path: every blank and NUL is dropped, even inside the number, and a comma
        // becomes a point, so "1 234,5" becomes "1234.5". At most 39 bytes are kept.
        char buf[40];
        int n = 0;
        for (int i = 0; i < f.Length && n < 39; ++i)
            if (p[i] != ' ' && p[i] != 0)
                buf[n++] = char(p[i] == ',' ? '.' : p[i]);
        buf[n] = 0;
        if (n == 0)
            return 0.0;
        // The same with blanks inside the number left out.
        {
            int i = 0;
            const bool negative = buf[0] == '-';
            if (buf[0] == '-' || buf[0] == '+')
                ++i;
            uint64_t m = 0;
            int digits = 0, decimals = -1;
            bool plain = true;
            for (; i < n && plain; ++i) {
                if (buf[i] >= '0' && buf[i] <= '9') {
                    m = m * 10 + uint64_t(buf[i] - '0');
                    ++digits;
                    if (decimals >= 0)
                        ++decimals;
                    plain = m <= (uint64_t(1) << 53);
                } else if (buf[i] == '.' && decimals < 0) {
                    decimals = 0;
                } else {
                    plain = false;
                }
            }
            if (plain && digits > 0 && decimals <= 22) {
                const double v = decimals > 0 ? double(m) / kPow10[decimals] : double(m);
                return negative ? -v : v;
            }
        }
        // strtod covers exponents and long mantissas. Unless it consumes the whole buffer and
        // gives a finite value, the field reads as 0.
        char *end = nullptr;
        const double v = std::strtod(buf, &end);
        return (end && *end == 0 && std::isfinite(v)) ? v : 0.0;
    }
    default:
        return 0.0;
    }
}

// For Y the stored integer is returned exactly. Other types go through GetNumber and are rounded,
// so 1.23456 becomes 12345.6, then 12346.
int64_t FieldCodec::GetCurrencyRaw(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    if (f.Type == 'Y')
        return qFromLittleEndian<qint64>(rec + f.Offset);
    return int64_t(std::llround(GetNumber(field, rec) * 10000.0));
}

// T returns its first 32-bit word as the julian day. D parses eight ASCII digits as yyyymmdd. A
// blank date, any non-digit, an invalid month or day, or any other type gives 0.
int FieldCodec::GetJulian(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    const uint8_t *p = rec + f.Offset;
    if (f.Type == 'T')
        return qFromLittleEndian<qint32>(p);
    if (f.Type != 'D')
        return 0;
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return 0;
        v[i] = p[i] - '0';
    }
    const int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int m = v[4] * 10 + v[5];
    const int d = v[6] * 10 + v[7];
    // Year 0 is checked with year 2000's month lengths.
    if (m < 1 || m > 12 || d < 1 || d > rtl::DaysInAMonth(y == 0 ? 2000 : y, m))
        return 0;
    // QDate counts no year 0: year 0 of the file is its year -1.
    return int(QDate(y > 0 ? y : y - 1, m, d).toJulianDay());
}

// For T, the second word is milliseconds since midnight, added as a fraction of a day to days
// counted from kJulianOfDelphiZero. Both words zero means empty and gives 0, as does a D date that
// GetJulian rejects, instead of the date of julian day 0.
rtl::TDateTime FieldCodec::GetDateTime(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    if (f.Type == 'T') {
        const uint8_t *p = rec + f.Offset;
        const int jd = qFromLittleEndian<qint32>(p);
        const int ms = qFromLittleEndian<qint32>(p + 4);
        if (jd == 0 && ms == 0)
            return 0;
        return double(jd) - kJulianOfDelphiZero + double(ms) / rtl::MSecsPerDay;
    }
    const int jd = GetJulian(field, rec);
    return jd ? double(jd) - kJulianOfDelphiZero : 0.0;
}

// Only T, t, Y and y read as true; a blank, which IsNull reports as null, reads as false.
bool FieldCodec::GetLogical(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    const uint8_t c = rec[f.Offset];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// A 4-byte field holds a little-endian binary block number. Wider fields hold ASCII decimal text
// padded with blanks or NULs ("       123" gives 123). Any other byte, a value over 32 bits, or an
// all-blank field gives 0.
uint32_t FieldCodec::GetMemoBlock(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    const uint8_t *p = rec + f.Offset;
    if (f.Length == 4)
        return uint32_t(qFromLittleEndian<qint32>(p));
    uint64_t v = 0;
    bool any = false;
    for (int i = 0; i < f.Length; ++i) {
        if (p[i] >= '0' && p[i] <= '9') {
            v = v * 10 + uint64_t(p[i] - '0');
            any = true;
            if (v > 0xFFFFFFFFu)
                return 0;
        } else if (p[i] != ' ' && p[i] != 0) {
            return 0;
        }
    }
    return any ? uint32_t(v) : 0;
}

// Does nothing for fields that have no NullBit.
void FieldCodec::clearNullBit(int field, uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    if (f.NullBit >= 0) {
        const DbfField &nf = m_table.Fields()[size_t(m_table.NullFlagsField())];
        rec[nf.Offset + f.NullBit / 8] &= uint8_t(~(1u << (f.NullBit % 8)));
    }
}

// Writes the field's empty form (zeros for the binary I, Y, T, 8-byte B and 4-byte memo forms,
// blanks otherwise) and then sets the null flag.
void FieldCodec::SetNull(int field, uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    uint8_t *p = rec + f.Offset;
    switch (f.Type) {
    case 'I': case 'Y': case 'T':
        std::memset(p, 0, size_t(f.Length));
        break;
    case 'B':
        if (f.Length == 8)
            std::memset(p, 0, 8);
        else
            std::memset(p, ' ', size_t(f.Length));
        break;
    case 'M': case 'G': case 'P':
        std::memset(p, f.Length == 4 ? 0 : ' ', size_t(f.Length));
        break;
    default:
        std::memset(p, ' ', size_t(f.Length));
        break;
    }
    if (f.NullBit >= 0) {
        const DbfField &nf = m_table.Fields()[size_t(m_table.NullFlagsField())];
        rec[nf.Offset + f.NullBit / 8] |= uint8_t(1u << (f.NullBit % 8));
    }
}

// Only C fields are accepted. The encoded bytes, not the characters, are cut to the field length
// or padded with blanks, so a fallback that expands (such as an ellipsis) uses up more of the
// width.
void FieldCodec::SetString(int field, uint8_t *rec, const QString &value) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    if (f.Type != 'C')
        throw EDatabaseError(QStringLiteral("Field '%1' does not hold text").arg(f.Name));
    const QByteArray bytes = f.IsBinaryChar() ? value.toLatin1() : EncodeText(m_table.CodePage(), value);
    uint8_t *p = rec + f.Offset;
    const int n = std::min<int>(int(bytes.size()), f.Length);
    std::memcpy(p, bytes.constData(), size_t(n));
    std::memset(p + n, ' ', size_t(f.Length - n));
    clearNullBit(field, rec);
}

// Gives the fixed-point text right-justified to width, or an empty array if the value is not
// finite or still too wide. Negative zero loses its sign: -0.001 with 2 decimals gives "-0.00",
// which becomes "0.00". For width 2, 0.5 gives ".5"; for width 3, -0.5 gives "-.5".
QByteArray FieldCodec::FormatNumber(double value, int width, int decimals)
{
    if (!std::isfinite(value))
        return QByteArray();
    QByteArray text = rtl::FloatToFixedPoint(value, decimals).toLatin1();
    if (text == "-0" || (text.startsWith("-0.") && text.count('0') == text.size() - 2))
        text.remove(0, 1); // no negative zero
    if (text.size() > width) {
        // A fraction below 1 may drop its leading zero (".5") as FoxPro does.
        if (text.startsWith("0.") && text.size() - 1 <= width)
            text.remove(0, 1);
        else if (text.startsWith("-0.") && text.size() - 1 <= width)
            text.remove(1, 1);
        else
            return QByteArray();
    }
    return QByteArray(width - text.size(), ' ') + text;
}

// Each range test is written as !(in range), so NaN fails it too. Y is scaled by 10000 and kept
// below 9.2e18 to fit int64. A B field takes only a finite 8-byte double; every other case,
// including other B lengths, throws.
void FieldCodec::SetNumber(int field, uint8_t *rec, double value) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    uint8_t *p = rec + f.Offset;
    switch (f.Type) {
    case 'N': case 'F': {
        const QByteArray text = FormatNumber(value, f.Length, f.Decimals);
        if (text.isEmpty())
            cannotHold(f, QString::number(value, 'g', 17));
        std::memcpy(p, text.constData(), size_t(f.Length));
        break;
    }
    case 'I': {
        const double r = std::round(value);
        if (!(r >= -2147483648.0 && r <= 2147483647.0))
            cannotHold(f, QString::number(value, 'g', 17));
        // The conversion through int32_t stores negative values as two's-complement bytes.
        qToLittleEndian<quint32>(uint32_t(int32_t(r)), p);
        break;
    }
    case 'Y': {
        const double r = std::round(value * 10000.0);
        if (!(std::fabs(r) < 9.2e18))
            cannotHold(f, QString::number(value, 'g', 17));
        qToLittleEndian<quint64>(uint64_t(int64_t(r)), p);
        break;
    }
    case 'B':
        if (f.Length == 8 && std::isfinite(value)) {
            std::memcpy(p, &value, 8);
            break;
        }
        [[fallthrough]];
    default:
        throw EDatabaseError(QStringLiteral("Field '%1' does not hold numbers").arg(f.Name));
    }
    clearNullBit(field, rec);
}

void FieldCodec::SetCurrencyRaw(int field, uint8_t *rec, int64_t raw) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    if (f.Type == 'Y') {
        qToLittleEndian<quint64>(uint64_t(raw), rec + f.Offset);
        clearNullBit(field, rec);
        return;
    }
    if (f.Type == 'N' || f.Type == 'F') {
        // Through the exact decimal text, not a binary fraction.
        const rtl::Currency c = rtl::Currency::FromRaw(raw);
        const QByteArray text =
            FormatNumber(double(c.toLongDouble()), f.Length, f.Decimals);
        if (text.isEmpty())
            cannotHold(f, rtl::CurrToStr(c));
        std::memcpy(rec + f.Offset, text.constData(), size_t(f.Length));
        clearNullBit(field, rec);
        return;
    }
    SetNumber(field, rec, double(raw) / 10000.0);
}

// Non-finite values are rejected first. D is written as a zero-padded four-digit year, two-digit
// month and two-digit day, with years outside 1..9999 refused. T stores the julian day and the
// milliseconds since midnight.
void FieldCodec::SetDateTime(int field, uint8_t *rec, rtl::TDateTime value) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    uint8_t *p = rec + f.Offset;
    if (!std::isfinite(value))
        cannotHold(f, QStringLiteral("NaN"));
    if (f.Type == 'D') {
        int y, m, d;
        rtl::DecodeDate(value, y, m, d);
        if (y < 1 || y > 9999)
            cannotHold(f, QString::number(value));
        const QByteArray text = QByteArray::number(y).rightJustified(4, '0') + QByteArray::number(m).rightJustified(2, '0')
            + QByteArray::number(d).rightJustified(2, '0');
        std::memcpy(p, text.constData(), 8);
    } else if (f.Type == 'T') {
        const double day = std::floor(value);
        // The julian day must fit the field's 32 bits (NaN fails too).
        if (!(day >= double(INT32_MIN) && day <= double(INT32_MAX) - kJulianOfDelphiZero - 1))
            cannotHold(f, QString::number(value, 'g', 17));
        int ms = int(std::llround((value - day) * rtl::MSecsPerDay));
        int jd = int(day) + kJulianOfDelphiZero;
        // Rounding a fraction just under 1 can give a full day of milliseconds; that carries into
        // the next day with ms set to 0.
        if (ms >= int(rtl::MSecsPerDay)) {
            ms -= int(rtl::MSecsPerDay);
            ++jd;
        }
        qToLittleEndian<quint32>(uint32_t(jd), p);
        qToLittleEndian<quint32>(uint32_t(ms), p + 4);
    } else {
        throw EDatabaseError(QStringLiteral("Field '%1' does not hold dates").arg(f.Name));
    }
    clearNullBit(field, rec);
}

void FieldCodec::SetLogical(int field, uint8_t *rec, bool value) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    if (f.Type != 'L')
        throw EDatabaseError(QStringLiteral("Field '%1' does not hold logical values").arg(f.Name));
    rec[f.Offset] = value ? 'T' : 'F';
    clearNullBit(field, rec);
}

// The text form stores block 0 as blanks, the form GetMemoBlock reads as 0. Because the null bit
// is cleared only for a nonzero block, writing 0 leaves an already set flag set.
void FieldCodec::SetMemoBlock(int field, uint8_t *rec, uint32_t block) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    uint8_t *p = rec + f.Offset;
    if (f.Length == 4) {
        qToLittleEndian<quint32>(block, p);
    } else if (block == 0) {
        std::memset(p, ' ', size_t(f.Length));
    } else {
        const QByteArray text = QByteArray::number(block).rightJustified(f.Length, ' ');
        std::memcpy(p, text.constData(), size_t(f.Length));
    }
    if (block)
        clearNullBit(field, rec);
}

} // namespace db::xbase
