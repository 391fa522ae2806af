#pragma once
// Additions beside the routine library: the alphanumeric CNPJ and amounts
// in words. The library's own routines keep their behaviour.
#include "Numbers.h"
#include "qvglobal.h"

#include <QString>
#include <cstdint>

namespace qFuncoes {

/// A CNPJ in either form, numeric or alphanumeric (positions 1 to 12 may be
/// capitals A-Z; the check digits stay digits), bare or fully punctuated
/// (99.999.999/9999-99), blanks around it allowed. Shows nothing.
QVUTEIS_EXPORT bool ValidaCNPJ(const QString &S);
/// The CNPJ in S (bare or punctuated, either form, lower-case letters taken
/// as capitals) with its punctuation; '' when S holds no such 14 characters.
/// Only the shape is checked, not the check digits.
QVUTEIS_EXPORT QString FormataCNPJ(const QString &S);

/// Amount of money in Portuguese words, in reais and centavos ("mil e um
/// reais e cinquenta centavos", "um milhão de reais", "zero reais",
/// "menos cinco reais"). Cents count from the amount rounded half away from
/// zero; amounts of a quadrillion reais or more raise EConvertError.
QVUTEIS_EXPORT QString ValorExtenso(rtl::Currency value);
/// The same for an amount given in centavos.
QVUTEIS_EXPORT QString ValorExtensoCentavos(int64_t centavos);

} // namespace qFuncoes
