#include "FieldCodec.h"

#include "CodePages.h"
#include "DateTime.h"
#include "DbTypes.h"
#include "Numbers.h"

#include <cmath>
#include <cstring>

namespace db::xbase {

namespace {

int64_t le64(const uint8_t *p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return int64_t(v);
}
void putLe64(uint8_t *p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
int32_t le32s(const uint8_t *p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }
void putLe32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

bool allBlank(const uint8_t *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != 0)
            return false;
    return true;
}

// Julian day number <-> civil date (proleptic Gregorian).
int julianFromCivil(int y, int m, int d)
{
    const int a = (14 - m) / 12;
    const int yy = y + 4800 - a;
    const int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

[[noreturn]] void cannotHold(const DbfField &f, const QString &value)
{
    throw EDatabaseError(QStringLiteral("Value %1 is out of range for field '%2'").arg(value, f.Name));
}

} // namespace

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

int FieldCodec::JulianOf(rtl::TDateTime dt) { return int(std::floor(dt)) + kJulianOfDelphiZero; }

bool FieldCodec::IsNull(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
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
        return !std::strchr("TtYyFfNn", p[0]) || p[0] == 0;
    case 'T':
        return le32s(p) == 0 && le32s(p + 4) == 0;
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

QByteArray FieldCodec::Raw(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    return QByteArray(reinterpret_cast<const char *>(rec + f.Offset), f.Length);
}

QString FieldCodec::GetString(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    int n = f.Length;
    const uint8_t *p = rec + f.Offset;
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0))
        --n;
    const QByteArray bytes(reinterpret_cast<const char *>(p), n);
    if (f.IsBinaryChar())
        return QString::fromLatin1(bytes);
    return m_table.CodePage().Decode(bytes);
}

double FieldCodec::GetNumber(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    const uint8_t *p = rec + f.Offset;
    switch (f.Type) {
    case 'I':
        return le32s(p);
    case 'Y':
        return double(le64(p)) / 10000.0;
    case 'B':
        if (f.Length == 8) {
            double d;
            std::memcpy(&d, p, 8);
            return std::isfinite(d) ? d : 0.0;
        }
        return 0.0;
    case 'N': case 'F': {
        char buf[40];
        int n = 0;
        for (int i = 0; i < f.Length && n < 39; ++i)
            if (p[i] != ' ' && p[i] != 0)
                buf[n++] = char(p[i] == ',' ? '.' : p[i]);
        buf[n] = 0;
        if (n == 0)
            return 0.0;
        char *end = nullptr;
        const double v = std::strtod(buf, &end);
        return (end && *end == 0 && std::isfinite(v)) ? v : 0.0;
    }
    default:
        return 0.0;
    }
}

int64_t FieldCodec::GetCurrencyRaw(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    if (f.Type == 'Y')
        return le64(rec + f.Offset);
    return int64_t(std::llround(GetNumber(field, rec) * 10000.0));
}

int FieldCodec::GetJulian(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    const uint8_t *p = rec + f.Offset;
    if (f.Type == 'T')
        return le32s(p);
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
    if (m < 1 || m > 12 || d < 1 || d > rtl::DaysInAMonth(y == 0 ? 2000 : y, m))
        return 0;
    return julianFromCivil(y, m, d);
}

rtl::TDateTime FieldCodec::GetDateTime(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    if (f.Type == 'T') {
        const uint8_t *p = rec + f.Offset;
        const int jd = le32s(p);
        const int ms = le32s(p + 4);
        if (jd == 0 && ms == 0)
            return 0;
        return double(jd - kJulianOfDelphiZero) + double(ms) / rtl::MSecsPerDay;
    }
    const int jd = GetJulian(field, rec);
    return jd ? double(jd - kJulianOfDelphiZero) : 0.0;
}

bool FieldCodec::GetLogical(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    const uint8_t c = rec[f.Offset];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

uint32_t FieldCodec::GetMemoBlock(int field, const uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    const uint8_t *p = rec + f.Offset;
    if (f.Length == 4)
        return uint32_t(le32s(p));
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

void FieldCodec::clearNullBit(int field, uint8_t *rec) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    if (f.NullBit >= 0) {
        const DbfField &nf = m_table.Fields()[size_t(m_table.NullFlagsField())];
        rec[nf.Offset + f.NullBit / 8] &= uint8_t(~(1u << (f.NullBit % 8)));
    }
}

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
        putLe32(p, uint32_t(int32_t(r)));
        break;
    }
    case 'Y': {
        const double r = std::round(value * 10000.0);
        if (!(std::fabs(r) < 9.2e18))
            cannotHold(f, QString::number(value, 'g', 17));
        putLe64(p, uint64_t(int64_t(r)));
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
        putLe64(rec + f.Offset, uint64_t(raw));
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
        int ms = int(std::llround((value - day) * rtl::MSecsPerDay));
        int jd = int(day) + kJulianOfDelphiZero;
        if (ms >= int(rtl::MSecsPerDay)) {
            ms -= int(rtl::MSecsPerDay);
            ++jd;
        }
        putLe32(p, uint32_t(jd));
        putLe32(p + 4, uint32_t(ms));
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

void FieldCodec::SetMemoBlock(int field, uint8_t *rec, uint32_t block) const
{
    const DbfField &f = m_table.Fields()[size_t(field)];
    uint8_t *p = rec + f.Offset;
    if (f.Length == 4) {
        putLe32(p, block);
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
