#include "SystemPaths.h"
#include "Registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace os {

QString TempPath()
{
    QString dir = qEnvironmentVariable("TMPDIR");
    if (dir.isEmpty())
        dir = QStringLiteral("/tmp");
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString ExeName()
{
    char buf[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0)
        return QString();
    return QFile::decodeName(QByteArray(buf, int(n)));
}

QString DriveRoot(QChar letter)
{
    const QChar up = letter.toUpper();
    if (up < u'A' || up > u'Z')
        return QString();
    QString folder = qEnvironmentVariable(QByteArray("QVUTEIS_DRIVE_") + char(up.unicode()));
    if (folder.isEmpty()) {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            TRegistry reg(root);
            if (reg.OpenKeyReadOnly(QStringLiteral("Software\\qvuteis\\Drives"))) {
                folder = reg.ReadString(QString(up));
                if (!folder.isEmpty())
                    break;
            }
        }
    }
    if (folder.isEmpty())
        return QString();
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

namespace {

QString driveFolder(int drive)
{
    if (drive == 0)
        return QDir::currentPath();
    if (drive < 1 || drive > 26)
        return QString();
    return DriveRoot(QChar(u'A' + drive - 1));
}

bool fsStats(int drive, struct statvfs *st)
{
    const QString folder = driveFolder(drive);
    if (folder.isEmpty())
        return false;
    const QByteArray f = QFile::encodeName(folder);
    struct stat info;
    if (stat(f.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || access(f.constData(), R_OK | X_OK) != 0)
        return false;
    return statvfs(f.constData(), st) == 0;
}

} // namespace

qint64 DiskSize(int drive)
{
    struct statvfs st;
    if (!fsStats(drive, &st))
        return -1;
    return qint64(st.f_blocks) * qint64(st.f_frsize);
}

qint64 DiskFree(int drive)
{
    struct statvfs st;
    if (!fsStats(drive, &st))
        return -1;
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

QString MapDosPath(const QString &path, const QString &relativeTo)
{
    if (path.isEmpty() || path.startsWith(u'/'))
        return path;

    QString base;   // folder the result starts with ("" = a relative result)
    QString rest = path;
    if (path.size() >= 2 && path[1] == u':' && path[0].unicode() < 128 && path[0].isLetter()) {
        base = DriveRoot(path[0]);
        if (base.isEmpty())
            return QString();
        rest = path.mid(2);
    }
    rest.replace(u'\\', u'/');
    if (base.isEmpty() && rest.startsWith(u'/'))
        base = QStringLiteral("/");
    const bool trailing = rest.endsWith(u'/');
    while (rest.startsWith(u'/'))
        rest.remove(0, 1);
    // Where a relative result is looked at.
    const QString anchor = relativeTo.isEmpty() ? QStringLiteral(".") : relativeTo;

    QString result = base;
    bool resolving = true;
    const QStringList parts = rest.split(u'/');
    for (const QString &part : parts) {
        if (part.isEmpty())
            continue; // doubled or trailing separator
        QString name = part;
        const QString dirPath = base.isEmpty() ? (result.isEmpty() ? anchor : anchor + u'/' + result) : result;
        if (resolving && part != QLatin1String(".") && part != QLatin1String("..")) {
            const QDir dir(dirPath);
            if (!QFileInfo::exists(dir.filePath(part))) {
                resolving = false;
                const QStringList entries = dir.entryList(
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
                for (const QString &e : entries) {
                    if (e.compare(part, Qt::CaseInsensitive) == 0) {
                        name = e;
                        resolving = true;
                        break;
                    }
                }
            }
        }
        if (result.isEmpty())
            result = name;
        else if (result.endsWith(u'/'))
            result += name;
        else
            result += u'/' + name;
    }
    if (trailing && !result.endsWith(u'/'))
        result += u'/';
    return result;
}

void Beep()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
            QApplication::beep();
            return;
        }
        Q_UNUSED(app);
    }
    int fd = -1;
    if (isatty(STDERR_FILENO))
        fd = STDERR_FILENO;
    else if (isatty(STDOUT_FILENO))
        fd = STDOUT_FILENO;
    if (fd >= 0) {
        const char bel = '\a';
        while (::write(fd, &bel, 1) < 0 && errno == EINTR) {
        }
    }
}

} // namespace os
