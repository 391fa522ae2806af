#pragma once
// Checks of Brazilian registry numbers (CPF, CNPJ, PIS, CEI) over a view of
// the text, without allocation. The routine library's validators and the
// command-line tool build on these.
#include "qvglobal.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

enum class DocError : std::uint8_t {
    None,        ///< the number is right
    Length,      ///< not the number of characters the kind has
    Character,   ///< a character that may not stand at its position
    CheckDigits, ///< well formed, wrong check digits
    Rule,        ///< a rule of the kind other than the check digits (CEI)
};

/// Result of a check: the error, and the right check digits where they could
/// be computed (Character and Length leave them '\0').
struct DocCheck {
    DocError error = DocError::None;
    char check[2] = {0, 0};
    constexpr bool ok() const noexcept { return error == DocError::None; }
    constexpr explicit operator bool() const noexcept { return ok(); }
};

/// Bare numbers: digits only, nothing around them.
/// CPF: 11 digits, the last two the check digits (weights 10..2, 11..2).
DocCheck CheckCPF(std::string_view digits) noexcept;
DocCheck CheckCPF(QStringView digits) noexcept;
/// CNPJ: 14 digits (weights 5,4,3,2,9..2 and 6,5,4,3,2,9..2).
DocCheck CheckCNPJ(std::string_view digits) noexcept;
DocCheck CheckCNPJ(QStringView digits) noexcept;
/// CNPJ in either form: positions 1 to 12 may also be capitals A-Z (each
/// character counts as its code minus 48); the check digits stay digits.
DocCheck CheckCNPJAlnum(std::string_view text) noexcept;
DocCheck CheckCNPJAlnum(QStringView text) noexcept;
/// PIS: 11 digits, the 11th the check digit.
DocCheck CheckPIS(std::string_view digits) noexcept;
DocCheck CheckPIS(QStringView digits) noexcept;
/// CEI: 12 digits; the 11th may not be 1 to 5, the first two not both 0.
DocCheck CheckCEI(std::string_view digits) noexcept;
DocCheck CheckCEI(QStringView digits) noexcept;

/// The punctuated form of each kind: a '9' stands for a character of the
/// number, anything else is written as it stands.
inline constexpr char kCpfPattern[] = "999.999.999-99";
inline constexpr char kCnpjPattern[] = "99.999.999/9999-99";
inline constexpr char kPisPattern[] = "999.99999.99-9";
inline constexpr char kCeiPattern[] = "99.999.99999/99";

/// Characters people type between the parts of a number: . - / and blank.
constexpr bool IsDocSeparator(char16_t c) noexcept { return c == u'.' || c == u'-' || c == u'/' || c == u' '; }

/// `bare` in the form of `pattern`: every mark of the pattern, and the
/// characters of `bare` in its slots while they last (any more are left out).
/// Writes to `out` (room for the pattern's length) and gives the count.
template <typename C, typename O> int Punctuate(const C *bare, std::size_t n, const char *pattern, O *out) noexcept;
QString Punctuate(QStringView bare, const char *pattern);
/// Keeps of `text` the characters that stand in the slots of `Pattern` (one
/// of the patterns above), by position: the marks' places are skipped
/// whatever they hold. In place.
template <const char *Pattern> void KeepSlots(QString &text);
/// The pattern with blanks in its slots and none at its end: what an empty
/// masked edit of the kind holds ("   .   .   -").
QString BlankPattern(const char *pattern);
/// The edit mask of a masked edit that types `pattern`: the slots as `9`
/// (a digit), the first `letterSlots` as `A` (a letter or a digit), the
/// marks escaped (`999\.999\.999\-99`).
QString PatternEditMask(const char *pattern, int letterSlots = 0);

enum class DocKind : std::uint8_t { None, CPF, CNPJ };

/// One document number in text as people write it: blanks (code 32 or below)
/// around it, and either the bare characters (11 for a CPF, 14 for a CNPJ) or
/// the full punctuation (999.999.999-99, 99.999.999/9999-99). Copies the bare
/// characters to `out` (room for 14) and gives their kind and count; anything
/// else gives DocKind::None. With `alnum`, a CNPJ's first 12 characters may be
/// capitals. Only the shape is checked, not the check digits.
struct DocText {
    DocKind kind = DocKind::None;
    int size = 0;
};
DocText ParseDocText(std::string_view text, char out[14], bool alnum = false) noexcept;
DocText ParseDocText(QStringView text, char out[14], bool alnum = false) noexcept;

