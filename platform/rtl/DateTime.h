#pragma once
// TDateTime: days since 1899-12-30, the fraction being the time of day.
#include "Types.h"
#include "FormatSettings.h"

#include <QString>
#include <cstdint>

namespace rtl {

constexpr double MSecsPerDay = 86400000.0;

QVUTEIS_EXPORT bool IsLeapYear(int year);
QVUTEIS_EXPORT int DaysInAMonth(int year, int month);
QVUTEIS_EXPORT bool TryEncodeDate(int year, int month, int day, TDateTime &result);
/// Raises EConvertError for an impossible date.
QVUTEIS_EXPORT TDateTime EncodeDate(int year, int month, int day);
QVUTEIS_EXPORT bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result);
QVUTEIS_EXPORT TDateTime EncodeTime(int hour, int min, int sec, int msec);
QVUTEIS_EXPORT void DecodeDate(TDateTime dt, int &year, int &month, int &day);
QVUTEIS_EXPORT void DecodeTime(TDateTime dt, int &hour, int &min, int &sec, int &msec);
/// 1 = Sunday ... 7 = Saturday.
QVUTEIS_EXPORT int DayOfWeek(TDateTime dt);
QVUTEIS_EXPORT TDateTime Date();
QVUTEIS_EXPORT TDateTime Time();
QVUTEIS_EXPORT TDateTime Now();
QVUTEIS_EXPORT TDateTime IncMonth(TDateTime dt, int months = 1);

/// Text to date in the order of the short date format, separated by the date
/// separator; a missing year is the current year; one/two-digit years go
/// through the two-digit-year window. Raises EConvertError "'s' is not a valid date".
QVUTEIS_EXPORT TDateTime StrToDate(const QString &s);
QVUTEIS_EXPORT TDateTime StrToDate(const QString &s, const TFormatSettings &fs);
QVUTEIS_EXPORT bool TryStrToDate(const QString &s, TDateTime &value);
QVUTEIS_EXPORT bool TryStrToDate(const QString &s, TDateTime &value, const TFormatSettings &fs);
QVUTEIS_EXPORT TDateTime StrToTime(const QString &s);
QVUTEIS_EXPORT bool TryStrToTime(const QString &s, TDateTime &value);
QVUTEIS_EXPORT TDateTime StrToDateTime(const QString &s);

/// Pattern formatting: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz
/// am/pm, c (short date + long time), ddddd (short date), "/" date separator,
/// ":" time separator, quoted literals.
QVUTEIS_EXPORT QString FormatDateTime(const QString &format, TDateTime dt);
QVUTEIS_EXPORT QString FormatDateTime(const QString &format, TDateTime dt, const TFormatSettings &fs);
QVUTEIS_EXPORT QString DateToStr(TDateTime dt);
QVUTEIS_EXPORT QString TimeToStr(TDateTime dt);
QVUTEIS_EXPORT QString DateTimeToStr(TDateTime dt);

} // namespace rtl
