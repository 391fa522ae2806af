#pragma once
// The shape of one registry number on a line: its bare digits, or the digits
// with the number's own punctuation, with blanks (codes <= 32) around and
// nothing else.
#include "DocumentCheck.h"

#include <string_view>

namespace qvutil {

/// A kind of number: its punctuated form, '9' standing for a digit.
struct NumberMask {
    const char *name;    ///< "CPF", "CNPJ" ...
    const char *pattern; ///< "999.999.999-99"
    /// Number of digits in the pattern.
    int digits() const;
};

inline constexpr NumberMask kCpfMask{"CPF", rtl::kCpfPattern};
inline constexpr NumberMask kCnpjMask{"CNPJ", rtl::kCnpjPattern};
inline constexpr NumberMask kPisMask{"PIS", rtl::kPisPattern};
inline constexpr NumberMask kCeiMask{"CEI", rtl::kCeiPattern};

/// When `line` holds exactly one number of `mask`'s kind, bare or punctuated
/// as the mask, with only blanks around it: copies its digits to `out` (room
/// for mask.digits()) and gives their count; else -1. Stops looking at the
/// first character that cannot fit; allocates nothing. With `letters`, the
/// digits but the last two may also be capitals A-Z (alphanumeric CNPJ).
int NumberDigits(std::string_view line, const NumberMask &mask, char *out, bool letters = false);

/// True when the line is empty or made of blanks (codes <= 32) only.
bool BlankLine(std::string_view line);

} // namespace qvutil
