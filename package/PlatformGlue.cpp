// Connects platform pieces that do not know each other: the data layer reads
// DOS-style paths through the drive-letter map of the operating-system layer.
#include "Database.h"
#include "SystemPaths.h"

namespace {
const bool pathMapperInstalled = [] {
    db::SetPathMapper([](const QString &path) {
        // Applications join folders with backslashes, local ones too.
        QString p = path;
        if (p.startsWith(QLatin1Char('/')))
            p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return os::MapDosPath(p);
    });
    return true;
}();
} // namespace
