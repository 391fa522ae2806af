// Prints what it reads from the version block of the file named by argv[0].
#include "VersionInfo.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 1)
        return 2;
    const os::VersionInfo info = os::ReadVersionInfo(QString::fromLocal8Bit(argv[0]));
    QList<quint32> tr;
    if (!info.QueryTranslations(QStringLiteral("\\VarFileInfo\\Translation"), &tr) || tr.isEmpty())
        return 1;
    const QString prefix = QStringLiteral("\\StringFileInfo\\") + os::VersionInfo::TableName(tr.first()) + u'\\';
    for (const char *key : {"ProductName", "FileVersion", "LegalCopyright", "Comments"}) {
        QString value;
        if (!info.QueryValue(prefix + QLatin1String(key), &value))
            return 1;
        std::printf("%s=%s\n", key, value.toUtf8().constData());
    }
    return 0;
}
