#pragma once
// State registration numbers (inscrição estadual) of the 27 states: check and
// punctuation. Each state's rule is a row of data (lengths, prefixes,
// weights, check-digit rule, mask), not code of its own.
#include "qvglobal.h"

#include <QString>
#include <QStringList>

namespace qFuncoes {

/// True when S is a right state registration of state UF (two letters, any
/// case). S may carry the state's punctuation or none, and blanks around it;
/// São Paulo's rural-producer form starts with P. "ISENTO" is not a number.
QVUTEIS_EXPORT bool ValidaIE(const QString &S, const QString &UF);
/// S punctuated with the state's mask; '' when S is not a number of that
/// state's length (the check digits are not tested).
QVUTEIS_EXPORT QString FormataIE(const QString &S, const QString &UF);
/// The masks of state UF's number forms, in table order, without repeats:
/// '0' a digit, 'P' the rural producer's letter, other characters literal.
/// Empty for an unknown state.
QVUTEIS_EXPORT QStringList MascarasIE(const QString &UF);

} // namespace qFuncoes
