/*
 * Compiles xBase expression text against a table's field list into a typed tree of ExprNode,
 * evaluates that tree against raw record bytes, and turns results into index key bytes. Parser
 * tokenizes the text and parses it by recursive descent, in the order Or, And, Not, comparison,
 * additive, multiplicative, unary/power, primary. As it goes it checks operand types, fixes each
 * node's result type and width, and refuses functions the chosen dialect lacks. Compile parses as
 * ExprDialect::FoxPro and keeps the tree together with the table, while Analyze only reports the
 * result's shape. Evaluate walks the tree through eval and evalCall with a Context holding the
 * table, record, record number and memo reader. KeyOf and NumericKey then encode values as bytes
 * that sort in value order, and per-code-page case tables are cached behind a mutex.
 */
#include "Expression.h"

#include "CodePages.h"
#include "DbError.h"
#include "DbfFile.h"
#include "FieldCodec.h"
#include "DateTime.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace db::xbase {

namespace {

// Identity of each function in kFunctions; several names can share one value, as TRIM and RTRIM
// both map to Fn::Trim. ModOperator only lets the '%' operator take part in the dialect check;
// call() skips it when matching names.
enum class Fn {
    Upper, Lower, Str, StrZero, Dtos, Dtoc, Ttos, Ttod, Substr, Left, Right, Trim, Ltrim, Alltrim, Padl, Padr, Padc,
    Space, Replicate, Chr, Asc, Val, Len, Int, Abs, Round, Max, Min, Year, Month, Day, Iif, Empty, Between, Deleted,
    Recno, Like, Ctod, ModOperator
};

// The dialects that know a function or operator. FoxPro keys, filters and
// queries are read by this engine; dBASE keys are written into .MDX files for
// other programs, so they keep to what dBASE itself reads.
enum Dialects : uint8_t { kFox = 1, kDBase = 2, kBoth = kFox | kDBase };

// One row of kFunctions: call() refuses an argument count outside [minArgs, maxArgs] after parsing
// the arguments, and checkDialect tests dialects against the bit of the parser's dialect.
struct FnInfo {
    const char *name;
    Fn fn;
    int minArgs;
    int maxArgs;
    uint8_t dialects;
};

// Every function of the language, and the operators that not every dialect has.
const FnInfo kFunctions[] = {
    {"UPPER", Fn::Upper, 1, 1, kBoth},       {"LOWER", Fn::Lower, 1, 1, kBoth},
    {"STR", Fn::Str, 1, 3, kBoth},           {"STRZERO", Fn::StrZero, 1, 3, kFox},
    {"DTOS", Fn::Dtos, 1, 1, kBoth},         {"DTOC", Fn::Dtoc, 1, 2, kBoth},
    {"CTOD", Fn::Ctod, 1, 1, kBoth},         {"TTOS", Fn::Ttos, 1, 1, kFox},
    {"TTOD", Fn::Ttod, 1, 1, kFox},          {"SUBSTR", Fn::Substr, 2, 3, kBoth},
    {"LEFT", Fn::Left, 2, 2, kBoth},         {"RIGHT", Fn::Right, 2, 2, kBoth},
    {"TRIM", Fn::Trim, 1, 1, kBoth},         {"RTRIM", Fn::Trim, 1, 1, kBoth},
    {"LTRIM", Fn::Ltrim, 1, 1, kBoth},       {"ALLTRIM", Fn::Alltrim, 1, 1, kBoth},
    {"PADL", Fn::Padl, 2, 3, kFox},          {"PADR", Fn::Padr, 2, 3, kFox},
    {"PADC", Fn::Padc, 2, 3, kFox},          {"SPACE", Fn::Space, 1, 1, kFox},
    {"REPLICATE", Fn::Replicate, 2, 2, kFox}, {"CHR", Fn::Chr, 1, 1, kFox},
    {"ASC", Fn::Asc, 1, 1, kFox},            {"VAL", Fn::Val, 1, 1, kBoth},
    {"LEN", Fn::Len, 1, 1, kFox},            {"INT", Fn::Int, 1, 1, kFox},
    {"ABS", Fn::Abs, 1, 1, kFox},            {"ROUND", Fn::Round, 2, 2, kFox},
    {"MAX", Fn::Max, 2, 2, kFox},            {"MIN", Fn::Min, 2, 2, kFox},
    {"YEAR", Fn::Year, 1, 1, kBoth},         {"MONTH", Fn::Month, 1, 1, kBoth},
    {"DAY", Fn::Day, 1, 1, kBoth},           {"IIF", Fn::Iif, 3, 3, kBoth},
    {"EMPTY", Fn::Empty, 1, 1, kFox},        {"BETWEEN", Fn::Between, 3, 3, kFox},
    {"DELETED", Fn::Deleted, 0, 0, kBoth},   {"RECNO", Fn::Recno, 0, 1, kBoth},
    {"LIKE", Fn::Like, 2, 2, kFox},
    {"%", Fn::ModOperator, 2, 2, kFox}, // dBASE writes MOD()
};

// Any dialect other than ExprDialect::DBase is treated as the FoxPro bit.
uint8_t dialectBit(ExprDialect d) { return d == ExprDialect::DBase ? kDBase : kFox; }
QString dialectName(ExprDialect d) { return d == ExprDialect::DBase ? QStringLiteral("dBASE") : QStringLiteral("FoxPro"); }

// Upper bound, in bytes, on compile-time widths and on strings built while evaluating:
// concatenation, PAD*, SPACE and REPLICATE.
constexpr int kMaxWidth = 64 * 1024;
// Parentheses, function calls, signs and .NOT. nested deeper than this are
// refused, and so is a tree of operators deeper than kMaxDepth: parsing,
// evaluating and freeing recurse once per level.
constexpr int kMaxNesting = 200;
// kMaxNesting counts active parser frames through Nest; kMaxDepth counts node levels through
// finish, which also catches long operator chains that the parser builds in loops without nesting.
constexpr int kMaxDepth = 1024;

// A number as an int in [lo, hi]; NaN gives lo.
int clampInt(double v, int lo, int hi)
{
    // The negated test is also true for NaN, which therefore falls to lo; other values truncate
    // toward zero, e.g. clampInt(12.9, 1, 255) = 12 and clampInt(300, 1, 255) = 255.
    if (!(v >= lo))
        return lo;
    if (v >= hi)
        return hi;
    return int(v);
}

// Byte-wise upper/lower case tables of a code page.
struct CaseTables {
    std::array<uint8_t, 256> upper;
    std::array<uint8_t, 256> lower;
};

// Builds the tables of a code page once, keyed by its number, and returns a reference into the
// map; std::map never moves its nodes, so references handed out earlier stay valid as pages are
// added. The mutex covers both the lookup and the build, so a second thread never sees a
// half-filled table.
const CaseTables &caseTables(const rtl::CodePage &page)
{
    static QMutex mutex;
    static std::map<int, CaseTables> cache; // nodes stay put: references remain valid
    QMutexLocker lock(&mutex);
    auto it = cache.find(page.Number());
    if (it != cache.end())
        return it->second;
    // operator[] inserts a default entry that is filled completely below before the lock is
    // released.
    CaseTables &t = cache[page.Number()];
    for (int b = 0; b < 256; ++b) {
        // The lower half uses the plain ASCII rule, e.g. 'a' (97) becomes 'A' (65), whatever the
        // code page.
        if (b < 128) {
            t.upper[b] = uint8_t(b >= 'a' && b <= 'z' ? b - 32 : b);
            t.lower[b] = uint8_t(b >= 'A' && b <= 'Z' ? b + 32 : b);
            continue;
        }
        // Accented letters change case within the page's upper half only.
        const QChar c = page.ToChar(uint8_t(b));
        const QChar u = c.toUpper(), l = c.toLower();
        // A byte changes only when the other case exists in the page and encodes to a byte of 128
        // or more; otherwise it stays as it is, so an accented letter never turns into a plain
        // ASCII letter.
        t.upper[b] = page.CanEncode(u) && page.ToByte(u) >= 128 ? page.ToByte(u) : uint8_t(b);
        t.lower[b] = page.CanEncode(l) && page.ToByte(l) >= 128 ? page.ToByte(l) : uint8_t(b);
    }
    return t;
}

// QDate numbers the year before 1 AD as -1; adding 1 to negative years gives the year 0 that DTOS
// and YEAR() then see.
void civilFromJulian(int jd, int &y, int &m, int &d)
{
    const QDate date = QDate::fromJulianDay(jd);
    y = date.year() < 0 ? date.year() + 1 : date.year(); // QDate counts no year 0
    m = date.month();
    d = date.day();
}

// Pads to at least two digits but never cuts: 7 gives "07", 123 stays "123".
QByteArray twoDigits(int v) { return QByteArray::number(v).rightJustified(2, '0'); }

// Julian day of a date written mm/dd/yyyy (the separators may also be - or .)
// or, after a caret, ^yyyy-mm-dd; 0 for a blank date. False when the text is
// no date.
bool julianOfText(const QString &text, double &jd)
{
    const QString t = text.trimmed();
    jd = 0;
    // These blank spellings are valid and mean the blank date, Julian 0.
    if (t.isEmpty() || t == QLatin1String("^") || t == QLatin1String("/ /") || t == QLatin1String("/  /"))
        return true;
    const bool iso = t.startsWith(QLatin1Char('^'));
    static const QRegularExpression separators(QStringLiteral("[-/.]"));
    // Any of '-', '/' or '.' separates: "12/31/1999" gives m=12, d=31, y=1999; "^1999-12-31" gives
    // y=1999, m=12, d=31. A two-digit year is passed on as written.
    const QStringList parts = (iso ? t.mid(1) : t).split(separators);
    if (parts.size() != 3)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int a = parts[0].trimmed().toInt(&ok1), b = parts[1].trimmed().toInt(&ok2), c = parts[2].trimmed().toInt(&ok3);
    const int y = iso ? a : c, m = iso ? b : a, d = iso ? c : b;
    rtl::TDateTime dt = 0;
    // Non-numeric parts, or a date that TryEncodeDate rejects such as 2/30/2000, make the text no
    // date.
    if (!(ok1 && ok2 && ok3) || !rtl::TryEncodeDate(y, m, d, dt))
        return false;
    jd = FieldCodec::JulianOf(dt);
    return true;
}

} // namespace

