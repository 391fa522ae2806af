#pragma once
// Single-byte code pages: the system's ANSI (default Windows-1252) and OEM
// (default 850) code pages as process settings, with one-character tables
// built once per code page.
#include "qvglobal.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace rtl {

class QVUTEIS_EXPORT CodePage {
public:
    /// Table for code page `number` (1252, 850, 437, 1250 ... any single-byte
    /// page the C library's iconv knows). Raises EConvertError for an unknown one.
    static const CodePage &Get(int number);

    int Number() const { return m_number; }
    QChar ToChar(uint8_t byte) const { return QChar(m_toUnicode[byte]); }
    /// Byte of `c`; '?' when the page has no such character.
    uint8_t ToByte(QChar c) const;
    bool CanEncode(QChar c) const;
    QString Decode(const QByteArray &bytes) const { return Decode(bytes.constData(), bytes.size()); }
    QString Decode(const char *data, qsizetype size) const;
    QByteArray Encode(const QString &text) const;

private:
    explicit CodePage(int number);
    int m_number;
    char16_t m_toUnicode[256];
    uint16_t m_fromUnicode[65536]; // 0xFFFF: not in the page
};

/// Byte-for-byte translation from one code page to another, built once per
/// pair: `to[b]` is the byte of the same character in the target page ('?'
/// where it has none, and then `mapped[b]` is false).
struct QVUTEIS_EXPORT ByteTranslation {
    uint8_t to[256];
    bool mapped[256];
    static const ByteTranslation &Get(int from, int to);
    /// Translates n bytes from `in` to `out` (they may be the same buffer);
    /// gives the number of bytes without an equivalent.
    size_t Apply(const uint8_t *in, uint8_t *out, size_t n) const noexcept;
};

QVUTEIS_EXPORT int AnsiCodePage();
QVUTEIS_EXPORT void SetAnsiCodePage(int number);
QVUTEIS_EXPORT int OemCodePage();
QVUTEIS_EXPORT void SetOemCodePage(int number);

/// Conversions through the current ANSI / OEM code pages.
QVUTEIS_EXPORT QByteArray ToAnsi(const QString &text);
QVUTEIS_EXPORT QString FromAnsi(const QByteArray &bytes);
QVUTEIS_EXPORT uint8_t CharToAnsi(QChar c);
QVUTEIS_EXPORT QChar AnsiToChar(uint8_t byte);
QVUTEIS_EXPORT QByteArray ToOem(const QString &text);
QVUTEIS_EXPORT QString FromOem(const QByteArray &bytes);
QVUTEIS_EXPORT uint8_t CharToOem(QChar c);
QVUTEIS_EXPORT QChar OemToChar(uint8_t byte);

} // namespace rtl
