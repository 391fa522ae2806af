// Process environment: Brazilian settings, InterBase server start, system queries.
#include "qFuncoes.h"
#include "qFuncoes_p.h"

#include "Exceptions.h"
#include "FormatSettings.h"
#include "Registry.h"
#include "ShellProcess.h"
#include "Strings.h"
#include "SystemPaths.h"
#include "X11Windows.h"

namespace qFuncoes {

void ConfiguraAmbiente()
{
    rtl::TFormatSettings &fs = rtl::FormatSettings();
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ThousandSeparator = QLatin1Char('.');
    fs.TwoDigitYearCenturyWindow = 50;
    // The Brazilian date separator, whatever the machine's locale uses.
    fs.DateSeparator = QLatin1Char('/');
}

namespace {
const QString kInterbaseKey = QStringLiteral("SOFTWARE\\Interbase Corp\\Interbase\\CurrentVersion");

QString interbaseError()
{
    return QStringLiteral("O Interbase não está instalado ou não está \rregistrado corretamente no regedit do Windows!!!");
}
} // namespace

void IBSCExecute()
{
    QString serverDir;
    {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        if (!reg.OpenKeyReadOnly(kInterbaseKey))
            throw rtl::Exception(interbaseError());
        if (reg.ValueExists(QStringLiteral("ServerDirectory")))
            serverDir = reg.ReadString(QStringLiteral("ServerDirectory")).left(256);
        reg.CloseKey();
    }
    if (os::FindWindowByClass(QStringLiteral("IB_Guard")) || os::FindWindowByClass(QStringLiteral("IB_Server")))
        return;
    // An empty directory names no program: nothing to start.
    if (!serverDir.isEmpty()) {
        if (os::StartProcess(serverDir + QStringLiteral("ibguard.exe"), {}).ok)
            return;
        if (os::StartProcess(serverDir + QStringLiteral("ibserver.exe"), {}).ok)
            return;
    }
    throw rtl::Exception(interbaseError());
}

QString detail::ExeBaseName(const QString &path)
{
    const QString name = rtl::ExtractFileName(path);
    const QString ext = rtl::ExtractFileExt(name);
    if (!ext.isEmpty()) {
        const int p = rtl::Pos(ext, name);
        if (p > 0)
            return name.left(p - 1);
    }
    return name;
}

QString GetExeName() { return detail::ExeBaseName(os::ExeName()); }

QString PegaDiretorioTmp() { return os::TempPath(); }

QString LogUser()
{
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(QStringLiteral("Network\\Logon")))
        return QString();
    return reg.ValueExists(QStringLiteral("username")) ? reg.ReadString(QStringLiteral("username")) : QString();
}

bool TemDiscoNoDrive(QChar Drive)
{
    ushort code = Drive.unicode();
    if (code >= 'a')
        code -= 32;
    if (os::DiskSize(int(code) - 64) == -1) {
        os::Beep();
        return false;
    }
    return true;
}

} // namespace qFuncoes
