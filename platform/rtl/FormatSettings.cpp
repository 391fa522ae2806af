#include "FormatSettings.h"

#include <QLocale>

namespace rtl {

namespace {

// Qt date pattern ("dd/MM/yyyy") to ours ("dd/mm/yyyy" with "/" as separator).
QString fromQtDatePattern(const QString &qt, QChar &separator)
{
    QString out;
    separator = QChar();
    bool inQuote = false;
    for (QChar c : qt) {
        if (c == QLatin1Char('\'')) {
            inQuote = !inQuote;
            continue;
        }
        if (inQuote)
            continue;
        if (c == QLatin1Char('d') || c == QLatin1Char('y')) {
            out += c;
        } else if (c == QLatin1Char('M')) {
            out += QLatin1Char('m');
        } else if (!c.isLetter() && !c.isSpace()) {
            if (separator.isNull())
                separator = c;
            out += QLatin1Char('/');
        }
    }
    if (separator.isNull())
        separator = QLatin1Char('/');
    return out;
}

QString fromQtTimePattern(const QString &qt)
{
    QString out;
    for (QChar c : qt) {
        if (c == QLatin1Char('H'))
            out += QLatin1Char('h');
        else if (c == QLatin1Char('m'))
            out += QLatin1Char('n');
        else if (c == QLatin1Char('h') || c == QLatin1Char('s') || c == QLatin1Char(':'))
            out += c;
    }
    return out.isEmpty() ? QStringLiteral("hh:nn:ss") : out;
}

TFormatSettings &instance()
{
    static TFormatSettings fs = LocaleFormatSettings();
    return fs;
}

} // namespace

TFormatSettings &FormatSettings() { return instance(); }

TFormatSettings LocaleFormatSettings()
{
    const QLocale loc = QLocale::system();
    TFormatSettings fs;
    if (loc.language() == QLocale::C) {
        fs.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
        fs.DateSeparator = QLatin1Char('/');
    } else {
        fs.ShortDateFormat = fromQtDatePattern(loc.dateFormat(QLocale::ShortFormat), fs.DateSeparator);
        // Short formats with a two-digit year are widened to four digits.
        if (!fs.ShortDateFormat.contains(QLatin1String("yyyy")))
            fs.ShortDateFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    }
    fs.LongDateFormat = QStringLiteral("dddd, d 'de' mmmm 'de' yyyy");
    fs.ShortTimeFormat = QStringLiteral("hh:nn");
    fs.LongTimeFormat = fromQtTimePattern(loc.timeFormat(QLocale::LongFormat));
    fs.TimeSeparator = QLatin1Char(':');
    fs.DecimalSeparator = loc.decimalPoint().isEmpty() ? QLatin1Char('.') : loc.decimalPoint().at(0);
    fs.ThousandSeparator = loc.groupSeparator().isEmpty() ? QLatin1Char(',') : loc.groupSeparator().at(0);
    fs.CurrencyString = loc.currencySymbol();
    fs.TwoDigitYearCenturyWindow = 50;
    for (int i = 0; i < 7; ++i) {
        const int qtDay = i == 0 ? 7 : i; // Qt: 1 = Monday ... 7 = Sunday
        fs.LongDayNames[i] = loc.dayName(qtDay, QLocale::LongFormat);
        fs.ShortDayNames[i] = loc.dayName(qtDay, QLocale::ShortFormat);
    }
    for (int i = 0; i < 12; ++i) {
        fs.LongMonthNames[i] = loc.monthName(i + 1, QLocale::LongFormat);
        fs.ShortMonthNames[i] = loc.monthName(i + 1, QLocale::ShortFormat);
    }
    fs.TimeAMString = loc.amText();
    fs.TimePMString = loc.pmText();
    return fs;
}

TFormatSettings BrazilianFormatSettings()
{
    TFormatSettings fs;
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    fs.DateSeparator = QLatin1Char('/');
    fs.ShortTimeFormat = QStringLiteral("hh:nn");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.TimeSeparator = QLatin1Char(':');
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ThousandSeparator = QLatin1Char('.');
    fs.CurrencyString = QStringLiteral("R$");
    fs.CurrencyDecimals = 2;
    fs.TwoDigitYearCenturyWindow = 50;
    fs.LongDayNames = {QStringLiteral("domingo"), QStringLiteral("segunda-feira"), QStringLiteral("terça-feira"),
                       QStringLiteral("quarta-feira"), QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"),
                       QStringLiteral("sábado")};
    fs.ShortDayNames = {QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"), QStringLiteral("qua"),
                        QStringLiteral("qui"), QStringLiteral("sex"), QStringLiteral("sáb")};
    fs.LongMonthNames = {QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
                         QStringLiteral("abril"), QStringLiteral("maio"), QStringLiteral("junho"),
                         QStringLiteral("julho"), QStringLiteral("agosto"), QStringLiteral("setembro"),
                         QStringLiteral("outubro"), QStringLiteral("novembro"), QStringLiteral("dezembro")};
    fs.ShortMonthNames = {QStringLiteral("jan"), QStringLiteral("fev"), QStringLiteral("mar"), QStringLiteral("abr"),
                          QStringLiteral("mai"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("ago"),
                          QStringLiteral("set"), QStringLiteral("out"), QStringLiteral("nov"), QStringLiteral("dez")};
    fs.TimeAMString = QStringLiteral("AM");
    fs.TimePMString = QStringLiteral("PM");
    return fs;
}

} // namespace rtl
