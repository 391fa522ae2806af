/*
 * Copies just the Brazilian day and month names into the global format settings and leaves the
 * other settings unchanged. Then installs translators for pt_BR and reports whether the library's
 * catalog was among those loaded.
 */
#include "Traducao.h"

#include "FormatSettings.h"
#include "QvTranslations.h"

#include <QLocale>

namespace demo {

bool InstalaPortugues()
{
    const rtl::TFormatSettings br = rtl::BrazilianFormatSettings();
    rtl::TFormatSettings &fs = rtl::FormatSettings();
    fs.LongDayNames = br.LongDayNames;
    fs.ShortDayNames = br.ShortDayNames;
    fs.LongMonthNames = br.LongMonthNames;
    fs.ShortMonthNames = br.ShortMonthNames;

    const QStringList loaded = qvuteis::installTranslators(QLocale(QLocale::Portuguese, QLocale::Brazil));
    return loaded.contains(QStringLiteral("qvuteis"));
}

} // namespace demo