// Inline, so that callers in tight loops pay no call.
namespace detail {


inline constexpr int kCpfW1[9] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
inline constexpr int kCpfW2[10] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
inline constexpr int kCnpjW1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
inline constexpr int kCnpjW2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
inline constexpr int kPisW[10] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
inline constexpr int kCeiW[11] = {7, 4, 1, 8, 5, 2, 1, 6, 3, 7, 4};

inline constexpr int mod11(int sum) noexcept
{
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

template <typename C> constexpr int digit(C c) noexcept
{
    const unsigned v = unsigned(c) - unsigned('0');
    return v <= 9 ? int(v) : -1;
}

// Value of a CNPJ base character: digits and capitals, code minus 48.
template <typename C> constexpr int alnumValue(C c) noexcept
{
    const unsigned u = unsigned(c);
    if (u - unsigned('0') <= 9)
        return int(u - unsigned('0'));
    if (u - unsigned('A') <= 25)
        return int(u) - 48;
    return -1;
}

template <typename C> inline DocCheck cpf(const C *s, std::size_t n) noexcept
{
    DocCheck r;
    if (n != 11)
        return r.error = DocError::Length, r;
    // One pass: both weighted sums and the digit test.
    int s1 = 0, s2 = 0;
    unsigned bad = 0;
    for (int i = 0; i < 9; ++i) {
        const unsigned v = unsigned(s[i]) - unsigned('0');
        bad |= unsigned(v > 9);
        s1 += int(v) * kCpfW1[i];
        s2 += int(v) * kCpfW2[i];
    }
    const unsigned v9 = unsigned(s[9]) - unsigned('0'), v10 = unsigned(s[10]) - unsigned('0');
    if (bad | unsigned(v9 > 9) | unsigned(v10 > 9))
        return r.error = DocError::Character, r;
    const int c1 = mod11(s1);
    const int c2 = mod11(s2 + c1 * kCpfW2[9]);
    r.check[0] = char('0' + c1);
    r.check[1] = char('0' + c2);
    if (int(v9) != c1 || int(v10) != c2)
        r.error = DocError::CheckDigits;
    return r;
}

template <typename C> inline DocCheck cnpj(const C *s, std::size_t n, bool alnum) noexcept
{
    DocCheck r;
    if (n != 14)
        return r.error = DocError::Length, r;
    // One pass, as for the CPF: no array of values to store and load back.
    int s1 = 0, s2 = 0;
    bool bad = false;
    for (int i = 0; i < 12; ++i) {
        const int v = alnum ? alnumValue(s[i]) : digit(s[i]);
        bad |= v < 0;
        s1 += v * kCnpjW1[i];
        s2 += v * kCnpjW2[i];
    }
    const int v12 = digit(s[12]), v13 = digit(s[13]);
    if (bad || v12 < 0 || v13 < 0)
        return r.error = DocError::Character, r;
    const int c1 = mod11(s1);
    const int c2 = mod11(s2 + c1 * kCnpjW2[12]);
    r.check[0] = char('0' + c1);
    r.check[1] = char('0' + c2);
    if (v12 != c1 || v13 != c2)
        r.error = DocError::CheckDigits;
    return r;
}

template <typename C> inline DocCheck pis(const C *s, std::size_t n) noexcept
{
    DocCheck r;
    if (n != 11)
        return r.error = DocError::Length, r;
    int d[11];
    for (int i = 0; i < 11; ++i)
        if ((d[i] = digit(s[i])) < 0)
            return r.error = DocError::Character, r;
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += d[i] * kPisW[i];
    int c = 11 - sum % 11;
    if (c > 9)
        c = 0;
    r.check[0] = char('0' + c);
    if (d[10] != c)
        r.error = DocError::CheckDigits;
    return r;
}

template <typename C> inline DocCheck cei(const C *s, std::size_t n) noexcept
{
    DocCheck r;
    if (n != 12)
        return r.error = DocError::Length, r;
    int d[12];
    for (int i = 0; i < 12; ++i)
        if ((d[i] = digit(s[i])) < 0)
            return r.error = DocError::Character, r;
    int sum = 0;
    for (int i = 0; i < 11; ++i)
        sum += d[i] * kCeiW[i];
    const int t = sum % 10 + (sum % 100) / 10;
    int c = 10 - t % 10;
    if (c == 10)
        c = 0;
    r.check[0] = char('0' + c);
    if ((d[10] >= 1 && d[10] <= 5) || d[0] + d[1] == 0)
        r.error = DocError::Rule;
    else if (d[11] != c)
        r.error = DocError::CheckDigits;
    return r;
}

template <typename C> inline DocText parse(const C *s, std::size_t n, char out[14], bool alnum) noexcept
{
    DocText r;
    std::size_t b = 0, e = n;
    while (b < e && unsigned(s[b]) <= 32)
        ++b;
    while (e > b && unsigned(s[e - 1]) <= 32)
        --e;
    const std::size_t len = e - b;
    const C *p = s + b;
    auto accept = [alnum](C c, int i, DocKind kind) {
        if (kind == DocKind::CNPJ && alnum && i < 12)
            return alnumValue(c) >= 0;
        return digit(c) >= 0;
    };
    auto take = [&](const char *mask, std::size_t mlen, DocKind kind, int count) -> bool {
        if (len != mlen)
            return false;
        int k = 0;
        for (std::size_t i = 0; i < len; ++i) {
            if (mask && mask[i] != '9') {
                if (unsigned(p[i]) != unsigned(static_cast<unsigned char>(mask[i])))
                    return false;
                continue;
            }
            if (!accept(p[i], k, kind))
                return false;
            out[k++] = char(p[i]);
        }
        return k == count;
    };
    if (take(nullptr, 11, DocKind::CPF, 11) || take(kCpfPattern, sizeof kCpfPattern - 1, DocKind::CPF, 11))
        r = {DocKind::CPF, 11};
    else if (take(nullptr, 14, DocKind::CNPJ, 14) || take(kCnpjPattern, sizeof kCnpjPattern - 1, DocKind::CNPJ, 14))
        r = {DocKind::CNPJ, 14};
    return r;
}

// Where the slots of a pattern are, worked out when compiling.
template <const char *P> struct PatternSlots {
    static constexpr std::size_t length = std::char_traits<char>::length(P);
    static constexpr std::size_t count = [] {
        std::size_t n = 0;
        for (std::size_t i = 0; i < length; ++i)
            n += P[i] == '9';
        return n;
    }();
    static constexpr std::array<std::uint8_t, count> at = [] {
        std::array<std::uint8_t, count> a{};
        std::size_t k = 0;
        for (std::size_t i = 0; i < length; ++i)
            if (P[i] == '9')
                a[k++] = std::uint8_t(i);
        return a;
    }();
};

inline const char16_t *u16(QStringView v) noexcept { return reinterpret_cast<const char16_t *>(v.utf16()); }

} // namespace detail

inline DocCheck CheckCPF(std::string_view v) noexcept { return detail::cpf(v.data(), v.size()); }
inline DocCheck CheckCPF(QStringView v) noexcept { return detail::cpf(detail::u16(v), std::size_t(v.size())); }
inline DocCheck CheckCNPJ(std::string_view v) noexcept { return detail::cnpj(v.data(), v.size(), false); }
inline DocCheck CheckCNPJ(QStringView v) noexcept { return detail::cnpj(detail::u16(v), std::size_t(v.size()), false); }
inline DocCheck CheckCNPJAlnum(std::string_view v) noexcept { return detail::cnpj(v.data(), v.size(), true); }
inline DocCheck CheckCNPJAlnum(QStringView v) noexcept { return detail::cnpj(detail::u16(v), std::size_t(v.size()), true); }
inline DocCheck CheckPIS(std::string_view v) noexcept { return detail::pis(v.data(), v.size()); }
inline DocCheck CheckPIS(QStringView v) noexcept { return detail::pis(detail::u16(v), std::size_t(v.size())); }
inline DocCheck CheckCEI(std::string_view v) noexcept { return detail::cei(v.data(), v.size()); }
inline DocCheck CheckCEI(QStringView v) noexcept { return detail::cei(detail::u16(v), std::size_t(v.size())); }

template <typename C, typename O> inline int Punctuate(const C *bare, std::size_t n, const char *pattern, O *out) noexcept
{
    int k = 0;
    std::size_t from = 0;
    for (const char *p = pattern; *p; ++p) {
        if (*p != '9')
            out[k++] = O(*p);
        else if (from < n)
            out[k++] = O(bare[from++]);
    }
    return k;
}

inline QString Punctuate(QStringView bare, const char *pattern)
{
    QString r(qsizetype(std::char_traits<char>::length(pattern)), Qt::Uninitialized);
    r.truncate(Punctuate(detail::u16(bare), std::size_t(bare.size()), pattern, reinterpret_cast<char16_t *>(r.data())));
    return r;
}

template <const char *Pattern> inline void KeepSlots(QString &text)
{
    using Slots = detail::PatternSlots<Pattern>;
    // Slots never lie after their place in the text: the copy runs forward.
    const qsizetype len = text.size();
    char16_t *d = reinterpret_cast<char16_t *>(text.data());
    if (len >= qsizetype(Slots::length)) {
        for (std::size_t k = 0; k < Slots::count; ++k)
            d[k] = d[Slots::at[k]];
        text.truncate(qsizetype(Slots::count));
        return;
    }
    qsizetype n = 0;
    for (qsizetype i = 0; i < len; ++i)
        if (Pattern[i] == '9')
            d[n++] = d[i];
    text.truncate(n);
}

inline QString BlankPattern(const char *pattern)
{
    QString r = QString::fromLatin1(pattern);
    for (QChar &c : r)
        if (c == u'9')
            c = u' ';
    while (r.endsWith(u' '))
        r.chop(1);
    return r;
}

inline QString PatternEditMask(const char *pattern, int letterSlots)
{
    QString r;
    for (const char *p = pattern; *p; ++p) {
        if (*p == '9') {
            r += letterSlots > 0 ? u'A' : u'9';
            --letterSlots;
        } else {
            r += u'\\';
            r += QLatin1Char(*p);
        }
    }
    return r;
}

inline DocText ParseDocText(std::string_view v, char out[14], bool alnum) noexcept
{
    return detail::parse(v.data(), v.size(), out, alnum);
}
inline DocText ParseDocText(QStringView v, char out[14], bool alnum) noexcept
{
    return detail::parse(detail::u16(v), std::size_t(v.size()), out, alnum);
}

} // namespace rtl
