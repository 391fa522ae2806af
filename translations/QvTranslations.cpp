/*
 * Finds catalog folders and installs one QTranslator per catalog for a locale. The installed
 * translators are kept in a shared list, so the next install, or removeTranslators(), takes them
 * out first. translationDirs() orders the folders: the environment list, then share folders beside
 * the shared library found through dladdr, then the build tree. installTranslators() walks them in
 * that order, and the first file that loads a catalog wins.
 */
#include "QvTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <dlfcn.h>

namespace qvuteis {

namespace {

// QPointer entries turn null if a translator was deleted elsewhere, for example with its parent
// application, so removal skips them.
QList<QPointer<QTranslator>> &installed()
{
    static QList<QPointer<QTranslator>> list;
    return list;
}

// The folder of the shared library this code is in.
QString libraryDir()
{
    Dl_info info{};
    // dladdr on the address of a function of this library names the file that holds it; an empty
    // result skips the installed folders.
    if (dladdr(reinterpret_cast<void *>(&translationDirs), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace

QStringList translationDirs()
{
    QStringList dirs;
    const QString env = qEnvironmentVariable("QVUTEIS_TRANSLATIONS");
    for (const QString &d : env.split(u':', Qt::SkipEmptyParts))
        dirs += d;
    // <prefix>/lib[/<arch>] holds the library, <prefix>/share/... the catalogs.
    const QString lib = libraryDir();
    if (!lib.isEmpty()) {
        // One and two levels up cover both lib/ and lib/<arch>/ layouts.
        for (const char *up : {"/..", "/../.."}) {
            const QString d = QDir::cleanPath(lib + QLatin1String(up) + QStringLiteral("/")
                                              + QStringLiteral(QV_TRANSLATIONS_RELATIVE_DIR));
            if (QFileInfo(d).isDir() && !dirs.contains(d))
                dirs += d;
        }
    }
    const QString build = QStringLiteral(QV_TRANSLATIONS_BUILD_DIR);
    if (QFileInfo(build).isDir() && !dirs.contains(build))
        dirs += build;
    return dirs;
}

void removeTranslators()
{
    for (const QPointer<QTranslator> &t : std::as_const(installed())) {
        if (t) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
    installed().clear();
}

QStringList installTranslators(const QLocale &locale, bool withQt)
{
    removeTranslators();
    QStringList loaded;
    auto install = [&](const QString &catalog, const QString &dir) {
        auto *t = new QTranslator(QCoreApplication::instance());
        // A catalog with no file for the locale, or one that loads empty, is discarded, so the
        // source texts show.
        if (!t->load(locale, catalog, QStringLiteral("_"), dir) || t->isEmpty()) {
            delete t;
            return false;
        }
        QCoreApplication::installTranslator(t);
        installed().append(t);
        loaded += catalog;
        return true;
    };
    QStringList seen;
    for (const QString &dir : translationDirs()) {
        const QStringList files = QDir(dir).entryList({QStringLiteral("*_*.qm")}, QDir::Files, QDir::Name);
        for (const QString &f : files) {
            // The catalog is the text before the first '_': "qvuteis_pt_BR.qm" gives "qvuteis".
            const QString catalog = f.section(u'_', 0, 0);
            // Once a catalog loaded from an earlier folder or file, later ones are skipped; a
            // failed load can still succeed with a later file.
            if (seen.contains(catalog))
                continue;
            if (install(catalog, dir))
                seen += catalog;
        }
    }
    if (withQt)
        install(QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return loaded;
}

} // namespace qvuteis