// One node of the compiled tree: op chooses how eval treats it, and type and width are fixed by
// the parser before evaluation. field indexes the field list for Field nodes, constant serves
// Const, fn serves Call, and args holds the operands in source order.
struct ExprNode {
    enum Op {
        Field, Const, Add, Sub, Mul, Div, Mod, Pow, Neg, Eq, ExactEq, Ne, PadEq, PadNe, Lt, Le, Gt, Ge, Contains, And, Or,
        Not, Call
    };
    Op op = Const;
    XValue::Type type = XValue::Logical;
    // Result length in bytes for character results; numbers, dates and datetimes use 8, logicals
    // 1. Width() and the padding of IIF results rely on it.
    int width = 1;
    int field = -1;
    XValue constant;
    Fn fn = Fn::Upper;
    std::vector<std::shared_ptr<ExprNode>> args;
    int depth = 1; // levels of the tree below and including this node
};

namespace {

// Everything eval needs for one record: rec is the raw record, whose first byte is the deletion
// flag read by DELETED(); memo points to the reader used for memo fields.
struct Context {
    const DbfFile *table;
    const uint8_t *rec;
    uint32_t recno;
    const Expression::MemoReader *memo;
};

// Evaluation errors leave Evaluate as EDatabaseError; no partial result is returned.
[[noreturn]] void runtimeError(const QString &what)
{
    throw EDatabaseError(QStringLiteral("Expression error: %1").arg(what));
}

XValue makeChar(QByteArray s)
{
    XValue v;
    v.type = XValue::Character;
    v.str = std::move(s);
    return v;
}
XValue makeNum(double n, XValue::Type t = XValue::Numeric)
{
    XValue v;
    v.type = t;
    v.num = n;
    return v;
}
XValue makeLog(bool b)
{
    XValue v;
    v.type = XValue::Logical;
    v.log = b;
    return v;
}

// NUL counts as a blank as well as space, so NUL-padded field contents trim like blank-padded
// ones.
QByteArray rtrim(const QByteArray &s)
{
    qsizetype n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0'))
        --n;
    return s.left(n);
}
QByteArray ltrim(const QByteArray &s)
{
    qsizetype i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\0'))
        ++i;
    return s.mid(i);
}

// Length is forced into 1..255 and decimals into 0..length; when FormatNumber yields nothing the
// result is length asterisks, e.g. "**********" for the default length 10.
QByteArray strOf(double n, int len, int dec)
{
    if (len < 1)
        len = 1;
    if (len > 255)
        len = 255;
    if (dec < 0)
        dec = 0;
    if (dec > len)
        dec = len;
    QByteArray s = FieldCodec::FormatNumber(n, len, dec);
    if (s.isEmpty())
        s = QByteArray(len, '*');
    return s;
}

// The shorter side is padded with blanks and bytes compare unsigned: "AB" equals "AB  ", and "AB"
// < "ABC" because blank (32) sorts before 'C'.
int compareChars(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const uint8_t x = i < a.size() ? uint8_t(a[i]) : uint8_t(' ');
        const uint8_t y = i < b.size() ? uint8_t(b[i]) : uint8_t(' ');
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Equality with the prefix rule of a non-exact comparison.
bool charsEqual(const QByteArray &a, const QByteArray &b)
{
    for (qsizetype i = 0; i < b.size(); ++i) {
        const uint8_t x = i < a.size() ? uint8_t(a[i]) : uint8_t(' ');
        if (x != uint8_t(b[i]))
            return false;
    }
    return true;
}

// Dispatches on the left type only; the parser makes both sides the same type, except Date against
// DateTime, which compare on num like numbers. For logicals .F. sorts before .T.
int compareValues(const XValue &a, const XValue &b)
{
    if (a.type == XValue::Character)
        return compareChars(a.str, b.str);
    if (a.type == XValue::Logical)
        return int(a.log) - int(b.log);
    return a.num < b.num ? -1 : a.num > b.num ? 1 : 0;
}

// Blank or NUL-only text, .F., and zero count as empty; the blank date is Julian 0, so it is empty
// too.
bool isEmpty(const XValue &v)
{
    switch (v.type) {
    case XValue::Character: return rtrim(v.str).isEmpty();
    case XValue::Logical: return !v.log;
    default: return v.num == 0;
    }
}

// LIKE(): "*" any run of characters, "?" any one; trailing blanks ignored.
bool wildcardMatch(QByteArray pattern, QByteArray text)
{
    pattern = rtrim(pattern);
    text = rtrim(text);
    qsizetype p = 0, t = 0, star = -1, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star >= 0) {
            // Let the last '*' absorb one more text byte and retry the rest of the pattern from
            // just after it.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "AB*" matches "AB".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Declared ahead because evalField, evalCall and eval call one another recursively.
XValue eval(const ExprNode &n, const Context &cx);

// Julian day 1 (4713 BC) to 5373484 (31 Dec 9999); other day numbers (from
// date arithmetic) are a runtime error.
int dayNumber(double jd)
{
    // Flooring drops a datetime's time fraction; the blank value 0 fails the range test, so
    // callers test for 0 first.
    const double day = std::floor(jd);
    if (!(day >= 1 && day <= 5373484))
        runtimeError(QStringLiteral("date out of range"));
    return int(day);
}

// Reads num whatever the node's type; the parser has already required a numeric operand wherever
// this is used.
double num(const ExprNode &n, const Context &cx) { return eval(n, cx).num; }

// Reads one field of the current record. Character fields keep their full stored length, trailing
// blanks included. A memo field goes through the memo reader with its field index and record. A
// non-blank datetime is shifted by kJulianOfDelphiZero so it counts Julian days like Date values,
// while 0 stays the blank value.
XValue evalField(const ExprNode &n, const Context &cx)
{
    const DbfField &f = cx.table->Fields()[size_t(n.field)];
    FieldCodec codec(*cx.table);
    if (f.IsMemo()) {
        if (!cx.memo || !*cx.memo)
            runtimeError(QStringLiteral("memo field %1 read without a memo file").arg(f.Name));
        return makeChar((*cx.memo)(n.field, cx.rec));
    }
    switch (n.type) {
    case XValue::Character:
        return makeChar(QByteArray(reinterpret_cast<const char *>(cx.rec + f.Offset), f.Length));
    case XValue::Numeric:
        return makeNum(codec.GetNumber(n.field, cx.rec));
    case XValue::Date:
        return makeNum(codec.GetJulian(n.field, cx.rec), XValue::Date);
    case XValue::DateTime: {
        const double dt = codec.GetDateTime(n.field, cx.rec);
        return makeNum(dt == 0 ? 0 : dt + kJulianOfDelphiZero, XValue::DateTime);
    }
    case XValue::Logical:
        return makeLog(codec.GetLogical(n.field, cx.rec));
    }
    return XValue();
}

XValue evalCall(const ExprNode &n, const Context &cx)
{
    const auto &a = n.args;
    const rtl::CodePage &page = cx.table->CodePage();
    switch (n.fn) {
    case Fn::Upper: case Fn::Lower: {
        // Maps each byte through the code page's table; the length never changes, so the node
        // width set by typeCall still holds.
        XValue v = eval(*a[0], cx);
        const auto &t = caseTables(page);
        const auto &map = n.fn == Fn::Upper ? t.upper : t.lower;
        for (qsizetype i = 0; i < v.str.size(); ++i)
            v.str[i] = char(map[uint8_t(v.str[i])]);
        return v;
    }
    case Fn::Str: case Fn::StrZero: {
        const double v = num(*a[0], cx);
        // Defaults are length 10 and no decimals; runtime values are clamped, while typeCall has
        // already insisted that a given length is a literal.
        const int len = a.size() > 1 ? clampInt(num(*a[1], cx), 1, 255) : 10;
        const int dec = a.size() > 2 ? clampInt(num(*a[2], cx), 0, 255) : 0;
        QByteArray s = strOf(v, len, dec);
        // On overflow the asterisks are returned unchanged. Otherwise, if the text is "   -42",
        // the minus becomes a blank, the leading blanks become zeros ("000042"), and the sign is
        // put back in front: "-00042".
        if (n.fn == Fn::StrZero && !s.startsWith('*')) {
            const bool neg = s.contains('-');
            s.replace('-', ' ');
            for (qsizetype i = 0; i < s.size() && s[i] == ' '; ++i)
                s[i] = '0';
            if (neg)
                s[0] = '-';
        }
        return makeChar(s);
    }
    case Fn::Dtos: case Fn::Dtoc: {
        const XValue d = eval(*a[0], cx);
        // The blank date gives blanks of the node width, 8, so keys built on it keep a fixed
        // length.
        if (d.num == 0)
            return makeChar(QByteArray(n.width, ' '));
        int y, m, dd;
        civilFromJulian(dayNumber(d.num), y, m, dd);
        if (n.fn == Fn::Dtos)
            return makeChar(QByteArray::number(y).rightJustified(4, '0') + twoDigits(m) + twoDigits(dd));
        // The year is reduced to two digits: 2005 gives "05", so 31 Dec 2005 gives "12/31/05".
        return makeChar(twoDigits(m) + '/' + twoDigits(dd) + '/' + twoDigits(y % 100));
    }
    case Fn::Ttos: {
        const XValue d = eval(*a[0], cx);
        if (d.num == 0)
            return makeChar(QByteArray(14, ' '));
        const double day = std::floor(d.num);
        int y, m, dd;
        civilFromJulian(dayNumber(day), y, m, dd);
        // The day fraction becomes whole seconds, e.g. 0.5 gives 43200 and "120000"; rounding that
        // reaches 86400 is held at 86399 so the time never shows 24:00:00.
        int secs = int(std::llround((d.num - day) * 86400.0));
        if (secs >= 86400)
            secs = 86399;
        return makeChar(QByteArray::number(y).rightJustified(4, '0') + twoDigits(m) + twoDigits(dd) + twoDigits(secs / 3600)
                        + twoDigits(secs / 60 % 60) + twoDigits(secs % 60));
    }
    case Fn::Ttod: {
        const XValue d = eval(*a[0], cx);
        // Flooring drops the time; the blank value 0 stays 0, the blank date.
        return makeNum(std::floor(d.num), XValue::Date);
    }
    case Fn::Ctod: {
        // Text that is no date gives the blank date.
        double jd = 0;
        // The bytes are decoded with the table's code page and parsed like a {} literal; text that
        // parses as no date gives 0.
        if (!julianOfText(page.Decode(eval(*a[0], cx).str), jd))
            jd = 0;
        return makeNum(jd, XValue::Date);
    }
    case Fn::Substr: {
        const QByteArray s = eval(*a[0], cx).str;
        // The start is at least 1, so SUBSTR("HELLO",0,2) reads from the first byte;
        // SUBSTR("HELLO",2,3) gives mid(1,3) = "ELL", and a start past the end gives an empty
        // string.
        const qsizetype start = clampInt(num(*a[1], cx), 1, INT_MAX);
        const qsizetype len = a.size() > 2 ? clampInt(num(*a[2], cx), 0, INT_MAX) : s.size();
        return makeChar(len <= 0 ? QByteArray() : s.mid(start - 1, len));
    }
    case Fn::Left: {
        const qsizetype k = clampInt(num(*a[1], cx), 0, INT_MAX);
        // A count of zero or less gives an empty string; a count larger than the text returns the
        // whole text.
        return makeChar(k <= 0 ? QByteArray() : eval(*a[0], cx).str.left(k));
    }
    case Fn::Right: {
        const qsizetype k = clampInt(num(*a[1], cx), 0, INT_MAX);
        return makeChar(k <= 0 ? QByteArray() : eval(*a[0], cx).str.right(k));
    }
    case Fn::Trim: return makeChar(rtrim(eval(*a[0], cx).str));
    case Fn::Ltrim: return makeChar(ltrim(eval(*a[0], cx).str));
    case Fn::Alltrim: return makeChar(ltrim(rtrim(eval(*a[0], cx).str)));
    case Fn::Padl: case Fn::Padr: case Fn::Padc: {
        QByteArray s = eval(*a[0], cx).str;
        // The result is exactly w bytes. Longer text is cut, keeping the right end for PADL and
        // the left end otherwise. The fill is the first byte of the third argument, or a blank
        // when that argument is absent or empty, since appending ' ' guarantees a first byte.
        const qsizetype w = clampInt(num(*a[1], cx), 0, kMaxWidth);
        const char fill = a.size() > 2 ? (eval(*a[2], cx).str + ' ').at(0) : ' ';
        if (s.size() >= w)
            return makeChar(n.fn == Fn::Padl ? s.right(w) : s.left(w));
        const qsizetype pad = w - s.size();
        if (n.fn == Fn::Padl)
            return makeChar(QByteArray(pad, fill) + s);
        if (n.fn == Fn::Padr)
            return makeChar(s + QByteArray(pad, fill));
        // PADC puts the odd byte on the right: "AB" padded to 7 gets 2 fill bytes before and 3
        // after.
        return makeChar(QByteArray(pad / 2, fill) + s + QByteArray(pad - pad / 2, fill));
    }
    case Fn::Space: return makeChar(QByteArray(clampInt(num(*a[0], cx), 0, kMaxWidth), ' '));
    case Fn::Replicate: {
        const QByteArray s = eval(*a[0], cx).str;
        const qsizetype times = clampInt(num(*a[1], cx), 0, kMaxWidth);
        QByteArray r;
        // Appending stops once the result has reached kMaxWidth bytes, so a huge count costs no
        // more than that.
        for (qsizetype i = 0; i < times && r.size() < kMaxWidth; ++i)
            r += s;
        return makeChar(r);
    }
    case Fn::Chr: {
        // The value is truncated and wrapped into 0..255: 300 gives 44, and -1 gives fmod -1, then
        // (-1 + 256) % 256 = 255. Infinity makes fmod NaN, which gives byte 0.
        const double c = std::fmod(std::trunc(num(*a[0], cx)), 256.0);
        return makeChar(QByteArray(1, char(std::isfinite(c) ? (int(c) + 256) % 256 : 0)));
    }
    case Fn::Asc: {
        const QByteArray s = eval(*a[0], cx).str;
        // The first byte is read unsigned, so 200 stays 200; an empty string gives 0.
        return makeNum(s.isEmpty() ? 0 : uint8_t(s[0]));
    }
    case Fn::Val: {
        // Leading blanks are skipped, then an optional sign and a run of digits and dots are
        // taken: "  12.5kg" gives 12.5. "1.2.3" is taken whole, fails to convert, and gives 0, as
        // does text with no digits.
        const QByteArray s = ltrim(eval(*a[0], cx).str);
        qsizetype i = 0;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.'))
            ++i;
        bool ok = false;
        const double v = s.left(i).toDouble(&ok);
        return makeNum(ok ? v : 0);
    }
    // Counts bytes including trailing blanks, so LEN of a C(10) field is always 10.
    case Fn::Len: return makeNum(double(eval(*a[0], cx).str.size()));
    // Truncates toward zero: -2.7 gives -2.
    case Fn::Int: return makeNum(std::trunc(num(*a[0], cx)));
    case Fn::Abs: return makeNum(std::fabs(num(*a[0], cx)));
    case Fn::Round: {
        const double v = num(*a[0], cx);
        // Places are clamped to -15..15 and halves round away from zero: ROUND(1234.5,-2) scales
        // by 0.01 to 12.345, rounds to 12, and gives 1200.
        const int d = clampInt(num(*a[1], cx), -15, 15);
        const double p = std::pow(10.0, d);
        return makeNum(std::round(v * p) / p);
    }
    case Fn::Max: case Fn::Min: {
        const XValue x = eval(*a[0], cx), y = eval(*a[1], cx);
        const int c = compareValues(x, y);
        // On a tie MAX returns its first argument and MIN its second; both share the type the
        // parser required.
        return (n.fn == Fn::Max) == (c >= 0) ? x : y;
    }
    case Fn::Year: case Fn::Month: case Fn::Day: {
        const double d = num(*a[0], cx);
        // The blank date gives 0 for YEAR, MONTH and DAY instead of failing the range check.
        if (d == 0)
            return makeNum(0);
        int y, m, dd;
        civilFromJulian(dayNumber(d), y, m, dd);
        return makeNum(n.fn == Fn::Year ? y : n.fn == Fn::Month ? m : dd);
    }
    case Fn::Iif: {
        // Only the chosen branch is evaluated, so the other branch's runtime errors never happen;
        // a shorter character result is padded to the node width, e.g. IIF(c,"AB","ABCD") yields
        // "AB  ".
        XValue v = eval(*a[0], cx).log ? eval(*a[1], cx) : eval(*a[2], cx);
        if (v.type == XValue::Character && v.str.size() < n.width)
            v.str += QByteArray(n.width - v.str.size(), ' ');
        return v;
    }
    case Fn::Empty: return makeLog(isEmpty(eval(*a[0], cx)));
    case Fn::Between: {
        const XValue x = eval(*a[0], cx);
        return makeLog(compareValues(x, eval(*a[1], cx)) >= 0 && compareValues(x, eval(*a[2], cx)) <= 0);
    }
    // True when the record's deletion flag byte is '*'.
    case Fn::Deleted: return makeLog(cx.rec[0] == '*');
    case Fn::Recno: return makeNum(cx.recno);
    case Fn::Like: return makeLog(wildcardMatch(eval(*a[0], cx).str, eval(*a[1], cx).str));
    // call() never matches the '%' entry, so this case falls through to the error below.
    case Fn::ModOperator: break; // an operator node, never a call
    }
    runtimeError(QStringLiteral("unknown function"));
}

XValue eval(const ExprNode &n, const Context &cx)
{
    switch (n.op) {
    case ExprNode::Const: return n.constant;
    case ExprNode::Field: return evalField(n, cx);
    case ExprNode::Call: return evalCall(n, cx);
    // Unary operators and the logical ones are handled first; C++ && and || skip the right operand
    // once the left decides, so its errors and memo reads do not happen.
    case ExprNode::Neg: return makeNum(-num(*n.args[0], cx));
    case ExprNode::Not: return makeLog(!eval(*n.args[0], cx).log);
    case ExprNode::And: return makeLog(eval(*n.args[0], cx).log && eval(*n.args[1], cx).log);
    case ExprNode::Or: return makeLog(eval(*n.args[0], cx).log || eval(*n.args[1], cx).log);
    default: break;
    }
    // Every remaining operator evaluates both operands, left first.
    const XValue a = eval(*n.args[0], cx);
    const XValue b = eval(*n.args[1], cx);
    switch (n.op) {
    case ExprNode::Add:
        if (a.type == XValue::Character) // no longer than the width the compiler allows
            return makeChar(a.str.left(kMaxWidth) + b.str.left(kMaxWidth - std::min<qsizetype>(a.str.size(), kMaxWidth)));
        if (a.type == XValue::Date || a.type == XValue::DateTime)
            return makeNum(a.num == 0 ? 0 : a.num + (a.type == XValue::DateTime ? b.num / 86400.0 : b.num), a.type);
        if (b.type == XValue::Date)
            return makeNum(b.num == 0 ? 0 : a.num + b.num, XValue::Date);
        return makeNum(a.num + b.num);
    case ExprNode::Sub:
        if (a.type == XValue::Character) {
            // Trailing blanks of the left part move to the end.
            const QByteArray t = rtrim(a.str);
            return makeChar((t + b.str + QByteArray(a.str.size() - t.size(), ' ')).left(kMaxWidth));
        }
        // Date minus a number subtracts days; a blank left side stays blank.
        if (a.type == XValue::Date && b.type == XValue::Numeric)
            return makeNum(a.num == 0 ? 0 : a.num - b.num, XValue::Date);
        if (a.type == XValue::DateTime && b.type == XValue::Numeric)
            return makeNum(a.num == 0 ? 0 : a.num - b.num / 86400.0, XValue::DateTime);
        // Two datetimes differ by a number of seconds; two Dates fall to the last line and differ
        // by days.
        if (a.type == XValue::DateTime)
            return makeNum((a.num - b.num) * 86400.0);
        return makeNum(a.num - b.num);
    case ExprNode::Mul: return makeNum(a.num * b.num);
    case ExprNode::Div:
        if (b.num == 0)
            runtimeError(QStringLiteral("division by zero"));
        return makeNum(a.num / b.num);
    case ExprNode::Mod:
        if (b.num == 0)
            runtimeError(QStringLiteral("division by zero"));
        // Floored remainder, taking the divisor's sign: -7 % 3 gives -7 - 3*(-3) = 2, and 7 % -3
        // gives 7 - (-3)*(-3) = -2.
        return makeNum(a.num - b.num * std::floor(a.num / b.num));
    case ExprNode::Pow: return makeNum(std::pow(a.num, b.num));
    case ExprNode::Eq:
        // '=' and '<>' on characters use the prefix rule of charsEqual, while '==' needs identical
        // bytes and lengths; other types compare as values.
        return makeLog(a.type == XValue::Character ? charsEqual(a.str, b.str) : compareValues(a, b) == 0);
    case ExprNode::ExactEq:
        return makeLog(a.type == XValue::Character ? a.str == b.str : compareValues(a, b) == 0);
    case ExprNode::Ne:
        return makeLog(a.type == XValue::Character ? !charsEqual(a.str, b.str) : compareValues(a, b) != 0);
    // Chosen by the parser in exact mode instead of Eq and Ne: blank-padded equality, so "AB"
    // matches "AB  " but not "ABC".
    case ExprNode::PadEq: return makeLog(compareChars(a.str, b.str) == 0);
    case ExprNode::PadNe: return makeLog(compareChars(a.str, b.str) != 0);
    case ExprNode::Lt: return makeLog(compareValues(a, b) < 0);
    case ExprNode::Le: return makeLog(compareValues(a, b) <= 0);
    case ExprNode::Gt: return makeLog(compareValues(a, b) > 0);
    case ExprNode::Ge: return makeLog(compareValues(a, b) >= 0);
    // a $ b is true when the left text occurs inside the right.
    case ExprNode::Contains: return makeLog(b.str.contains(a.str));
    default: break;
    }
    runtimeError(QStringLiteral("bad operator"));
}

// ---------------------------------------------------------------------------
// Parser

// The one parser and type checker of the language, over a plain field list.
class Parser {
public:
    // Keeps references to the field list and code page, which must outlive the parser; 'what'
    // names the text in error messages, 'exact' switches '=' and '<>' to blank-padded comparison,
    // and 'allowMemo' lets memo fields be read as characters.
    Parser(const QString &text, const std::vector<DbfField> &fields, const rtl::CodePage &page, ExprDialect dialect,
           const QString &what, bool exact, bool allowMemo)
        : m_text(text), m_fields(fields), m_page(page), m_dialect(dialect), m_what(what), m_exact(exact),
          m_allowMemo(allowMemo)
    {
    }

    // Reads the first token, parses a whole expression, and requires that all input was consumed:
    // "A B" fails at B.
    std::shared_ptr<ExprNode> parse()
    {
        next();
        auto n = parseOr();
        if (m_tok != Tok::End)
            fail(QStringLiteral("unexpected '%1'").arg(m_tokText));
        return n;
    }

private:
    enum class Tok { End, Ident, Number, String, Date, LParen, RParen, Comma, Op, DotWord, Arrow };

    [[noreturn]] void fail(const QString &what) const { failAt(what, m_tokPos); }
    // Positions are counted from 0 inside the parser and reported from 1.
    [[noreturn]] void failAt(const QString &what, qsizetype pos) const
    {
        throw EDatabaseError(
            QStringLiteral("Invalid %1 '%2': %3 at position %4").arg(m_what, m_text, what).arg(pos + 1));
    }

    // Reads one token into m_tok and m_tokText and records where it began; blanks between tokens
    // are skipped.
    void next()
    {
        const qsizetype n = m_text.size();
        while (m_pos < n && m_text[m_pos].isSpace())
            ++m_pos;
        m_tokPos = m_pos;
        m_tokText.clear();
        if (m_pos >= n) {
            m_tok = Tok::End;
            return;
        }
        const QChar c = m_text[m_pos];
        if (c.isLetter() || c == QLatin1Char('_')) {
            while (m_pos < n && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_')))
                m_tokText += m_text[m_pos++];
            m_tok = Tok::Ident;
            return;
        }
        // A number may start with a dot when a digit follows, as in ".5", and takes at most one
        // dot.
        if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < n && m_text[m_pos + 1].isDigit())) {
            bool dot = false;
            while (m_pos < n && (m_text[m_pos].isDigit() || (!dot && m_text[m_pos] == QLatin1Char('.')))) {
                // "1.AND." is the number 1 followed by an operator
                if (m_text[m_pos] == QLatin1Char('.')) {
                    // A dot followed by a letter ends the number, so "1.AND." lexes as 1 followed
                    // by the dot word AND.
                    if (m_pos + 1 < n && m_text[m_pos + 1].isLetter())
                        break;
                    dot = true;
                }
                m_tokText += m_text[m_pos++];
            }
            m_tok = Tok::Number;
            return;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++m_pos;
            // No escapes: the string runs to the first matching close character, so "[it's]" is
            // the text it's.
            while (m_pos < n && m_text[m_pos] != close)
                m_tokText += m_text[m_pos++];
            if (m_pos >= n)
                fail(QStringLiteral("unterminated string"));
            ++m_pos;
            m_tok = Tok::String;
            return;
        }
        if (c == QLatin1Char('{')) {
            ++m_pos;
            while (m_pos < n && m_text[m_pos] != QLatin1Char('}'))
                m_tokText += m_text[m_pos++];
            if (m_pos >= n)
                fail(QStringLiteral("unterminated date"));
            ++m_pos;
            m_tok = Tok::Date;
            return;
        }
        if (c == QLatin1Char('.')) {
            // The word runs to the next dot and is upper-cased: ".and." gives "AND". Its contents
            // are not checked here; isDot and parsePrimary decide what it means.
            const qsizetype close = m_text.indexOf(QLatin1Char('.'), m_pos + 1);
            if (close < 0)
                fail(QStringLiteral("stray '.'"));
            m_tokText = m_text.mid(m_pos + 1, close - m_pos - 1).toUpper();
            m_pos = close + 1;
            m_tok = Tok::DotWord;
            return;
        }
        ++m_pos;
        // A one-character token keeps its text for isOp and for error messages.
        m_tokText = c;
        switch (c.unicode()) {
        case '(': m_tok = Tok::LParen; return;
        case ')': m_tok = Tok::RParen; return;
        case ',': m_tok = Tok::Comma; return;
        case '-':
            if (m_pos < n && m_text[m_pos] == QLatin1Char('>')) {
                ++m_pos;
                m_tok = Tok::Arrow;
                return;
            }
            m_tok = Tok::Op;
            return;
        case '=': case '<': case '>': case '!': case '*':
            if (m_pos < n) {
                const QChar d = m_text[m_pos];
                // Pairs joined into one token: "==", "<=", ">=", "!=", "<>" and "**"; '*' never
                // joins with '='.
                if ((d == QLatin1Char('=') && c != QLatin1Char('*')) || (c == QLatin1Char('<') && d == QLatin1Char('>'))
                    || (c == QLatin1Char('*') && d == QLatin1Char('*'))) {
                    m_tokText += d;
                    ++m_pos;
                }
            }
            m_tok = Tok::Op;
            return;
        case '+': case '/': case '%': case '^': case '#': case '$':
            m_tok = Tok::Op;
            return;
        default:
            // Any other character ends parsing with an error at its position.
            fail(QStringLiteral("unexpected character '%1'").arg(c));
        }
    }

    // One level of recursion of the parser, refused past kMaxNesting.
    class Nest {
    public:
        // Counts one active parser frame; the destructor runs even when fail() throws, so the
        // count unwinds with the stack.
        explicit Nest(Parser &p) : m_p(p)
        {
            if (++m_p.m_nesting > kMaxNesting)
                m_p.fail(QStringLiteral("expression nested too deeply"));
        }
        ~Nest() { --m_p.m_nesting; }
        Nest(const Nest &) = delete;
        Nest &operator=(const Nest &) = delete;

    private:
        Parser &m_p;
    };

    // Sets the depth of a new node from its arguments, refusing a tree deeper
    // than kMaxDepth.
    std::shared_ptr<ExprNode> finish(std::shared_ptr<ExprNode> n)
    {
        for (const auto &a : n->args)
            n->depth = std::max(n->depth, a->depth + 1);
        if (n->depth > kMaxDepth)
            fail(QStringLiteral("expression nested too deeply"));
        return n;
    }

    // Matches the whole token text, so isOp("*") is false for a "**" token.
    bool isOp(const char *s) const { return m_tok == Tok::Op && m_tokText == QLatin1String(s); }
    bool isDot(const char *s) const { return m_tok == Tok::DotWord && m_tokText == QLatin1String(s); }

    // Builds a two-operand node whose width is capped at kMaxWidth and whose depth is checked by
    // finish.
    std::shared_ptr<ExprNode> binary(ExprNode::Op op, std::shared_ptr<ExprNode> a, std::shared_ptr<ExprNode> b,
                                     XValue::Type type, int width)
    {
        auto n = std::make_shared<ExprNode>();
        n->op = op;
        n->type = type;
        n->width = std::min(width, kMaxWidth);
        n->args = {std::move(a), std::move(b)};
        return finish(std::move(n));
    }

    // Names are indexed by the numeric value of the type.
    static QString typeName(XValue::Type t)
    {
        static const char *const names[] = {"character", "numeric", "date", "logical", "datetime"};
        return QLatin1String(names[t]);
    }

    // A function or operator of the table that the dialect may not have.
    void checkDialect(const FnInfo &info, qsizetype at) const
    {
        // The message shows the operator as '%' and a function as NAME(), and points at where the
        // name began.
        if (!(info.dialects & dialectBit(m_dialect)))
            failAt(QStringLiteral("%1 is not part of %2 expressions")
                       .arg(info.fn == Fn::ModOperator ? QStringLiteral("'%1'").arg(QLatin1String(info.name))
                                                       : QLatin1String(info.name) + QStringLiteral("()"),
                            dialectName(m_dialect)),
                   at);
    }

    // The error is reported at the current token, just after the operand was parsed.
    void expect(const std::shared_ptr<ExprNode> &n, XValue::Type t, const char *what)
    {
        if (n->type != t)
            fail(QStringLiteral("%1 expected").arg(QLatin1String(what)));
    }

    // Left-associative .OR.; the only caller-facing entry for a full expression, used for the top
    // level, parentheses and each call argument.
    std::shared_ptr<ExprNode> parseOr()
    {
        const Nest nest(*this);
        auto a = parseAnd();
        while (isDot("OR")) {
            next();
            auto b = parseAnd();
            expect(a, XValue::Logical, "a logical value");
            expect(b, XValue::Logical, "a logical value");
            a = binary(ExprNode::Or, a, b, XValue::Logical, 1);
        }
        return a;
    }

    std::shared_ptr<ExprNode> parseAnd()
    {
        auto a = parseNot();
        while (isDot("AND")) {
            next();
            auto b = parseNot();
            expect(a, XValue::Logical, "a logical value");
            expect(b, XValue::Logical, "a logical value");
            a = binary(ExprNode::And, a, b, XValue::Logical, 1);
        }
        return a;
    }

    // '!' and .NOT. are the same operator and nest by recursion, so .NOT..NOT.x parses as NOT(NOT
    // x).
    std::shared_ptr<ExprNode> parseNot()
    {
        if (isDot("NOT") || isOp("!")) {
            const Nest nest(*this);
            next();
            auto a = parseNot();
            expect(a, XValue::Logical, "a logical value");
            auto n = std::make_shared<ExprNode>();
            n->op = ExprNode::Not;
            n->type = XValue::Logical;
            n->args = {a};
            return finish(std::move(n));
        }
        return parseComparison();
    }

    // Allows at most one comparison: in "a=b=c" the second '=' is left unread, no caller consumes
    // it, and parse() fails with unexpected '='.
    std::shared_ptr<ExprNode> parseComparison()
    {
        auto a = parseAdditive();
        static const struct {
            const char *text;
            ExprNode::Op op;
        } ops[] = {{"=", ExprNode::Eq},  {"==", ExprNode::ExactEq}, {"<>", ExprNode::Ne}, {"#", ExprNode::Ne},
                   {"!=", ExprNode::Ne}, {"<", ExprNode::Lt},       {"<=", ExprNode::Le}, {">", ExprNode::Gt},
                   {">=", ExprNode::Ge}, {"$", ExprNode::Contains}};
        for (const auto &o : ops) {
            if (isOp(o.text)) {
                next();
                auto b = parseAdditive();
                // A Date and a DateTime may be compared with each other; all other mixed types are
                // refused.
                const bool dates = (a->type == XValue::Date || a->type == XValue::DateTime)
                    && (b->type == XValue::Date || b->type == XValue::DateTime);
                if (a->type != b->type && !dates)
                    fail(QStringLiteral("operands of different types"));
                if (o.op == ExprNode::Contains && a->type != XValue::Character)
                    fail(QStringLiteral("character operands expected"));
                ExprNode::Op op = o.op;
                // In exact mode '=' and every spelling of not-equal ('<>', '#', '!=') become
                // blank-padded comparisons; '==' stays byte-exact.
                if (m_exact && a->type == XValue::Character && op == ExprNode::Eq)
                    op = ExprNode::PadEq;
                else if (m_exact && a->type == XValue::Character && op == ExprNode::Ne)
                    op = ExprNode::PadNe;
                return binary(op, a, b, XValue::Logical, 1);
            }
        }
        return a;
    }

    // Type rules: text+text and text-text widths add up; a Date or DateTime plus or minus a number
    // keeps the left type; number+Date gives a Date; two values of the same date type subtract to
    // a number. Everything else fails.
    std::shared_ptr<ExprNode> parseAdditive()
    {
        auto a = parseMultiplicative();
        while (isOp("+") || isOp("-")) {
            const bool plus = isOp("+");
            next();
            auto b = parseMultiplicative();
            const auto ta = a->type, tb = b->type;
            if (ta == XValue::Character && tb == XValue::Character) {
                a = binary(plus ? ExprNode::Add : ExprNode::Sub, a, b, XValue::Character, a->width + b->width);
            } else if (ta == XValue::Numeric && tb == XValue::Numeric) {
                a = binary(plus ? ExprNode::Add : ExprNode::Sub, a, b, XValue::Numeric, 8);
            } else if ((ta == XValue::Date || ta == XValue::DateTime) && tb == XValue::Numeric) {
                a = binary(plus ? ExprNode::Add : ExprNode::Sub, a, b, ta, 8);
            } else if (plus && ta == XValue::Numeric && tb == XValue::Date) {
                a = binary(ExprNode::Add, a, b, XValue::Date, 8);
            } else if (!plus && ta == tb && (ta == XValue::Date || ta == XValue::DateTime)) {
                a = binary(ExprNode::Sub, a, b, XValue::Numeric, 8);
            } else {
                fail(QStringLiteral("cannot %1 %2 and %3")
                         .arg(plus ? QStringLiteral("add") : QStringLiteral("subtract"), typeName(ta), typeName(tb)));
            }
        }
        return a;
    }

    std::shared_ptr<ExprNode> parseMultiplicative()
    {
        auto a = parseUnary();
        while (isOp("*") || isOp("/") || isOp("%")) {
            const ExprNode::Op op = isOp("*") ? ExprNode::Mul : isOp("/") ? ExprNode::Div : ExprNode::Mod;
            // The '%' entry is looked up in kFunctions, so the dialect check fails at the operator
            // before its right side is read.
            if (op == ExprNode::Mod)
                checkDialect(*std::find_if(std::begin(kFunctions), std::end(kFunctions),
                                           [](const FnInfo &f) { return f.fn == Fn::ModOperator; }),
                             m_tokPos);
            next();
            auto b = parseUnary();
            expect(a, XValue::Numeric, "a number");
            expect(b, XValue::Numeric, "a number");
            a = binary(op, a, b, XValue::Numeric, 8);
        }
        return a;
    }

    // Signs and power. The right side of '^' parses through parseUnary, so 2^3^2 is 2^(3^2) = 512,
    // and -2^2 negates 2^2 to give -4. Unary '+' only checks that its operand is numeric.
    std::shared_ptr<ExprNode> parseUnary()
    {
        const Nest nest(*this);
        if (isOp("-") || isOp("+")) {
            const bool minus = isOp("-");
            next();
            auto a = parseUnary();
            expect(a, XValue::Numeric, "a number");
            if (!minus)
                return a;
            auto n = std::make_shared<ExprNode>();
            n->op = ExprNode::Neg;
            n->type = XValue::Numeric;
            n->width = 8;
            n->args = {a};
            return finish(std::move(n));
        }
        auto a = parsePrimary();
        if (isOp("^") || isOp("**")) {
            next();
            auto b = parseUnary();
            expect(a, XValue::Numeric, "a number");
            expect(b, XValue::Numeric, "a number");
            return binary(ExprNode::Pow, a, b, XValue::Numeric, 8);
        }
        return a;
    }

    // A leaf needs no finish call: its depth stays 1.
    std::shared_ptr<ExprNode> constant(XValue v, int width)
    {
        auto n = std::make_shared<ExprNode>();
        n->op = ExprNode::Const;
        n->type = v.type;
        n->width = width;
        n->constant = std::move(v);
        return n;
    }

    std::shared_ptr<ExprNode> parsePrimary()
    {
        switch (m_tok) {
        case Tok::Number: {
            bool ok = false;
            const double v = m_tokText.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad number '%1'").arg(m_tokText));
            next();
            return constant(makeNum(v), 8);
        }
        case Tok::String: {
            // The string is stored as code-page bytes, and its width is the byte count, so "" has
            // width 0.
            const QByteArray bytes = m_page.Encode(m_tokText);
            next();
            return constant(makeChar(bytes), int(bytes.size()));
        }
        case Tok::Date: {
            double jd = 0;
            if (!julianOfText(m_tokText, jd))
                fail(QStringLiteral("bad date '{%1}'").arg(m_tokText.trimmed()));
            next();
            return constant(makeNum(jd, XValue::Date), 8);
        }
        case Tok::DotWord: {
            const QString w = m_tokText;
            // .T. and .Y. are true, .F. and .N. false; any other dot word here, such as a
            // misplaced .AND., is an error.
            if (w == QLatin1String("T") || w == QLatin1String("Y") || w == QLatin1String("F") || w == QLatin1String("N")) {
                next();
                return constant(makeLog(w == QLatin1String("T") || w == QLatin1String("Y")), 1);
            }
            fail(QStringLiteral("unexpected '.%1.'").arg(w));
        }
        case Tok::LParen: {
            next();
            auto n = parseOr();
            if (m_tok != Tok::RParen)
                fail(QStringLiteral("')' expected"));
            next();
            return n;
        }
        case Tok::Ident: {
            QString name = m_tokText;
            m_startPos = m_tokPos;
            next();
            // The alias before '->' is discarded; the field is always looked up in this table.
            if (m_tok == Tok::Arrow) { // alias->field: the alias is this table
                next();
                if (m_tok != Tok::Ident)
                    fail(QStringLiteral("field name expected"));
                name = m_tokText;
                m_startPos = m_tokPos;
                next();
                return fieldNode(name);
            }
            // An identifier directly followed by '(' is a function call, anything else a field.
            if (m_tok == Tok::LParen)
                return call(name);
            return fieldNode(name);
        }
        case Tok::End: fail(QStringLiteral("unexpected end"));
        default: fail(QStringLiteral("unexpected '%1'").arg(m_tokText));
        }
    }

    // Finds the first field whose name matches case-insensitively, skipping system fields and type
    // '0'. It sets the node type and width from the field type; memo fields are allowed only with
    // allowMemo and get width 10, and 'B' fields only when 8 bytes long.
    std::shared_ptr<ExprNode> fieldNode(const QString &name)
    {
        const qsizetype at = m_startPos;
        int i = -1;
        for (size_t k = 0; k < m_fields.size() && i < 0; ++k)
            if (!m_fields[k].IsSystem() && m_fields[k].Type != '0' && m_fields[k].Name.compare(name, Qt::CaseInsensitive) == 0)
                i = int(k);
        if (i < 0)
            failAt(QStringLiteral("unknown field '%1'").arg(name), at);
        const DbfField &f = m_fields[size_t(i)];
        auto n = std::make_shared<ExprNode>();
        n->op = ExprNode::Field;
        n->field = i;
        switch (f.Type) {
        case 'C': n->type = XValue::Character; n->width = f.Length; break;
        case 'N': case 'F': case 'I': case 'Y': case 'B': n->type = XValue::Numeric; n->width = 8; break;
        case 'D': n->type = XValue::Date; n->width = 8; break;
        case 'T': n->type = XValue::DateTime; n->width = 8; break;
        case 'L': n->type = XValue::Logical; n->width = 1; break;
        default:
            if (!(m_allowMemo && f.IsMemo()))
                failAt(QStringLiteral("field '%1' cannot be used in an expression").arg(name), at);
            n->type = XValue::Character;
            n->width = 10;
            return n;
        }
        if (f.Type == 'B' && f.Length != 8)
            failAt(QStringLiteral("field '%1' cannot be used in an expression").arg(name), at);
        return n;
    }

    // Only a literal number node counts: -5 is a Neg node and 2+3 an Add node, so neither is
    // accepted where a constant length is required.
    static bool constInt(const std::shared_ptr<ExprNode> &n, int &v)
    {
        if (n->op != ExprNode::Const || n->type != XValue::Numeric)
            return false;
        // Clamping keeps huge literals from overflowing int; callers clamp again to their own
        // ranges.
        v = clampInt(n->constant.num, INT_MIN, INT_MAX);
        return true;
    }

    // A name matches a table entry exactly or as an abbreviation of at least four letters, the
    // first entry in table order winning: "SUBS" gives SUBSTR and "ALLT" gives ALLTRIM, while
    // "TRI" fails as it is too short.
    std::shared_ptr<ExprNode> call(const QString &name)
    {
        const qsizetype at = m_startPos;
        const QString upper = name.toUpper();
        const FnInfo *info = nullptr;
        for (const FnInfo &f : kFunctions) {
            const QLatin1String full(f.name);
            if (f.fn != Fn::ModOperator && (upper == full || (upper.size() >= 4 && full.startsWith(upper)))) {
                info = &f;
                break;
            }
        }
        if (!info)
            failAt(QStringLiteral("unknown function %1()").arg(upper), at);
        checkDialect(*info, at);
        // The current token is the '(' seen by parsePrimary.
        next(); // '('
        auto n = std::make_shared<ExprNode>();
        n->op = ExprNode::Call;
        n->fn = info->fn;
        // A ')' right after '(' means no arguments; otherwise arguments are full expressions
        // separated by commas.
        if (m_tok != Tok::RParen) {
            for (;;) {
                n->args.push_back(parseOr());
                if (m_tok == Tok::Comma) {
                    next();
                    continue;
                }
                break;
            }
        }
        if (m_tok != Tok::RParen)
            fail(QStringLiteral("')' expected"));
        next();
        const int argc = int(n->args.size());
        if (argc < info->minArgs || argc > info->maxArgs)
            failAt(QStringLiteral("wrong number of arguments to %1").arg(QLatin1String(info->name)), at);
        // Set only after the arguments are parsed, because a call nested inside an argument sets
        // it too; errors from typeCall then point at this call's name.
        m_callPos = at;
        typeCall(*n);
        return finish(std::move(n));
    }

    // Fails at the call's position when argument i (0-based) is not of type t, naming it 1-based.
    void arg(const ExprNode &n, int i, XValue::Type t)
    {
        if (n.args[size_t(i)]->type != t) {
            static const char *names[] = {"character", "numeric", "date", "logical", "datetime"};
            failAt(QStringLiteral("argument %1 must be %2").arg(i + 1).arg(QLatin1String(names[t])), m_callPos);
        }
    }
    void dateArg(const ExprNode &n, int i)
    {
        const auto t = n.args[size_t(i)]->type;
        if (t != XValue::Date && t != XValue::DateTime)
            failAt(QStringLiteral("argument %1 must be a date").arg(i + 1), m_callPos);
    }

    // Checks argument types and sets the node's result type and width. Widths are compile-time
    // sizes, narrowed only by literal lengths and counts; non-literal values keep the widest case,
    // or are refused where no width could be known.
    void typeCall(ExprNode &n)
    {
        auto &a = n.args;
        int k = 0;
        switch (n.fn) {
        case Fn::Upper: case Fn::Lower: case Fn::Trim: case Fn::Ltrim: case Fn::Alltrim:
            arg(n, 0, XValue::Character);
            n.type = XValue::Character;
            n.width = a[0]->width;
            break;
        case Fn::Str: case Fn::StrZero:
            arg(n, 0, XValue::Numeric);
            for (size_t i = 1; i < a.size(); ++i)
                arg(n, int(i), XValue::Numeric);
            n.type = XValue::Character;
            n.width = 10;
            // A literal length sets the width, clamped to 1..255; a computed length is refused.
            if (a.size() > 1) {
                if (!constInt(a[1], k))
                    failAt(QStringLiteral("the length of STR must be a constant"), m_callPos);
                n.width = std::clamp(k, 1, 255);
            }
            break;
        case Fn::Dtos: dateArg(n, 0); n.type = XValue::Character; n.width = 8; break;
        case Fn::Dtoc: dateArg(n, 0); n.type = XValue::Character; n.width = 8; break;
        case Fn::Ttos: dateArg(n, 0); n.type = XValue::Character; n.width = 14; break;
        case Fn::Ttod: dateArg(n, 0); n.type = XValue::Date; n.width = 8; break;
        case Fn::Ctod: arg(n, 0, XValue::Character); n.type = XValue::Date; n.width = 8; break;
        case Fn::ModOperator: break;
        case Fn::Substr:
            arg(n, 0, XValue::Character);
            arg(n, 1, XValue::Numeric);
            n.type = XValue::Character;
            n.width = a[0]->width;
            if (a.size() > 2) {
                arg(n, 2, XValue::Numeric);
                // With a literal length the width is that length, at most the source width;
                // without a length but with a literal start k, it is what remains: SUBSTR of a
                // C(10) field from 4 gives 7.
                if (constInt(a[2], k))
                    n.width = std::clamp(k, 0, a[0]->width);
            } else if (constInt(a[1], k)) {
                n.width = std::max(0, a[0]->width - std::max(k, 1) + 1);
            }
            break;
        case Fn::Left: case Fn::Right:
            arg(n, 0, XValue::Character);
            arg(n, 1, XValue::Numeric);
            n.type = XValue::Character;
            // LEFT(f,3) of a C(10) field has width 3; a computed count keeps the full width 10.
            n.width = constInt(a[1], k) ? std::clamp(k, 0, a[0]->width) : a[0]->width;
            break;
        case Fn::Padl: case Fn::Padr: case Fn::Padc:
            arg(n, 0, XValue::Character);
            arg(n, 1, XValue::Numeric);
            if (a.size() > 2)
                arg(n, 2, XValue::Character);
            if (!constInt(a[1], k))
                failAt(QStringLiteral("the length of PAD must be a constant"), m_callPos);
            n.type = XValue::Character;
            n.width = std::clamp(k, 0, kMaxWidth);
            break;
        case Fn::Space:
            arg(n, 0, XValue::Numeric);
            if (!constInt(a[0], k))
                failAt(QStringLiteral("the length of SPACE must be a constant"), m_callPos);
            n.type = XValue::Character;
            n.width = std::clamp(k, 0, kMaxWidth);
            break;
        case Fn::Replicate:
            arg(n, 0, XValue::Character);
            arg(n, 1, XValue::Numeric);
            if (!constInt(a[1], k))
                failAt(QStringLiteral("the count of REPLICATE must be a constant"), m_callPos);
            n.type = XValue::Character;
            // Computed in 64 bits so a large count cannot overflow int: REPLICATE("AB",5) gives
            // 10, then clamped to kMaxWidth.
            n.width = std::clamp(int64_t(k) * a[0]->width, int64_t(0), int64_t(kMaxWidth));
            break;
        case Fn::Chr: arg(n, 0, XValue::Numeric); n.type = XValue::Character; n.width = 1; break;
        case Fn::Asc: case Fn::Val: case Fn::Len:
            arg(n, 0, XValue::Character);
            n.type = XValue::Numeric;
            n.width = 8;
            break;
        case Fn::Int: case Fn::Abs: arg(n, 0, XValue::Numeric); n.type = XValue::Numeric; n.width = 8; break;
        case Fn::Round:
            arg(n, 0, XValue::Numeric);
            arg(n, 1, XValue::Numeric);
            n.type = XValue::Numeric;
            n.width = 8;
            break;
        case Fn::Max: case Fn::Min:
            // MAX and MIN need exactly the same type; unlike comparisons, Date and DateTime do not
            // mix here.
            if (a[0]->type != a[1]->type)
                failAt(QStringLiteral("arguments of different types"), m_callPos);
            n.type = a[0]->type;
            n.width = std::max(a[0]->width, a[1]->width);
            break;
        case Fn::Year: case Fn::Month: case Fn::Day: dateArg(n, 0); n.type = XValue::Numeric; n.width = 8; break;
        case Fn::Iif:
            arg(n, 0, XValue::Logical);
            // Both branches must share a type; the width is the larger branch's, and evalCall pads
            // the smaller one to it.
            if (a[1]->type != a[2]->type)
                failAt(QStringLiteral("IIF branches of different types"), m_callPos);
            n.type = a[1]->type;
            n.width = std::max(a[1]->width, a[2]->width);
            break;
        // EMPTY accepts an argument of any type.
        case Fn::Empty: n.type = XValue::Logical; n.width = 1; break;
        case Fn::Between:
            if (a[0]->type != a[1]->type || a[0]->type != a[2]->type)
                failAt(QStringLiteral("arguments of different types"), m_callPos);
            n.type = XValue::Logical;
            n.width = 1;
            break;
        case Fn::Deleted: n.type = XValue::Logical; n.width = 1; break;
        case Fn::Recno: n.type = XValue::Numeric; n.width = 8; break;
        case Fn::Like:
            arg(n, 0, XValue::Character);
            arg(n, 1, XValue::Character);
            n.type = XValue::Logical;
            n.width = 1;
            break;
        }
    }

    QString m_text;
    // References to the caller's field list and code page; the parser must not outlive them.
    const std::vector<DbfField> &m_fields;
    const rtl::CodePage &m_page;
    ExprDialect m_dialect;
    QString m_what;
    bool m_exact = false;
    bool m_allowMemo = false;
    // Read position in m_text, always at or after the current token's end.
    qsizetype m_pos = 0;
    qsizetype m_startPos = 0; // where the identifier being parsed began
    qsizetype m_callPos = 0;  // where the function being typed began
    qsizetype m_tokPos = 0;
    Tok m_tok = Tok::End;
    QString m_tokText;
    // Number of active Nest frames, compared with kMaxNesting.
    int m_nesting = 0;
};

} // namespace

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression &&) noexcept = default;
Expression &Expression::operator=(Expression &&) noexcept = default;

