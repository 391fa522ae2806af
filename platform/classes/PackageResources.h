#pragma once
// Resources compiled into the package: bitmaps/*.bmp and forms/*.qfm under
// the resource prefix ":/qvuteis".
#include "qvglobal.h"

#include <QString>
#include <QStringList>

namespace classes {

/// Path (":/qvuteis/<folder>/<file>") of the package resource `name` with
/// `suffix` (e.g. ".bmp"), the name matched regardless of case; empty when
/// there is none. Names holding a path separator match nothing.
QVUTEIS_EXPORT QString PackageResourcePath(const QString &folder, const QString &name, const QString &suffix);

/// Names (without suffix) of the package resources of a folder, sorted.
QVUTEIS_EXPORT QStringList PackageResourceNames(const QString &folder, const QString &suffix);

/// Suffix of form description resources.
inline constexpr char FormResourceSuffix[] = ".qfm";

} // namespace classes
