#include "PackageResources.h"

#include "FormDescription.h"

#include <QDir>
#include <QFile>
#include <mutex>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initPackageResources()
{
#ifdef QV_HAVE_PACKAGE_RESOURCES
    Q_INIT_RESOURCE(qvuteis_resources);
#endif
}

namespace classes {

static void ensureResources()
{
    static std::once_flag once;
    std::call_once(once, initPackageResources);
}

static QString folderPath(const QString &folder) { return QStringLiteral(":/qvuteis/") + folder; }

QString PackageResourcePath(const QString &folder, const QString &name, const QString &suffix)
{
    ensureResources();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    const QString dir = folderPath(folder);
    const QString exact = dir + QLatin1Char('/') + name + suffix;
    if (QFile::exists(exact))
        return exact;
    const QString wanted = name + suffix;
    const QStringList files = QDir(dir).entryList(QDir::Files);
    for (const QString &f : files)
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir + QLatin1Char('/') + f;
    return {};
}

QStringList PackageResourceNames(const QString &folder, const QString &suffix)
{
    ensureResources();
    QStringList names;
    const QStringList files = QDir(folderPath(folder)).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &f : files)
        if (f.endsWith(suffix, Qt::CaseInsensitive))
            names << f.left(f.size() - suffix.size());
    return names;
}

QByteArray FormResourceText(const QString &name)
{
    const QString path = PackageResourcePath(QStringLiteral("forms"), name, QString::fromLatin1(FormResourceSuffix));
    if (path.isEmpty())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void ReadComponentResource(TComponent *root, const QString &name)
{
    const QString path = PackageResourcePath(QStringLiteral("forms"), name, QString::fromLatin1(FormResourceSuffix));
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
    const QByteArray text = f.readAll();
    try {
        ReadComponent(root, text);
    } catch (const EReadError &e) {
        // Name the resource, keep the line.
        throw EReadError(e.Line(), QStringLiteral("%1: %2").arg(name, e.Reason()));
    }
}

} // namespace classes
