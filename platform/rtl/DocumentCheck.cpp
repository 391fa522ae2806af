// Registry-number checks without allocation.
#include "DocumentCheck.h"

namespace rtl {

namespace {

constexpr int kCpfW1[9] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kCpfW2[10] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kCnpjW1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kCnpjW2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kPisW[10] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kCeiW[11] = {7, 4, 1, 8, 5, 2, 1, 6, 3, 7, 4};

constexpr int mod11(int sum) noexcept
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

template <typename C> DocCheck cpf(const C *s, std::size_t n) noexcept
{
    DocCheck r;
    if (n != 11)
        return r.error = DocError::Length, r;
    int d[11];
    for (int i = 0; i < 11; ++i)
        if ((d[i] = digit(s[i])) < 0)
            return r.error = DocError::Character, r;
    int s1 = 0, s2 = 0;
    for (int i = 0; i < 9; ++i) {
        s1 += d[i] * kCpfW1[i];
        s2 += d[i] * kCpfW2[i];
    }
    const int c1 = mod11(s1);
    const int c2 = mod11(s2 + c1 * kCpfW2[9]);
    r.check[0] = char('0' + c1);
    r.check[1] = char('0' + c2);
    if (d[9] != c1 || d[10] != c2)
        r.error = DocError::CheckDigits;
    return r;
}

template <typename C> DocCheck cnpj(const C *s, std::size_t n, bool alnum) noexcept
{
    DocCheck r;
    if (n != 14)
        return r.error = DocError::Length, r;
    int d[14];
    for (int i = 0; i < 14; ++i) {
        d[i] = (alnum && i < 12) ? alnumValue(s[i]) : digit(s[i]);
        if (d[i] < 0)
            return r.error = DocError::Character, r;
    }
    int s1 = 0, s2 = 0;
    for (int i = 0; i < 12; ++i) {
        s1 += d[i] * kCnpjW1[i];
        s2 += d[i] * kCnpjW2[i];
    }
    const int c1 = mod11(s1);
    const int c2 = mod11(s2 + c1 * kCnpjW2[12]);
    r.check[0] = char('0' + c1);
    r.check[1] = char('0' + c2);
    if (d[12] != c1 || d[13] != c2)
        r.error = DocError::CheckDigits;
    return r;
}

template <typename C> DocCheck pis(const C *s, std::size_t n) noexcept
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

template <typename C> DocCheck cei(const C *s, std::size_t n) noexcept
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
constexpr char kCpfMask[] = "___.___.___-__";
constexpr char kCnpjMask[] = "__.___.___/____-__";

template <typename C> DocText parse(const C *s, std::size_t n, char out[14], bool alnum) noexcept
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

const char16_t *u16(QStringView v) noexcept { return reinterpret_cast<const char16_t *>(v.utf16()); }

} // namespace

DocCheck CheckCPF(std::string_view v) noexcept { return cpf(v.data(), v.size()); }
DocCheck CheckCPF(QStringView v) noexcept { return cpf(u16(v), std::size_t(v.size())); }
DocCheck CheckCNPJ(std::string_view v) noexcept { return cnpj(v.data(), v.size(), false); }
DocCheck CheckCNPJ(QStringView v) noexcept { return cnpj(u16(v), std::size_t(v.size()), false); }
DocCheck CheckCNPJAlnum(std::string_view v) noexcept { return cnpj(v.data(), v.size(), true); }
DocCheck CheckCNPJAlnum(QStringView v) noexcept { return cnpj(u16(v), std::size_t(v.size()), true); }
DocCheck CheckPIS(std::string_view v) noexcept { return pis(v.data(), v.size()); }
DocCheck CheckPIS(QStringView v) noexcept { return pis(u16(v), std::size_t(v.size())); }
DocCheck CheckCEI(std::string_view v) noexcept { return cei(v.data(), v.size()); }
DocCheck CheckCEI(QStringView v) noexcept { return cei(u16(v), std::size_t(v.size())); }

DocText ParseDocText(std::string_view v, char out[14], bool alnum) noexcept
{
    return parse(v.data(), v.size(), out, alnum);
}
DocText ParseDocText(QStringView v, char out[14], bool alnum) noexcept
{
    return parse(u16(v), std::size_t(v.size()), out, alnum);
}

} // namespace rtl
