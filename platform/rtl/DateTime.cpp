#include "DateTime.h"
#include "Exceptions.h"
#include "Strings.h"

#include <QDateTime>
#include <charconv>
#include <cmath>
#include <vector>
#include <QCoreApplication>

namespace rtl {

namespace {
constexpr int DateDelta = 693594; // days from 0001-01-01 to 1899-12-30
const int MonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                              {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

int currentYear()
{
    return QDate::currentDate().year();
}
} // namespace

bool IsLeapYear(int year) { return (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0)); }

int DaysInAMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return MonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    const int *md = MonthDays[IsLeapYear(year) ? 1 : 0];
    int d = day;
    for (int i = 0; i < month - 1; ++i)
        d += md[i];
    const int y = year - 1;
    const long long days = static_cast<long long>(y) * 365 + y / 4 - y / 100 + y / 400 + d - DateDelta;
    result = static_cast<double>(days);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError(QCoreApplication::translate("rtl", "Invalid argument to date encode"));
    return r;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    result = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime r;
    if (!TryEncodeTime(hour, min, sec, msec, r))
        throw EConvertError(QCoreApplication::translate("rtl", "Invalid argument to time encode"));
    return r;
}

void DecodeDate(TDateTime dt, int &year, int &month, int &day)
{
    long long t = static_cast<long long>(std::trunc(dt)) + DateDelta; // days since 0001-01-01, 0-based
    if (t <= 0) {
        year = month = day = 0;
        return;
    }
    t -= 1;
    const long long D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
    long long y = 1;
    while (t >= D400) {
        t -= D400;
        y += 400;
    }
    long long i = t / D100, d = t % D100;
    if (i == 4) {
        i--;
        d += D100;
    }
    y += i * 100;
    i = d / D4;
    d = d % D4;
    y += i * 4;
    i = d / D1;
    d = d % D1;
    if (i == 4) {
        i--;
        d += D1;
    }
    y += i;
    const int *md = MonthDays[IsLeapYear(int(y)) ? 1 : 0];
    int m = 1;
    while (d >= md[m - 1]) {
        d -= md[m - 1];
        ++m;
    }
    year = int(y);
    month = m;
    day = int(d) + 1;
}

void DecodeTime(TDateTime dt, int &hour, int &min, int &sec, int &msec)
{
    const double frac = std::fabs(dt - std::trunc(dt));
    long long ms = static_cast<long long>(std::llround(frac * MSecsPerDay));
    if (ms >= 86400000)
        ms = 86399999;
    hour = int(ms / 3600000);
    ms %= 3600000;
    min = int(ms / 60000);
    ms %= 60000;
    sec = int(ms / 1000);
    msec = int(ms % 1000);
}

int DayOfWeek(TDateTime dt)
{
    const long long d = static_cast<long long>(std::trunc(dt)) + DateDelta; // days since 0001-01-01 (Monday = 1)
    return int(d % 7) + 1;
}

TDateTime Date()
{
    const QDate d = QDate::currentDate();
    return EncodeDate(d.year(), d.month(), d.day());
}

TDateTime Time()
{
    const QTime t = QTime::currentTime();
    return EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

TDateTime Now() { return Date() + Time(); }

TDateTime IncMonth(TDateTime dt, int months)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    int total = y * 12 + (m - 1) + months;
    y = total / 12;
    m = total % 12 + 1;
    if (d > DaysInAMonth(y, m))
        d = DaysInAMonth(y, m);
    return EncodeDate(y, m, d) + (dt - std::trunc(dt));
}

// ---------------------------------------------------------------------------
// Text to date