// Parses in ExprDialect::FoxPro and keeps a pointer to the table, used at every Evaluate, so the
// table must outlive the expression. Blank text is refused before parsing, and any parse error
// propagates as EDatabaseError.
Expression Expression::Compile(const QString &text, const DbfFile &table, bool exactStrings, bool allowMemo)
{
    Expression e;
    e.m_text = text;
    e.m_table = &table;
    if (text.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Invalid expression: it is empty"));
    e.m_root = Parser(text, table.Fields(), table.CodePage(), ExprDialect::FoxPro, QStringLiteral("expression"),
                      exactStrings, allowMemo)
                   .parse();
    return e;
}

// Parses only to check the text and report its result type, width and whether it is a single bare
// field; no tree is kept, exact strings are off and memo fields are refused.
Expression::Shape Expression::Analyze(const QString &text, const std::vector<DbfField> &fields,
                                      const rtl::CodePage &page, ExprDialect dialect, const QString &what)
{
    if (text.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Invalid %1: it is empty").arg(what));
    const auto root = Parser(text, fields, page, dialect, what, false, false).parse();
    return Shape{root->type, root->width, root->op == ExprNode::Field};
}

// Adds each field index once, in order of first appearance, walking operands left to right.
static void collectFields(const ExprNode &n, std::vector<int> &out)
{
    if (n.op == ExprNode::Field && std::find(out.begin(), out.end(), n.field) == out.end())
        out.push_back(n.field);
    for (const auto &a : n.args)
        collectFields(*a, out);
}

std::vector<int> Expression::Fields() const
{
    std::vector<int> out;
    if (m_root)
        collectFields(*m_root, out);
    return out;
}

// Without a compiled tree the type reads as Logical and the width as 0.
XValue::Type Expression::Type() const { return m_root ? m_root->type : XValue::Logical; }
int Expression::Width() const { return m_root ? m_root->width : 0; }

XValue Expression::Evaluate(const uint8_t *record, uint32_t recno) const
{
    if (!m_root)
        throw EDatabaseError(QStringLiteral("Expression is not compiled"));
    // The memo reader is passed by address, so whatever it holds at the time of this call is what
    // memo fields use.
    return eval(*m_root, Context{m_table, record, recno, &m_memoReader});
}

bool Expression::IsTrue(const uint8_t *record, uint32_t recno) const
{
    const XValue v = Evaluate(record, recno);
    // A non-logical result counts as false.
    return v.type == XValue::Logical && v.log;
}

QByteArray Expression::Key(const uint8_t *record, uint32_t recno, int keyLength) const
{
    return KeyOf(Evaluate(record, recno), keyLength);
}

// Encodes a number as 8 big-endian bytes whose unsigned order matches numeric order: a
// non-negative value gets its sign bit set, a negative one has every bit inverted. 1.0 (0x3FF0...)
// becomes 0xBFF0..., 0 becomes 0x80..., and -1.0 becomes 0x400F...FF, so -1 < 0 < 1 bytewise.
QByteArray Expression::NumericKey(double v)
{
    // -0.0 compares equal to 0, so this store replaces it with +0.0 and both zeros give one key.
    if (v == 0)
        v = 0; // -0.0 sorts as 0
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    if (bits >> 63)
        bits = ~bits;
    else
        bits |= uint64_t(1) << 63;
    QByteArray k(8, '\0');
    for (int i = 0; i < 8; ++i)
        k[i] = char(bits >> (56 - 8 * i));
    return k;
}

// Reverses NumericKey: a set top bit marks an originally non-negative value, whose sign bit is
// cleared; otherwise every bit is inverted back.
double Expression::NumericFromKey(const uint8_t *key)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | key[i];
    if (bits >> 63)
        bits &= ~(uint64_t(1) << 63);
    else
        bits = ~bits;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// Character values are cut or blank-padded to keyLength. Logicals become 'T' or 'F', and numbers,
// dates and datetimes become the 8-byte NumericKey. Non-character keys are then NUL-padded or cut
// to keyLength, so a length below 8 shortens a numeric key.
QByteArray Expression::KeyOf(const XValue &v, int keyLength)
{
    QByteArray k;
    switch (v.type) {
    case XValue::Character:
        k = v.str.left(keyLength);
        if (k.size() < keyLength)
            k.append(QByteArray(keyLength - k.size(), ' '));
        return k;
    case XValue::Logical:
        k = QByteArray(1, v.log ? 'T' : 'F');
        break;
    default:
        k = NumericKey(v.num);
        break;
    }
    if (k.size() < keyLength)
        k.append(QByteArray(keyLength - k.size(), '\0'));
    return k.left(keyLength);
}

} // namespace db::xbase
