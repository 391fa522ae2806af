#include "Traducao.h"

#include "FormatSettings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace demo {

bool InstalaPortugues()
{
    const rtl::TFormatSettings br = rtl::BrazilianFormatSettings();
    rtl::TFormatSettings &fs = rtl::FormatSettings();
    fs.LongDayNames = br.LongDayNames;
    fs.ShortDayNames = br.ShortDayNames;
    fs.LongMonthNames = br.LongMonthNames;
    fs.ShortMonthNames = br.ShortMonthNames;

    auto *qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    auto *platform = new QTranslator(QCoreApplication::instance());
    if (!platform->load(QStringLiteral(":/i18n/qvuteis_platform_pt_BR.qm"))) {
        delete platform;
        return false;
    }
    QCoreApplication::installTranslator(platform);
    return true;
}

} // namespace demo
