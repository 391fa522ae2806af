#pragma once
// Checks of Brazilian registry numbers (CPF, CNPJ, PIS, CEI) over a view of
// the text, without allocation. The routine library's validators and the
// command-line tool build on these.
#include "qvglobal.h"

#include <QStringView>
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
QVUTEIS_EXPORT DocCheck CheckCPF(std::string_view digits) noexcept;
QVUTEIS_EXPORT DocCheck CheckCPF(QStringView digits) noexcept;
/// CNPJ: 14 digits (weights 5,4,3,2,9..2 and 6,5,4,3,2,9..2).
QVUTEIS_EXPORT DocCheck CheckCNPJ(std::string_view digits) noexcept;
QVUTEIS_EXPORT DocCheck CheckCNPJ(QStringView digits) noexcept;
/// CNPJ in either form: positions 1 to 12 may also be capitals A-Z (each
/// character counts as its code minus 48); the check digits stay digits.
QVUTEIS_EXPORT DocCheck CheckCNPJAlnum(std::string_view text) noexcept;
QVUTEIS_EXPORT DocCheck CheckCNPJAlnum(QStringView text) noexcept;
/// PIS: 11 digits, the 11th the check digit.
QVUTEIS_EXPORT DocCheck CheckPIS(std::string_view digits) noexcept;
QVUTEIS_EXPORT DocCheck CheckPIS(QStringView digits) noexcept;
/// CEI: 12 digits; the 11th may not be 1 to 5, the first two not both 0.
QVUTEIS_EXPORT DocCheck CheckCEI(std::string_view digits) noexcept;
QVUTEIS_EXPORT DocCheck CheckCEI(QStringView digits) noexcept;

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
QVUTEIS_EXPORT DocText ParseDocText(std::string_view text, char out[14], bool alnum = false) noexcept;
QVUTEIS_EXPORT DocText ParseDocText(QStringView text, char out[14], bool alnum = false) noexcept;

} // namespace rtl
