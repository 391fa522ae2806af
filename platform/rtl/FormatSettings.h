#pragma once
#include "qvglobal.h"

#include <QString>
#include <array>

namespace rtl {

/// Process-wide formatting conventions read by every conversion routine.
struct QVUTEIS_EXPORT TFormatSettings {
    QString ShortDateFormat;        // e.g. "dd/mm/yyyy"; "/" stands for DateSeparator
    QString LongDateFormat;
    QChar DateSeparator;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QChar TimeSeparator;
    QChar DecimalSeparator;
    QChar ThousandSeparator;
    QString CurrencyString;
    int CurrencyDecimals = 2;
    int TwoDigitYearCenturyWindow = 50; // 0: two-digit years stay in the current century
    std::array<QString, 7> ShortDayNames;   // [0] = Sunday
    std::array<QString, 7> LongDayNames;
    std::array<QString, 12> ShortMonthNames; // [0] = January
    std::array<QString, 12> LongMonthNames;
    QString TimeAMString;
    QString TimePMString;
};

/// The one settings object of the process.
QVUTEIS_EXPORT TFormatSettings &FormatSettings();
/// Settings taken from the process locale (LC_ALL / LANG), as at start.
QVUTEIS_EXPORT TFormatSettings LocaleFormatSettings();
/// Brazilian Portuguese conventions.
QVUTEIS_EXPORT TFormatSettings BrazilianFormatSettings();

} // namespace rtl
