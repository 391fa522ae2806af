// Process, task bar and TCP port helpers.
#include "qFuncoes.h"

#include "Exceptions.h"
#include "ShellProcess.h"
#include "TcpPort.h"
#include "X11Windows.h"

#include <QByteArray>

namespace qFuncoes {

void Run(const QString &Verb, const QString &FileName, const QString &Params, const QString &Dir, int ShowCmd,
         bool Wait)
{
    const os::ShellExecuteResult r = os::ShellExecute(Verb, FileName, Params, Dir, ShowCmd, Wait);
    if (r.ok())
        return;
    QString msg;
    switch (r.code) {
    case 2: msg = QStringLiteral("File \"%1\" not found").arg(FileName); break;
    case 3: msg = QStringLiteral("Path \"%1\" not found").arg(Dir); break;
    case 5: msg = QStringLiteral("Access denied"); break;
    case 11: msg = QStringLiteral("Invalid executable format"); break;
    case 28:
    case 29:
    case 30: msg = QStringLiteral("DDE transaction error"); break;
    case 31: msg = QStringLiteral("No associated program found"); break;
    default: msg = rtl::SysErrorMessage(r.osError); break;
    }
    throw rtl::Exception(msg);
}

QString TaskBarClass()
{
    const QByteArray env = qgetenv("QVUTEIS_TASKBAR_CLASS");
    return env.isEmpty() ? QStringLiteral("Shell_TrayWnd") : QString::fromLocal8Bit(env);
}

void EscondeTaskBar(bool Mostra)
{
    const os::WindowId w = os::FindWindowByClass(TaskBarClass());
    if (w)
        os::ShowWindow(w, Mostra ? os::SW_RESTORE : os::SW_HIDE);
}

bool ChecaTCPPort(const QByteArray &Host, uint16_t Port, int TimeOut)
{
    return os::CheckTcpPort(QString::fromLatin1(Host), Port, TimeOut);
}

} // namespace qFuncoes
