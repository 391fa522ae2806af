#pragma once
// Helpers shared by the widgets of this folder.
#include <QImage>
#include <QString>

/// The package bitmap `name` with its transparent colour (the bottom-left
/// pixel) left out; a null image when the package has none of that name.
QImage qvPackageImage(const QString &name);
