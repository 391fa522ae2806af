#pragma once
// Text primitives with 1-based positions and the clamping rules the routine
// library relies on.
#include "qvglobal.h"

#include <QString>
#include <cstdint>

namespace rtl {

/// Count characters from Start (1-based). Start below 1 counts as 1 (Count is
/// not reduced); Start beyond the end or a negative Count gives ''; a Count
/// running past the end stops there.
QVUTEIS_EXPORT QString Copy(const QString &s, int start, int count);
/// Inserts sub before position pos; pos below 1 inserts at the front, beyond
/// Len+1 appends.
QVUTEIS_EXPORT void Insert(const QString &sub, QString &s, int pos);
/// Removes count characters from pos; nothing when pos is out of 1..Len or count <= 0.
QVUTEIS_EXPORT void Delete(QString &s, int pos, int count);
/// 1-based position of sub in s, 0 when absent or sub is empty.
QVUTEIS_EXPORT int Pos(const QString &sub, const QString &s);

QVUTEIS_EXPORT QString IntToStr(int64_t value);
QVUTEIS_EXPORT QString IntToHex(int64_t value, int digits);
/// Decimal (or $hex / 0x hex) integer with optional leading blanks and sign;
/// anything else raises EConvertError "'s' is not a valid integer value".
QVUTEIS_EXPORT int StrToInt(const QString &s);
QVUTEIS_EXPORT int64_t StrToInt64(const QString &s);
QVUTEIS_EXPORT int StrToIntDef(const QString &s, int def);
QVUTEIS_EXPORT bool TryStrToInt(const QString &s, int &value);
QVUTEIS_EXPORT bool TryStrToInt64(const QString &s, int64_t &value);

/// Trimming removes blanks: every character with code 32 or below.
QVUTEIS_EXPORT QString Trim(const QString &s);
QVUTEIS_EXPORT QString TrimLeft(const QString &s);
QVUTEIS_EXPORT QString TrimRight(const QString &s);
/// ASCII-only case mapping ('a'..'z' <-> 'A'..'Z').
QVUTEIS_EXPORT QString UpperCase(const QString &s);
QVUTEIS_EXPORT QString LowerCase(const QString &s);
/// Full Unicode case mapping.
QVUTEIS_EXPORT QString AnsiUpperCase(const QString &s);
QVUTEIS_EXPORT QString AnsiLowerCase(const QString &s);
QVUTEIS_EXPORT bool SameText(const QString &a, const QString &b);
/// Encloses s in quote, doubling every quote inside.
QVUTEIS_EXPORT QString QuotedStr(const QString &s, QChar quote = QLatin1Char('\''));
QVUTEIS_EXPORT QString StringOfChar(QChar c, int count);

/// File name helpers; both '/' and '\\' separate folders.
QVUTEIS_EXPORT QString ExtractFileName(const QString &path);
QVUTEIS_EXPORT QString ExtractFilePath(const QString &path);
QVUTEIS_EXPORT QString ExtractFileExt(const QString &path);
QVUTEIS_EXPORT QString ChangeFileExt(const QString &path, const QString &ext);
QVUTEIS_EXPORT QString IncludeTrailingPathDelimiter(const QString &path);
QVUTEIS_EXPORT QString ExcludeTrailingPathDelimiter(const QString &path);

} // namespace rtl
