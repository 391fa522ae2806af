#pragma once
// Loading the message catalogs of the library (and of Qt itself) for the
// user's language.
#include "qvglobal.h"

#include <QLocale>
#include <QStringList>

namespace qvuteis {

/// Installs into the application a translator for each catalog found in
/// translationDirs() (the library's own messages "qvuteis", and any other
/// catalog installed beside it, such as a program's) and Qt's own "qtbase"
/// catalog, for `locale` (by default the user's, from LANG / LC_MESSAGES).
/// A catalog without a file for the language is left out, so the English
/// source texts show. Called again, it replaces the translators it
/// installed before. Returns the catalogs loaded, e.g. {"qvuteis", "qtbase"}.
/// `withQt` false leaves Qt's catalog out (a plug-in in a host that has
/// its own). Needs a QCoreApplication.
QVUTEIS_EXPORT QStringList installTranslators(const QLocale &locale = QLocale(), bool withQt = true);

/// Removes the translators installTranslators() installed.
QVUTEIS_EXPORT void removeTranslators();

/// Folders searched for catalogs (<catalog>_<locale>.qm), first match
/// first: $QVUTEIS_TRANSLATIONS (folders separated by ':'), the installed
/// share/qvuteis/translations beside the library, and the build tree's.
QVUTEIS_EXPORT QStringList translationDirs();

} // namespace qvuteis