namespace {

enum DateOrder { doMDY, doDMY, doYMD };

DateOrder dateOrder(const QString &fmt)
{
    for (QChar c : fmt) {
        const char16_t u = QChar(c).toUpper().unicode();
        if (u == 'D')
            return doDMY;
        if (u == 'M')
            return doMDY;
        if (u == 'Y')
            return doYMD;
    }
    return doMDY;
}

void scanBlanks(const QString &s, int &pos)
{
    while (pos < s.size() && s[pos] == QLatin1Char(' '))
        ++pos;
}

bool scanNumber(const QString &s, int &pos, int &n, int &len)
{
    scanBlanks(s, pos);
    int i = pos;
    n = 0;
    while (i < s.size() && s[i].unicode() >= '0' && s[i].unicode() <= '9' && n < 1000) {
        n = n * 10 + (s[i].unicode() - '0');
        ++i;
    }
    len = i - pos;
    if (len == 0)
        return false;
    pos = i;
    return true;
}

bool scanChar(const QString &s, int &pos, QChar c)
{
    scanBlanks(s, pos);
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

bool scanDate(const QString &s, int &pos, TDateTime &date, const TFormatSettings &fs)
{
    const DateOrder order = dateOrder(fs.ShortDateFormat);
    int n1, n2, n3, l1, l2, l3;
    int y, m, d;
    if (!(scanNumber(s, pos, n1, l1) && scanChar(s, pos, fs.DateSeparator) && scanNumber(s, pos, n2, l2)))
        return false;
    if (scanChar(s, pos, fs.DateSeparator)) {
        if (!scanNumber(s, pos, n3, l3))
            return false;
        int yearLen;
        switch (order) {
        case doMDY: y = n3; yearLen = l3; m = n1; d = n2; break;
        case doDMY: y = n3; yearLen = l3; m = n2; d = n1; break;
        default: y = n1; yearLen = l1; m = n2; d = n3; break;
        }
        if (y <= 99 && yearLen <= 2) {
            const int base = currentYear() - fs.TwoDigitYearCenturyWindow;
            y += base / 100 * 100;
            if (fs.TwoDigitYearCenturyWindow > 0 && y < base)
                y += 100;
        }
    } else {
        y = currentYear();
        if (order == doDMY) {
            d = n1;
            m = n2;
        } else {
            m = n1;
            d = n2;
        }
    }
    scanChar(s, pos, fs.DateSeparator);
    scanBlanks(s, pos);
    return TryEncodeDate(y, m, d, date);
}

bool scanTime(const QString &s, int &pos, TDateTime &time, const TFormatSettings &fs)
{
    int h, mi = 0, se = 0, ms = 0, l;
    if (!scanNumber(s, pos, h, l))
        return false;
    if (scanChar(s, pos, fs.TimeSeparator)) {
        if (!scanNumber(s, pos, mi, l))
            return false;
        if (scanChar(s, pos, fs.TimeSeparator)) {
            if (!scanNumber(s, pos, se, l))
                return false;
            if (scanChar(s, pos, fs.DecimalSeparator) && !scanNumber(s, pos, ms, l))
                return false;
        }
    } else {
        return false;
    }
    scanBlanks(s, pos);
    if (pos < s.size()) {
        const QString rest = s.mid(pos).toUpper();
        if (rest.startsWith(QLatin1String("AM")) || rest.startsWith(QLatin1String("PM"))) {
            if (h == 0 || h > 12)
                return false;
            const bool pm = rest.startsWith(QLatin1String("PM"));
            if (h == 12)
                h = 0;
            if (pm)
                h += 12;
            pos += 2;
            scanBlanks(s, pos);
        }
    }
    return TryEncodeTime(h, mi, se, ms, time);
}

} // namespace

bool TryStrToDate(const QString &s, TDateTime &value, const TFormatSettings &fs)
{
    int pos = 0;
    TDateTime d;
    if (!scanDate(s, pos, d, fs) || pos < s.size())
        return false;
    value = d;
    return true;
}

bool TryStrToDate(const QString &s, TDateTime &value) { return TryStrToDate(s, value, FormatSettings()); }

TDateTime StrToDate(const QString &s, const TFormatSettings &fs)
{
    TDateTime d;
    if (!TryStrToDate(s, d, fs))
        throw EConvertError(QCoreApplication::translate("rtl", "'%1' is not a valid date").arg(s));
    return d;
}

TDateTime StrToDate(const QString &s) { return StrToDate(s, FormatSettings()); }

bool TryStrToTime(const QString &s, TDateTime &value)
{
    int pos = 0;
    TDateTime t;
    if (!scanTime(s, pos, t, FormatSettings()) || pos < s.size())
        return false;
    value = t;
    return true;
}

TDateTime StrToTime(const QString &s)
{
    TDateTime t;
    if (!TryStrToTime(s, t))
        throw EConvertError(QCoreApplication::translate("rtl", "'%1' is not a valid time").arg(s));
    return t;
}

TDateTime StrToDateTime(const QString &s)
{
    const TFormatSettings &fs = FormatSettings();
    int pos = 0;
    TDateTime d = 0, t = 0;
    const int save = pos;
    if (!scanDate(s, pos, d, fs)) {
        pos = save;
        d = 0;
    }
    if (pos < s.size() && !scanTime(s, pos, t, fs))
        throw EConvertError(QCoreApplication::translate("rtl", "'%1' is not a valid date and time").arg(s));
    if (pos < s.size())
        throw EConvertError(QCoreApplication::translate("rtl", "'%1' is not a valid date and time").arg(s));
    return d >= 0 ? d + t : d - t;
}

// ---------------------------------------------------------------------------
// Date to text

namespace {

QString pad(int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); }

// Names of days and months exist only for dates from 0001-01-01 on.
template <class Names> QString dayName(const Names &names, int dayOfWeek)
{
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? names[size_t(dayOfWeek - 1)] : QString();
}

void formatInto(QString &out, const QString &fmt, TDateTime dt, const TFormatSettings &fs, int depth)
{
    int year, month, day, hour, min, sec, msec;
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, min, sec, msec);
    const int n = int(fmt.size());
    bool lastWasHour = false;
    // Whether an am/pm marker is present decides the 12-hour clock.
    const QString upper = fmt.toUpper();
    const bool twelve = upper.contains(QLatin1String("AM/PM")) || upper.contains(QLatin1String("A/P")) ||
                        upper.contains(QLatin1String("AMPM"));
    int i = 0;
    while (i < n) {
        const QChar c = fmt[i];
        const char16_t u = c.toUpper().unicode();
        int run = 1;
        while (i + run < n && fmt[i + run].toUpper().unicode() == u)
            ++run;
        switch (u) {
        case '\'':
        case '"': {
            int j = i + 1;
            while (j < n && fmt[j] != c)
                out += fmt[j++];
            i = j + 1;
            continue;
        }
        case 'D':
            if (run == 1) out += QString::number(day);
            else if (run == 2) out += pad(day, 2);
            else if (run == 3) out += dayName(fs.ShortDayNames, DayOfWeek(dt));
            else if (run == 4) out += dayName(fs.LongDayNames, DayOfWeek(dt));
            else if (run == 5 && depth < 2) formatInto(out, fs.ShortDateFormat, dt, fs, depth + 1);
            else if (depth < 2) formatInto(out, fs.LongDateFormat, dt, fs, depth + 1);
            lastWasHour = false;
            i += run;
            continue;
        case 'M':
            if (lastWasHour && run <= 2) {
                out += run == 1 ? QString::number(min) : pad(min, 2);
            } else if (run == 1) out += QString::number(month);
            else if (run == 2) out += pad(month, 2);
            else if (run == 3) out += month >= 1 && month <= 12 ? fs.ShortMonthNames[month - 1] : QString();
            else out += month >= 1 && month <= 12 ? fs.LongMonthNames[month - 1] : QString();
            lastWasHour = false;
            i += run;
            continue;
        case 'Y':
            if (run <= 2) out += pad(year % 100, 2);
            else out += pad(year, 4);
            lastWasHour = false;
            i += run;
            continue;
        case 'H': {
            int h = hour;
            if (twelve) {
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            out += run == 1 ? QString::number(h) : pad(h, 2);
            lastWasHour = true;
            i += run;
            continue;
        }
        case 'N':
            out += run == 1 ? QString::number(min) : pad(min, 2);
            lastWasHour = false;
            i += run;
            continue;
        case 'S':
            out += run == 1 ? QString::number(sec) : pad(sec, 2);
            lastWasHour = false;
            i += run;
            continue;
        case 'Z':
            out += run == 1 ? QString::number(msec) : pad(msec, 3);
            i += run;
            continue;
        case 'T':
            if (depth < 2)
                formatInto(out, run == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt, fs, depth + 1);
            i += run;
            continue;
        case 'C':
            if (depth < 2) {
                formatInto(out, fs.ShortDateFormat, dt, fs, depth + 1);
                if (dt - std::trunc(dt) != 0) {
                    out += QLatin1Char(' ');
                    formatInto(out, fs.LongTimeFormat, dt, fs, depth + 1);
                }
            }
            i += 1;
            continue;
        case 'A':
            if (upper.mid(i, 5) == QLatin1String("AM/PM")) {
                out += hour < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                if (fmt[i].isUpper())
                    out = out.left(out.size() - 2) + out.right(2).toUpper();
                i += 5;
                continue;
            }
            if (upper.mid(i, 3) == QLatin1String("A/P")) {
                out += hour < 12 ? (fmt[i].isUpper() ? QStringLiteral("A") : QStringLiteral("a"))
                                 : (fmt[i].isUpper() ? QStringLiteral("P") : QStringLiteral("p"));
                i += 3;
                continue;
            }
            if (upper.mid(i, 4) == QLatin1String("AMPM")) {
                out += hour < 12 ? fs.TimeAMString : fs.TimePMString;
                i += 4;
                continue;
            }
            out += c;
            ++i;
            continue;
        case '/':
            out += fs.DateSeparator;
            ++i;
            continue;
        case ':':
            out += fs.TimeSeparator;
            ++i;
            continue;
        default:
            out += c;
            ++i;
            continue;
        }
    }
}

} // namespace

