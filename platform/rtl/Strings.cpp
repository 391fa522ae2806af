#include "Strings.h"
#include "Exceptions.h"

#include <limits>
#include <QCoreApplication>

namespace rtl {

QString Copy(const QString &s, int start, int count)
{
    if (count <= 0)
        return QString();
    if (start < 1)
        start = 1;
    const int len = int(s.size());
    if (start > len)
        return QString();
    const int avail = len - start + 1;
    return s.mid(start - 1, count < avail ? count : avail);
}

void Insert(const QString &sub, QString &s, int pos)
{
    if (sub.isEmpty())
        return;
    const int len = int(s.size());
    if (pos < 1)
        pos = 1;
    if (pos > len + 1)
        pos = len + 1;
    s.insert(pos - 1, sub);
}

void Delete(QString &s, int pos, int count)
{
    const int len = int(s.size());
    if (pos < 1 || pos > len || count <= 0)
        return;
    const int avail = len - pos + 1;
    s.remove(pos - 1, count < avail ? count : avail);
}

int Pos(const QString &sub, const QString &s)
{
    if (sub.isEmpty() || s.isEmpty())
        return 0;
    return int(s.indexOf(sub, 0, Qt::CaseSensitive)) + 1;
}

QString IntToStr(int64_t value) { return QString::number(static_cast<qlonglong>(value)); }

QString IntToHex(int64_t value, int digits)
{
    QString r = QString::number(static_cast<qulonglong>(value), 16).toUpper();
    if (r.size() < digits)
        r.prepend(QString(digits - r.size(), QLatin1Char('0')));
    return r;
}

static bool isBlank(QChar c) { return c.unicode() <= 32; }

bool TryStrToInt64(const QString &s, int64_t &value)
{
    int i = 0;
    const int n = int(s.size());
    while (i < n && s[i] == QLatin1Char(' '))
        ++i;
    bool neg = false;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        neg = s[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && s[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == QLatin1Char('0') && (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    unsigned long long acc = 0;
    const unsigned long long limit = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        if (acc > (limit - d) / base)
            return false;
        acc = acc * base + d;
    }
    value = neg ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
    return true;
}

bool TryStrToInt(const QString &s, int &value)
{
    int64_t v;
    if (!TryStrToInt64(s, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = int(v);
    return true;
}

int StrToInt(const QString &s)
{
    int v;
    if (!TryStrToInt(s, v))
        throw EConvertError(QCoreApplication::translate("rtl", "'%1' is not a valid integer value").arg(s));
    return v;
}

int64_t StrToInt64(const QString &s)
{
    int64_t v;
    if (!TryStrToInt64(s, v))
        throw EConvertError(QCoreApplication::translate("rtl", "'%1' is not a valid integer value").arg(s));
    return v;
}

int StrToIntDef(const QString &s, int def)
{
    int v;
    return TryStrToInt(s, v) ? v : def;
}

QString TrimLeft(const QString &s)
{
    int i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return s.mid(i);
}

QString TrimRight(const QString &s)
{
    int j = int(s.size());
    while (j > 0 && isBlank(s[j - 1]))
        --j;
    return s.left(j);
}

QString Trim(const QString &s) { return TrimLeft(TrimRight(s)); }

QString UpperCase(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    return r;
}

QString LowerCase(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    return r;
}

QString AnsiUpperCase(const QString &s) { return s.toUpper(); }
QString AnsiLowerCase(const QString &s) { return s.toLower(); }
bool SameText(const QString &a, const QString &b) { return UpperCase(a) == UpperCase(b); }

QString QuotedStr(const QString &s, QChar quote)
{
    QString r;
    r.reserve(s.size() + 2);
    r += quote;
    for (QChar c : s) {
        r += c;
        if (c == quote)
            r += c;
    }
    r += quote;
    return r;
}

QString StringOfChar(QChar c, int count) { return count > 0 ? QString(count, c) : QString(); }

static int lastDelimiter(const QString &path)
{
    for (int i = int(path.size()) - 1; i >= 0; --i)
        if (path[i] == QLatin1Char('/') || path[i] == QLatin1Char('\\') || path[i] == QLatin1Char(':'))
            return i;
    return -1;
}

QString ExtractFileName(const QString &path) { return path.mid(lastDelimiter(path) + 1); }
QString ExtractFilePath(const QString &path) { return path.left(lastDelimiter(path) + 1); }

QString ExtractFileExt(const QString &path)
{
    const int d = lastDelimiter(path);
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    return dot > d ? path.mid(dot) : QString();
}

QString ChangeFileExt(const QString &path, const QString &ext)
{
    const int d = lastDelimiter(path);
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    return (dot > d ? path.left(dot) : path) + ext;
}

QString IncludeTrailingPathDelimiter(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path;
    return path + QLatin1Char('/');
}

QString ExcludeTrailingPathDelimiter(const QString &path)
{
    QString r = path;
    while (r.size() > 1 && (r.endsWith(QLatin1Char('/')) || r.endsWith(QLatin1Char('\\'))))
        r.chop(1);
    return r;
}

} // namespace rtl
