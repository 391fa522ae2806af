// qFuncoes: character-set conversion.
#include "qFuncoes.h"
#include "qFuncoes_p.h"

#include "CodePages.h"

#include <array>

namespace qFuncoes {

namespace {

const char16_t kAcentuadas[] = u"áéíóúàèìòùâêîôûäëïöüãõñçÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÄËÏÖÜÃÕÑÇ";
const char16_t kSemAcento[] = u"aeiouaeiouaeiouaeiouaoncAEIOUAEIOUAEIOUAEIOUAONC";
static_assert(sizeof kAcentuadas == sizeof kSemAcento && sizeof kAcentuadas / 2 == 49);

// Plain letter for each accented one below U+0100 (0: unchanged).
const std::array<char16_t, 256> &accentTable()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int i = 0; i < 48; ++i)
            t[kAcentuadas[i]] = kSemAcento[i];
        return t;
    }();
    return table;
}

// First stage of AnsiToAscii, by ANSI code (0: no replacement).
const std::array<char16_t, 256> &firstStage()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        t[0x40] = u'-';
        t[0x8E] = u'-';
        t[0x8F] = u'+';
        t[0x90] = u'+';
        t[0xA7] = u':';
        t[0xAD] = u'i';
        t[0xB5] = u':';
        t[0xB6] = u'+';
        t[0xBD] = u'o';
        t[0xD4] = u'=';
        t[0xD6] = u'=';
        t[0xF5] = u' ';
        t[0xFC] = u':';
        t[0xFF] = u'a';
        return t;
    }();
    return table;
}

// Second stage of AnsiToAscii, by UTF-16 code from U+00C0 to U+00FC (0: unchanged).
char16_t secondStage(char16_t c)
{
    static const char16_t kTable[] = u"AAAAA" // C0-C4
                                     u"\0"    // C5
                                     u"\0"    // C6
                                     u"C"     // C7
                                     u"EEEE"  // C8-CB
                                     u"IIII"  // CC-CF
                                     u"\0"    // D0
                                     u"N"     // D1
                                     u"OOOOO" // D2-D6
                                     u"\0"    // D7
                                     u"\0"    // D8
                                     u"UUUU"  // D9-DC
                                     u"\0\0\0" // DD-DF
                                     u"aaaaa" // E0-E4
                                     u"\0\0"  // E5-E6
                                     u"c"     // E7
                                     u"eeee"  // E8-EB
                                     u"iiii"  // EC-EF
                                     u"\0"    // F0
                                     u"n"     // F1
                                     u"ooooo" // F2-F6
                                     u"\0\0"  // F7-F8
                                     u"uuuu"; // F9-FC
    static_assert(sizeof kTable / 2 == 0xFC - 0xC0 + 2);
    if (c < 0xC0 || c > 0xFC)
        return 0;
    return kTable[c - 0xC0];
}

// Recoding of ConvASC: input letter, the Windows-1252 character whose code is
// the letter's code page 850 byte (the masculine ordinal goes to the degree sign).
struct Recode {
    char16_t from;
    char16_t to;
};
const Recode kRecode[] = {
    {u'á', 0x00A0}, {u'Á', 0x00B5}, {u'ã', 0x00C6}, {u'Ã', 0x00C7}, {u'â', 0x0192}, {u'Â', 0x00B6},
    {u'ä', 0x201E}, {u'Ä', 0x017D}, {u'à', 0x2026}, {u'À', 0x00B7}, {u'é', 0x201A}, {u'É', 0x0090},
    {u'ê', 0x02C6}, {u'Ê', 0x00D2}, {u'ë', 0x2030}, {u'Ë', 0x00D3}, {u'í', 0x00A1}, {u'Í', 0x00D6},
    {u'î', 0x0152}, {u'Î', 0x00D7}, {u'ï', 0x2039}, {u'Ï', 0x00D8}, {u'ó', 0x00A2}, {u'Ó', 0x00E0},
    {u'õ', 0x00E4}, {u'Õ', 0x00E5}, {u'ô', 0x201C}, {u'Ô', 0x00E2}, {u'ö', 0x201D}, {u'Ö', 0x2122},
    {u'ú', 0x00A3}, {u'Ú', 0x00E9}, {u'û', 0x2013}, {u'Û', 0x00EA}, {u'ü', 0x0081}, {u'Ü', 0x0161},
    {u'ç', 0x2021}, {u'Ç', 0x20AC}, {u'º', 0x00F8}, {u'ñ', 0x00A4}, {u'Ñ', 0x00A5},
};
static_assert(sizeof kRecode / sizeof kRecode[0] == 41);

const std::array<char16_t, 256> &recodeTable()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        // The first row for a letter wins.
        for (auto it = std::rbegin(kRecode); it != std::rend(kRecode); ++it)
            t[it->from] = it->to;
        return t;
    }();
    return table;
}

} // namespace

QString TiraAcentos(const QString &S)
{
    const auto &table = accentTable();
    QString r = S;
    QChar *d = r.data();
    for (qsizetype i = 0; i < r.size(); ++i) {
        const char16_t c = d[i].unicode();
        if (c < 256 && table[c])
            d[i] = QChar(table[c]);
    }
    return r;
}

QString AnsiToAscii(const QString &S)
{
    const auto &first = firstStage();
    QString r = S;
    QChar *d = r.data();
    for (qsizetype i = 0; i < r.size(); ++i) {
        char16_t c = d[i].unicode();
        const char16_t f = first[rtl::CharToAnsi(QChar(c))];
        if (f)
            c = f;
        if (const char16_t s = secondStage(c))
            c = s;
        d[i] = QChar(c);
    }
    return r;
}

QString ImprimeAcentos(const QString &S)
{
    // AnsiToAscii maps each character on its own, so the character-by-character
    // result is the result for the whole text.
    return AnsiToAscii(S);
}

QString ConvASC(const QString &S)
{
    const auto &table = recodeTable();
    QString r;
    r.reserve(S.size());
    for (QChar ch : S) {
        const char16_t c = ch.unicode();
        r += (c < 256 && table[c]) ? QChar(table[c]) : ch;
    }
    return r;
}

QString OEMToStr(const QString &S)
{
    QString r(S.size(), Qt::Uninitialized);
    QChar *d = r.data();
    for (qsizetype i = 0; i < S.size(); ++i)
        d[i] = rtl::OemToChar(rtl::CharToAnsi(S[i]));
    return r;
}

} // namespace qFuncoes