QString FormatDateTime(const QString &format, TDateTime dt, const TFormatSettings &fs)
{
    QString out;
    formatInto(out, format.isEmpty() ? QStringLiteral("c") : format, dt, fs, 0);
    return out;
}

QString FormatDateTime(const QString &format, TDateTime dt) { return FormatDateTime(format, dt, FormatSettings()); }
namespace {

// A short date format made only of day, month and year numbers, date
// separators and plain punctuation, taken apart once.
struct DatePattern {
    enum Op : char { Day1, Day2, Month1, Month2, Year2, Year4, Separator, Literal };
    QString format;
    bool simple = false;
    std::vector<std::pair<Op, char16_t>> ops;

    void compile(const QString &fmt)
    {
        format = fmt;
        ops.clear();
        simple = true;
        const int n = int(fmt.size());
        for (int i = 0; i < n && simple;) {
            const char16_t c = fmt[i].unicode();
            const char16_t u = c >= 'a' && c <= 'z' ? char16_t(c - 32) : c;
            int run = 1;
            while (i + run < n && fmt[i + run].toUpper().unicode() == u)
                ++run;
            if (u == 'D' && run <= 2)
                ops.emplace_back(run == 1 ? Day1 : Day2, 0);
            else if (u == 'M' && run <= 2)
                ops.emplace_back(run == 1 ? Month1 : Month2, 0);
            else if (u == 'Y')
                ops.emplace_back(run <= 2 ? Year2 : Year4, 0);
            else if (c == '/')
                run = 1, ops.emplace_back(Separator, 0);
            else if (c < 128 && !(u >= 'A' && u <= 'Z') && c != '\'' && c != '"' && c != ':')
                run = 1, ops.emplace_back(Literal, c);
            else
                simple = false;
            i += run;
        }
    }
};

// Decimal digits of v, at least `width` of them; only counted when `out` is
// null.
int putNumber(char16_t *out, int v, int width)
{
    char b[16];
    const auto r = std::to_chars(b, b + sizeof b, v);
    const int len = int(r.ptr - b);
    if (!out)
        return std::max(len, width);
    int n = 0;
    for (int i = len; i < width; ++i)
        out[n++] = u'0';
    for (const char *p = b; p < r.ptr; ++p)
        out[n++] = char16_t(*p);
    return n;
}

} // namespace

