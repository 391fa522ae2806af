#pragma once
// The shape of one registry number on a line: its bare digits, or the digits
// with the number's own punctuation, with blanks (codes <= 32) around and
// nothing else.
#include <QString>
#include <QStringView>
#include <string_view>

namespace qvutil {

/// A kind of number: its punctuated form, '9' standing for a digit.
struct NumberMask {
    const char *name;    ///< "CPF", "CNPJ" ...
    const char *pattern; ///< "999.999.999-99"
    /// Number of digits in the pattern.
    int digits() const;
};

inline constexpr NumberMask kCpfMask{"CPF", "999.999.999-99"};
inline constexpr NumberMask kCnpjMask{"CNPJ", "99.999.999/9999-99"};
inline constexpr NumberMask kPisMask{"PIS", "999.99999.99-9"};
inline constexpr NumberMask kCeiMask{"CEI", "99.999.99999/99"};

/// The digits of `line` when it holds exactly one number of `mask`'s kind,
/// bare or punctuated as the mask, with only blanks around it; else a null
/// string. Stops looking at the first character that cannot fit.
QString NumberDigits(QStringView line, const NumberMask &mask);

/// True when the line is empty or made of blanks only.
bool BlankLine(QStringView line);

/// The same over bytes, without allocation: copies the digits to `out` (room
/// for mask.digits()) and gives their count, or -1. With `letters`, the
/// digits but the last two may also be capitals A-Z (alphanumeric CNPJ).
int NumberDigits(std::string_view line, const NumberMask &mask, char *out, bool letters = false);
bool BlankLine(std::string_view line);

} // namespace qvutil
