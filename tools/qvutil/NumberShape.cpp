/*
 * Recognises one registry number on a line. NumberDigits trims blanks (codes up to 32) from both
 * ends. It then accepts either exactly mask.digits() bare characters or the whole pattern with its
 * punctuation in place, and copies the characters at digit positions into the caller's buffer.
 * BlankLine uses the same blank rule.
 */
#include "NumberShape.h"

#include <cstring>

namespace qvutil {

int NumberMask::digits() const
{
    int n = 0;
    for (const char *p = pattern; *p; ++p)
        n += *p == '9' ? 1 : 0;
    return n;
}

bool BlankLine(std::string_view line)
{
    for (char c : line)
        if (static_cast<unsigned char>(c) > 32)
            return false;
    return true;
}

int NumberDigits(std::string_view line, const NumberMask &mask, char *out, bool letters)
{
    size_t begin = 0, end = line.size();
    while (begin < end && static_cast<unsigned char>(line[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(line[end - 1]) <= 32)
        --end;
    const std::string_view text = line.substr(begin, end - begin);
    const int digits = mask.digits();
    auto fits = [&](char c, int k) {
        // k is the digit's position, not its place in the text: with letters and 14 digits,
        // capitals pass at k = 0..11 and the last two must be digits.
        return (c >= '0' && c <= '9') || (letters && k < digits - 2 && c >= 'A' && c <= 'Z');
    };
    if (text.size() == size_t(digits)) {
        for (int k = 0; k < digits; ++k) {
            if (!fits(text[size_t(k)], k))
                return -1;
            out[k] = text[size_t(k)];
        }
        return digits;
    }
    const size_t patternLength = std::strlen(mask.pattern);
    if (text.size() != patternLength)
        return -1;
    int k = 0;
    for (size_t i = 0; i < patternLength; ++i) {
        const char p = mask.pattern[i];
        if (p == '9') {
            if (!fits(text[i], k))
                return -1;
            out[k++] = text[i];
        } else if (text[i] != p) {
            return -1;
        }
    }
    // Each '9' in the pattern wrote one character, so k equals mask.digits() here.
    return k;
}

} // namespace qvutil