QString DateToStr(TDateTime dt)
{
    const TFormatSettings &fs = FormatSettings();
    thread_local DatePattern pattern;
    if (pattern.format.isNull() || pattern.format != fs.ShortDateFormat)
        pattern.compile(fs.ShortDateFormat);
    if (!pattern.simple || pattern.ops.size() > 16)
        return FormatDateTime(QStringLiteral("ddddd"), dt);
    int year, month, day;
    DecodeDate(dt, year, month, day);
    // Counted first, then written straight into the string.
    auto write = [&](char16_t *out) {
        int n = 0;
        auto at = [&] { return out ? out + n : nullptr; };
        for (const auto &[op, c] : pattern.ops) {
            switch (op) {
            case DatePattern::Day1: n += putNumber(at(), day, 1); break;
            case DatePattern::Day2: n += putNumber(at(), day, 2); break;
            case DatePattern::Month1: n += putNumber(at(), month, 1); break;
            case DatePattern::Month2: n += putNumber(at(), month, 2); break;
            case DatePattern::Year2: n += putNumber(at(), year % 100, 2); break;
            case DatePattern::Year4: n += putNumber(at(), year, 4); break;
            case DatePattern::Separator:
                if (out)
                    out[n] = fs.DateSeparator.unicode();
                ++n;
                break;
            case DatePattern::Literal:
                if (out)
                    out[n] = c;
                ++n;
                break;
            }
        }
        return n;
    };
    QString text(write(nullptr), Qt::Uninitialized);
    write(reinterpret_cast<char16_t *>(text.data()));
    return text;
}
QString TimeToStr(TDateTime dt) { return FormatDateTime(QStringLiteral("tt"), dt); }
QString DateTimeToStr(TDateTime dt) { return FormatDateTime(QStringLiteral("c"), dt); }

} // namespace rtl
