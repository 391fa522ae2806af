// qFuncoes: date routines and date validators.
#include "qFuncoes.h"
#include "qFuncoes_p.h"

#include "DateTime.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Numbers.h"
#include "Strings.h"

#include <cmath>

namespace qFuncoes {

namespace {

// Puts the short date format back when the validation returns or fails.
class ShortDateFormatGuard {
public:
    ShortDateFormatGuard() : m_saved(rtl::FormatSettings().ShortDateFormat) {}
    ~ShortDateFormatGuard() { rtl::FormatSettings().ShortDateFormat = m_saved; }
    ShortDateFormatGuard(const ShortDateFormatGuard &) = delete;
    ShortDateFormatGuard &operator=(const ShortDateFormatGuard &) = delete;

private:
    QString m_saved;
};

// The checks shared by the validators. S must convert under the current
// settings (else EConvertError); then, without its separators, it must hold
// ddmmyy (century 19) or ddmmyyyy and name a real date written with
// two-digit day and month. On success `date` holds that date.
bool validDayMonthYear(const QString &s, TDateTime &date)
{
    rtl::StrToDate(s);
    const QChar sep = rtl::FormatSettings().DateSeparator;
    QString bare = s;
    bare.remove(sep);
    QString rebuilt;
    if (bare.size() == 6)
        rebuilt = bare.mid(0, 2) + sep + bare.mid(2, 2) + sep + QStringLiteral("19") + bare.mid(4, 2);
    else if (bare.size() == 8)
        rebuilt = bare.mid(0, 2) + sep + bare.mid(2, 2) + sep + bare.mid(4, 4);
    else
        return false;

    ShortDateFormatGuard guard;
    rtl::TFormatSettings &fs = rtl::FormatSettings();
    fs.ShortDateFormat = QStringLiteral("d/m/y");
    TDateTime d;
    if (!rtl::TryStrToDate(rebuilt, d))
        return false;
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString written;
    try {
        written = rtl::FormatDateTime(fs.ShortDateFormat, d);
    } catch (const rtl::Exception &) {
        return false;
    }
    if (written != rebuilt)
        return false;
    date = d;
    return true;
}

} // namespace

QString DifDias(TDateTime Inicial, TDateTime Atual)
{
    if (Atual >= Inicial)
        return rtl::FloatToStr(Atual - Inicial) + QStringLiteral(" Dias");
    return QStringLiteral("A data data atual não pode ser menor que a data inicial");
}

int VDIFDATA(TDateTime D1, TDateTime D2)
{
    // One more than the number of steps of one day from D1 while not above D2.
    if (!(D1 <= D2))
        return 1;
    double steps = std::floor(D2 - D1);
    while (D1 + steps > D2)
        steps -= 1;
    while (D1 + (steps + 1) <= D2)
        steps += 1;
    return int(steps) + 2;
}

TDateTime FimMes(TDateTime D)
{
    int y, m, d;
    rtl::DecodeDate(D, y, m, d);
    if (++m > 12) {
        m = 1;
        ++y;
    }
    return rtl::EncodeDate(y, m, 1) - 1;
}

TDateTime IniMes(TDateTime D)
{
    int y, m, d;
    rtl::DecodeDate(D, y, m, d);
    return rtl::EncodeDate(y, m, 1);
}

int Day(TDateTime D)
{
    int y, m, d;
    rtl::DecodeDate(D, y, m, d);
    return d;
}

int Month(TDateTime D)
{
    int y, m, d;
    rtl::DecodeDate(D, y, m, d);
    return m;
}

int Year(TDateTime D)
{
    int y, m, d;
    rtl::DecodeDate(D, y, m, d);
    return y;
}

QString DiaData(TDateTime D) { return rtl::Copy(rtl::DateToStr(D), 1, 2); }
QString MesData(TDateTime D) { return rtl::Copy(rtl::DateToStr(D), 4, 2); }
QString AnoData(TDateTime D) { return rtl::Copy(rtl::DateToStr(D), 7, 4); }

int SegundosofTime(TDateTime T)
{
    int h, m, s, ms;
    rtl::DecodeTime(T, h, m, s, ms);
    return h * 3600 + m * 60 + s;
}

QString MesExtenso(const QString &S) { return Meses[rtl::StrToInt(rtl::Copy(S, 4, 2))]; }

QString DiaExtenso(uint8_t N) { return Dia_Semana[N]; }

QString DATA_EXTENSO(const QString &S)
{
    return rtl::Copy(S, 1, 2) + QStringLiteral(" de ") + MesExtenso(S) + QStringLiteral(" de ") + rtl::Copy(S, 7, 4);
}

QString ConverteDataSql(const QString &S)
{
    return rtl::QuotedStr(rtl::Copy(S, 4, 2) + QLatin1Char('/') + rtl::Copy(S, 1, 2) + QLatin1Char('/') +
                          rtl::Copy(S, 7, 4));
}

bool VDATA(const QString &S)
{
    TDateTime d;
    return validDayMonthYear(S, d);
}

bool VMES_ANO2(const QString &S) { return VDATA(QStringLiteral("01") + S); }

bool VANO(const QString &S)
{
    TDateTime d;
    return validDayMonthYear(S, d) && Year(d) == Year(rtl::Date());
}

bool VMES(const QString &S)
{
    TDateTime d;
    return validDayMonthYear(S, d) && Month(d) == Month(rtl::Date());
}

bool VMES_ANO1(const QString &S)
{
    TDateTime d;
    if (!validDayMonthYear(S, d))
        return false;
    const TDateTime today = rtl::Date();
    return Month(d) == Month(today) && Year(d) == Year(today);
}

} // namespace qFuncoes
