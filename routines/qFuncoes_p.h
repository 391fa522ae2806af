#pragma once
// Internals of qFuncoes shared between its sources (and its tests).
#include "qFuncoes.h"

#include <QChar>

namespace qFuncoes::detail {

/// The sixteen one-character texts "0" .. "F" used by Hex (indexes 0..15);
/// held from load to the last Finalize like the name tables.
QVUTEIS_TEST_EXPORT const TextTable &HexTable();

/// The sixteen digit characters used by DecToHex.
inline constexpr char16_t HexDigits[16] = {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7',
                                          u'8', u'9', u'A', u'B', u'C', u'D', u'E', u'F'};

/// File name of `path` without folder and without its extension (GetExeName's rule).
QVUTEIS_TEST_EXPORT QString ExeBaseName(const QString &path);

inline bool IsBlank(QChar c) { return c.unicode() <= 32; }
inline bool IsDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

} // namespace qFuncoes::detail
