#pragma once
// Checks of Brazilian registry numbers (CPF, CNPJ, PIS, CEI) over a view of
// the text, without allocation. The routine library's validators and the
// command-line tool build on these.
#include "qvglobal.h"

#include <QStringView>
#include <cstddef>
#include <cstdint>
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

// Punctuation of the masked forms: position (0-based) -> character.
inline constexpr char kCpfMask[] = "___.___.___-__";
inline constexpr char kCnpjMask[] = "__.___.___/____-__";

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
            if (mask && mask[i] != '_') {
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
    if (take(nullptr, 11, DocKind::CPF, 11) || take(kCpfMask, 14, DocKind::CPF, 11))
        r = {DocKind::CPF, 11};
    else if (take(nullptr, 14, DocKind::CNPJ, 14) || take(kCnpjMask, 18, DocKind::CNPJ, 14))
        r = {DocKind::CNPJ, 14};
    return r;
}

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

inline DocText ParseDocText(std::string_view v, char out[14], bool alnum) noexcept
{
    return detail::parse(v.data(), v.size(), out, alnum);
}
inline DocText ParseDocText(QStringView v, char out[14], bool alnum) noexcept
{
    return detail::parse(detail::u16(v), std::size_t(v.size()), out, alnum);
}

} // namespace rtl
