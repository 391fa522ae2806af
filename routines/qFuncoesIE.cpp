// State registration numbers as data: one or more forms per state, each with
// its length, prefix, check digits and mask.
#include "qFuncoesIE.h"

#include <array>
#include <cstring>

namespace qFuncoes {

namespace {

// How a weighted sum becomes a check digit.
enum class DigitRule : unsigned char {
    Mod11,        // r = sum % 11: 0 for r < 2, else 11 - r
    Mod11Wrap,    // 11 - r, minus 10 when it reaches 10
    Mod11Units,   // units digit of sum % 11
    Mod10,        // r = sum % 10: 0 for r = 0, else 10 - r
    Mod10Crossed, // as Mod10, over the sum of the products' digits
    Mod9,         // sum % 9
    Goias,        // Mod11, but r = 1 gives 1 inside a range of numbers
    Amapa,        // Mod11 with an addend and a value for r = 0 by range
};

// One check digit: the digit at `pos` is computed from the digits at
// `from[i]` times `weight[i]`; an index of -1 stands for a literal 0.
struct CheckDigit {
    signed char pos;
    DigitRule rule;
    signed char count;
    signed char from[14];
    signed char weight[14];
};

// One form of a state's number.
struct IeForm {
    const char *uf;
    signed char length;     // digits, the rural-producer P not counted
    bool rural;             // São Paulo's P form
    const char *prefixes;   // allowed starts, separated by '|', '?' any digit; nullptr: any
    signed char keyIndex;   // a digit at this index must be in `keyDigits`
    const char *keyDigits;
    signed char digitCount;
    CheckDigit digits[2];
    const char *mask;       // '0' for a digit, other characters literal
};

#define SEQ(...) {__VA_ARGS__}
// Weights over the first n digits, in order.
#define FIRST8 SEQ(0, 1, 2, 3, 4, 5, 6, 7)
#define W_9_2 SEQ(9, 8, 7, 6, 5, 4, 3, 2)

const IeForm kForms[] = {
    {"AC", 13, false, "01", -1, nullptr, 2,
     {{11, DigitRule::Mod11, 11, SEQ(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), SEQ(4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2)},
      {12, DigitRule::Mod11, 12, SEQ(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11), SEQ(5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2)}},
     "00.000.000/000-00"},
    {"AL", 9, false, "24", 2, "03578", 1, {{8, DigitRule::Mod11, 8, FIRST8, W_9_2}}, "000000000"},
    {"AP", 9, false, "03", -1, nullptr, 1, {{8, DigitRule::Amapa, 8, FIRST8, W_9_2}}, "000000000"},
    {"AM", 9, false, nullptr, -1, nullptr, 1, {{8, DigitRule::Mod11, 8, FIRST8, W_9_2}}, "00.000.000-0"},
    // Bahia: the first (8 digits) or second (9 digits) digit chooses modulus 10
    // or 11; the last check digit is computed first and weighs in the other.
    {"BA", 8, false, nullptr, 0, "0123458", 2,
     {{7, DigitRule::Mod10, 6, SEQ(0, 1, 2, 3, 4, 5), SEQ(7, 6, 5, 4, 3, 2)},
      {6, DigitRule::Mod10, 7, SEQ(0, 1, 2, 3, 4, 5, 7), SEQ(8, 7, 6, 5, 4, 3, 2)}},
     "000000-00"},
    {"BA", 8, false, nullptr, 0, "679", 2,
     {{7, DigitRule::Mod11, 6, SEQ(0, 1, 2, 3, 4, 5), SEQ(7, 6, 5, 4, 3, 2)},
      {6, DigitRule::Mod11, 7, SEQ(0, 1, 2, 3, 4, 5, 7), SEQ(8, 7, 6, 5, 4, 3, 2)}},
     "000000-00"},
    {"BA", 9, false, nullptr, 1, "0123458", 2,
     {{8, DigitRule::Mod10, 7, SEQ(0, 1, 2, 3, 4, 5, 6), SEQ(8, 7, 6, 5, 4, 3, 2)},
      {7, DigitRule::Mod10, 8, SEQ(0, 1, 2, 3, 4, 5, 6, 8), SEQ(9, 8, 7, 6, 5, 4, 3, 2)}},
     "0000000-00"},
    {"BA", 9, false, nullptr, 1, "679", 2,
     {{8, DigitRule::Mod11, 7, SEQ(0, 1, 2, 3, 4, 5, 6), SEQ(8, 7, 6, 5, 4, 3, 2)},
      {7, DigitRule::Mod11, 8, SEQ(0, 1, 2, 3, 4, 5, 6, 8), SEQ(9, 8, 7, 6, 5, 4, 3, 2)}},
     "0000000-00"},
    {"CE", 9, false, nullptr, -1, nullptr, 1, {{8, DigitRule::Mod11, 8, FIRST8, W_9_2}}, "00000000-0"},
    {"DF", 13, false, "07", -1, nullptr, 2,
     {{11, DigitRule::Mod11, 11, SEQ(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), SEQ(4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2)},
      {12, DigitRule::Mod11, 12, SEQ(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11), SEQ(5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2)}},
     "00000000000-00"},
    {"ES", 9, false, nullptr, -1, nullptr, 1, {{8, DigitRule::Mod11, 8, FIRST8, W_9_2}}, "000.000.00-0"},
    {"GO", 9, false, "10|11|15", -1, nullptr, 1,
     {{8, DigitRule::Goias, 8, FIRST8, W_9_2}}, "00.000.000-0"},
    {"MA", 9, false, "12", -1, nullptr, 1, {{8, DigitRule::Mod11, 8, FIRST8, W_9_2}}, "000000000"},
    {"MT", 11, false, nullptr, -1, nullptr, 1,
     {{10, DigitRule::Mod11, 10, SEQ(0, 1, 2, 3, 4, 5, 6, 7, 8, 9), SEQ(3, 2, 9, 8, 7, 6, 5, 4, 3, 2)}},
     "0000000000-0"},
    {"MS", 9, false, "28", -1, nullptr, 1, {{8, DigitRule::Mod11, 8, FIRST8, W_9_2}}, "000000000"},
    // Minas Gerais: the first check digit is computed with a 0 after the
    // third digit, over the digits of the products.
    {"MG", 13, false, nullptr, -1, nullptr, 2,
     {{11, DigitRule::Mod10Crossed, 12, SEQ(0, 1, 2, -1, 3, 4, 5, 6, 7, 8, 9, 10),
       SEQ(1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2)},
      {12, DigitRule::Mod11, 12, SEQ(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11), SEQ(3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2)}},
     "000.000.000/0000"},
    {"PA", 9, false, "15", -1, nullptr, 1, {{8, DigitRule::Mod11, 8, FIRST8, W_9_2}}, "00-000000-0"},
    {"PB", 9, false, nullptr, -1, nullptr, 1, {{8, DigitRule::Mod11, 8, FIRST8, W_9_2}}, "00000000-0"},
    {"PR", 10, false, nullptr, -1, nullptr, 2,
     {{8, DigitRule::Mod11, 8, FIRST8, SEQ(3, 2, 7, 6, 5, 4, 3, 2)},
      {9, DigitRule::Mod11, 9, SEQ(0, 1, 2, 3, 4, 5, 6, 7, 8), SEQ(4, 3, 2, 7, 6, 5, 4, 3, 2)}},
     "00000000-00"},
    {"PE", 9, false, nullptr, -1, nullptr, 2,
     {{7, DigitRule::Mod11, 7, SEQ(0, 1, 2, 3, 4, 5, 6), SEQ(8, 7, 6, 5, 4, 3, 2)},
      {8, DigitRule::Mod11, 8, FIRST8, W_9_2}},
     "0000000-00"},
    // Pernambuco's former 14-digit form.
    {"PE", 14, false, nullptr, -1, nullptr, 1,
     {{13, DigitRule::Mod11Wrap, 13, SEQ(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12),
       SEQ(5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2)}},
     "00.0.000.0000000-0"},
    {"PI", 9, false, nullptr, -1, nullptr, 1, {{8, DigitRule::Mod11, 8, FIRST8, W_9_2}}, "000000000"},
    {"RJ", 8, false, nullptr, -1, nullptr, 1,
     {{7, DigitRule::Mod11, 7, SEQ(0, 1, 2, 3, 4, 5, 6), SEQ(2, 7, 6, 5, 4, 3, 2)}}, "00.000.00-0"},
    {"RN", 9, false, "20", -1, nullptr, 1, {{8, DigitRule::Mod11, 8, FIRST8, W_9_2}}, "00.000.000-0"},
    {"RN", 10, false, "20", -1, nullptr, 1,
     {{9, DigitRule::Mod11, 9, SEQ(0, 1, 2, 3, 4, 5, 6, 7, 8), SEQ(10, 9, 8, 7, 6, 5, 4, 3, 2)}}, "00.0.000.000-0"},
    {"RS", 10, false, nullptr, -1, nullptr, 1,
     {{9, DigitRule::Mod11, 9, SEQ(0, 1, 2, 3, 4, 5, 6, 7, 8), SEQ(2, 9, 8, 7, 6, 5, 4, 3, 2)}}, "000/0000000"},
    {"RO", 14, false, nullptr, -1, nullptr, 1,
     {{13, DigitRule::Mod11Wrap, 13, SEQ(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12),
       SEQ(6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2)}},
     "0000000000000-0"},
    {"RR", 9, false, "24", -1, nullptr, 1, {{8, DigitRule::Mod9, 8, FIRST8, SEQ(1, 2, 3, 4, 5, 6, 7, 8)}}, "00000000-0"},
    {"SC", 9, false, nullptr, -1, nullptr, 1, {{8, DigitRule::Mod11, 8, FIRST8, W_9_2}}, "000.000.000"},
    {"SP", 12, false, nullptr, -1, nullptr, 2,
     {{8, DigitRule::Mod11Units, 8, FIRST8, SEQ(1, 3, 4, 5, 6, 7, 8, 10)},
      {11, DigitRule::Mod11Units, 11, SEQ(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), SEQ(3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2)}},
     "000.000.000.000"},
    // São Paulo's rural producers: P, then 12 digits with one check digit.
    {"SP", 12, true, nullptr, -1, nullptr, 1,
     {{8, DigitRule::Mod11Units, 8, FIRST8, SEQ(1, 3, 4, 5, 6, 7, 8, 10)}}, "P-00000000.0/000"},
    {"SE", 9, false, nullptr, -1, nullptr, 1, {{8, DigitRule::Mod11, 8, FIRST8, W_9_2}}, "00000000-0"},
    {"TO", 9, false, nullptr, -1, nullptr, 1, {{8, DigitRule::Mod11, 8, FIRST8, W_9_2}}, "000000000"},
    // Tocantins' former 11-digit form: the third and fourth digits (01, 02,
    // 03 or 99) stay out of the sum.
    {"TO", 11, false, "??01|??02|??03|??99", -1, nullptr, 1,
     {{10, DigitRule::Mod11, 8, SEQ(0, 1, 4, 5, 6, 7, 8, 9), W_9_2}}, "00000000000"},
};

#undef SEQ
#undef FIRST8
#undef W_9_2

// Digits of a number being checked; the number as an integer for the rules
// that depend on ranges.
struct Digits {
    int d[14];
    int n = 0;
    long long value(int count) const
    {
        long long v = 0;
        for (int i = 0; i < count && i < n; ++i)
            v = v * 10 + d[i];
        return v;
    }
};

int computeDigit(const CheckDigit &c, const Digits &g)
{
    int sum = 0;
    for (int i = 0; i < c.count; ++i) {
        const int v = c.from[i] < 0 ? 0 : g.d[int(c.from[i])];
        const int p = v * c.weight[i];
        sum += c.rule == DigitRule::Mod10Crossed ? p / 10 + p % 10 : p;
    }
    switch (c.rule) {
    case DigitRule::Mod11: {
        const int r = sum % 11;
        return r < 2 ? 0 : 11 - r;
    }
    case DigitRule::Mod11Wrap: {
        const int dv = 11 - sum % 11;
        return dv >= 10 ? dv - 10 : dv;
    }
    case DigitRule::Mod11Units:
        return sum % 11 % 10;
    case DigitRule::Mod10:
    case DigitRule::Mod10Crossed: {
        const int r = sum % 10;
        return r == 0 ? 0 : 10 - r;
    }
    case DigitRule::Mod9:
        return sum % 9;
    case DigitRule::Goias: {
        const int r = sum % 11;
        if (r == 0)
            return 0;
        if (r == 1) {
            const long long base = g.value(8);
            return base >= 10103105 && base <= 10119997 ? 1 : 0;
        }
        return 11 - r;
    }
    case DigitRule::Amapa: {
        const long long base = g.value(8);
        int addend = 0, zeroValue = 0;
        if (base >= 3000001 && base <= 3017000) {
            addend = 5;
        } else if (base >= 3017001 && base <= 3019022) {
            addend = 9;
            zeroValue = 1;
        }
        const int dv = 11 - (sum + addend) % 11;
        return dv == 10 ? 0 : dv == 11 ? zeroValue : dv;
    }
    }
    return -1;
}

bool prefixOk(const IeForm &f, const Digits &g)
{
    if (f.keyIndex >= 0 && !std::strchr(f.keyDigits, '0' + g.d[int(f.keyIndex)]))
        return false;
    if (!f.prefixes)
        return true;
    for (const char *p = f.prefixes; *p;) {
        const char *end = std::strchr(p, '|');
        const int len = end ? int(end - p) : int(std::strlen(p));
        bool match = len <= g.n;
        for (int i = 0; match && i < len; ++i)
            match = p[i] == '?' || g.d[i] == p[i] - '0';
        if (match)
            return true;
        p += len + (end ? 1 : 0);
    }
    return false;
}

bool sameUf(const IeForm &f, const QString &uf)
{
    return uf.size() == 2 && QChar(f.uf[0]) == uf[0].toUpper() && QChar(f.uf[1]) == uf[1].toUpper();
}

// The digits of S when S is bare or carries exactly the form's punctuation,
// with blanks around it.
bool readNumber(const IeForm &f, const QString &S, Digits &g)
{
    const QString t = S.trimmed();
    const int maskLen = int(std::strlen(f.mask));
    g.n = 0;
    if (t.size() == maskLen) {
        for (int i = 0; i < maskLen; ++i) {
            const char m = f.mask[i];
            const QChar c = t[i];
            if (m == '0') {
                if (!c.isDigit() || c.unicode() > '9')
                    return false;
                g.d[g.n++] = c.unicode() - '0';
            } else if (m == 'P') {
                if (c.toUpper() != QLatin1Char('P'))
                    return false;
            } else if (c != QLatin1Char(m)) {
                return false;
            }
        }
        return g.n == f.length;
    }
    // Bare: the digits alone (after the P of a rural producer).
    int i = 0;
    if (f.rural) {
        if (t.isEmpty() || t[0].toUpper() != QLatin1Char('P'))
            return false;
        i = 1;
    }
    if (t.size() - i != f.length)
        return false;
    for (; i < t.size(); ++i) {
        if (!t[i].isDigit() || t[i].unicode() > '9')
            return false;
        g.d[g.n++] = t[i].unicode() - '0';
    }
    return true;
}

} // namespace

bool ValidaIE(const QString &S, const QString &UF)
{
    for (const IeForm &f : kForms) {
        if (!sameUf(f, UF))
            continue;
        Digits g;
        if (!readNumber(f, S, g) || !prefixOk(f, g))
            continue;
        bool ok = true;
        // Check digits in table order: a later one may weigh an earlier one.
        for (int k = 0; ok && k < f.digitCount; ++k)
            ok = computeDigit(f.digits[k], g) == g.d[int(f.digits[k].pos)];
        if (ok)
            return true;
    }
    return false;
}

QString FormataIE(const QString &S, const QString &UF)
{
    for (const IeForm &f : kForms) {
        if (!sameUf(f, UF))
            continue;
        Digits g;
        if (!readNumber(f, S, g) || !prefixOk(f, g))
            continue;
        QString r;
        int k = 0;
        for (const char *m = f.mask; *m; ++m)
            r += *m == '0' ? QChar(u'0' + g.d[k++]) : QChar(QLatin1Char(*m));
        return r;
    }
    return QString();
}

QStringList MascarasIE(const QString &UF)
{
    QStringList r;
    for (const IeForm &f : kForms) {
        if (!sameUf(f, UF))
            continue;
        const QString m = QString::fromLatin1(f.mask);
        if (!r.contains(m))
            r += m;
    }
    return r;
}

} // namespace qFuncoes
