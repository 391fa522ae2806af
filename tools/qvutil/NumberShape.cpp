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

namespace {
bool isBlank(QChar c) { return c.unicode() <= 32; }
bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }
} // namespace

bool BlankLine(QStringView line)
{
    for (QChar c : line)
        if (!isBlank(c))
            return false;
    return true;
}

QString NumberDigits(QStringView line, const NumberMask &mask)
{
    qsizetype begin = 0, end = line.size();
    while (begin < end && isBlank(line[begin]))
        ++begin;
    while (end > begin && isBlank(line[end - 1]))
        --end;
    const QStringView text = line.mid(begin, end - begin);
    const qsizetype patternLength = qsizetype(std::strlen(mask.pattern));
    const int digits = mask.digits();
    QString out;
    if (text.size() == digits) {
        for (QChar c : text)
            if (!isDigit(c))
                return QString();
        out = text.toString();
        return out;
    }
    if (text.size() != patternLength)
        return QString();
    out.reserve(digits);
    for (qsizetype i = 0; i < patternLength; ++i) {
        const char p = mask.pattern[i];
        if (p == '9') {
            if (!isDigit(text[i]))
                return QString();
            out += text[i];
        } else if (text[i].unicode() != char16_t(p)) {
            return QString();
        }
    }
    return out;
}

} // namespace qvutil
