// Process environment: Brazilian settings, InterBase server start, system queries.
#include "qFuncoes.h"
#include "qFuncoes_p.h"

#include "Database.h"
#include "Exceptions.h"
#include "Query.h"
#include "Table.h"
#include "FormatSettings.h"
#include "Registry.h"
#include "ShellProcess.h"
#include "Strings.h"
#include "SystemPaths.h"
#include "X11Windows.h"
#include "sql/ServerService_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
QString &passwordSetting()
{
    static QString p;
    return p;
}

void writeParams(db::TDatabase *banco, const QString &path)
{
    classes::TStringList &params = banco->Params();
    params.Clear();
    params.Add(QStringLiteral("PATH=") + path);
    params.Add(QStringLiteral("DEFAULT DRIVER=PARADOX"));
    params.Add(QStringLiteral("PASSWORD=") + DatabasePassword());
}
} // namespace

QString DatabasePassword()
{
    const QByteArray env = qgetenv("QVUTEIS_DB_PASSWORD");
    if (!env.isEmpty())
        return QString::fromUtf8(env);
    return passwordSetting().isEmpty() ? QStringLiteral("Zq") : passwordSetting();
}

void SetDatabasePassword(const QString &Password) { passwordSetting() = Password; }

void SetPrivateDir(const QString &Diretorio)
{
    const QString local = db::MapPath(Diretorio);
    if (!local.isEmpty())
        QDir().mkpath(local);
    if (local.isEmpty() || !QFileInfo(local).isDir())
        throw rtl::Exception(QStringLiteral("O diretório privado ") + Diretorio + QStringLiteral(" não pode ser criado"));
    db::Session()->SetPrivateDir(Diretorio);
}

void Inicializa(const QString &DirDados, const QString &DirPrivado, db::TDatabase *Banco, const QString &Texto,
                classes::TComponent *Form)
{
    Q_UNUSED(Texto);
    Q_UNUSED(Form);
    Banco->SetConnected(false);
    writeParams(Banco, DirDados);
    db::Session()->SetNetFileDir(QString());
    SetPrivateDir(DirPrivado + QLatin1Char('\\') + GetExeName());
    db::Session()->SetPrivateDir(DirPrivado);
    Banco->SetConnected(true);
}

void IniciaAmbiente(const QString &Drive, QString &Caminho, const QString &DirPrivado, db::TDatabase *Banco,
                    const QString &Texto, classes::TComponent *Form)
{
    Q_UNUSED(Texto);
    Q_UNUSED(Form);
    Caminho = Drive + QLatin1Char(':') + Caminho;
    Banco->SetConnected(false);
    writeParams(Banco, Caminho);
    db::Session()->SetNetFileDir(QString());
    db::Session()->SetPrivateDir(DirPrivado);
    Banco->SetConnected(true);
}

void FechaTabelasFormulario(classes::TComponent *Form)
{
    if (!Form)
        return;
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        classes::TComponent *c = Form->Components(i);
        if (auto *t = qobject_cast<db::TTable *>(c))
            t->Close();
        else if (auto *q = qobject_cast<db::TQuery *>(c))
            q->Close();
    }
}

void FechaTabelasSistema(db::TDatabase *Banco)
{
    db::TSession *s = db::Session();
    for (int i = 0; i < s->DatabaseCount(); ++i)
        s->Databases(i)->Close();
    s->SetActive(false);
    Banco->SetConnected(false);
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
    // An empty directory names no server and no program.
    if (serverDir.isEmpty())
        throw rtl::Exception(interbaseError());
    // The server runs when it answers on its service port as the server whose root is that folder.
    if (db::sql::ServerAnswersAsRoot(serverDir))
        return;
    // The guardian, else the server, of that folder (or of its bin folder),
    // started with that folder as its root.
    const QByteArray savedRoot = qgetenv("FIREBIRD");
    const bool hadRoot = qEnvironmentVariableIsSet("FIREBIRD");
    qputenv("FIREBIRD", QFile::encodeName(db::MapPath(serverDir)));
    bool started = false;
    for (const QString &program : {QStringLiteral("fbguard"), QStringLiteral("firebird")}) {
        for (const QString &folder : {QString(), QStringLiteral("bin/")}) {
            if (!started && os::StartProcess(serverDir + folder + program, {}).ok)
                started = true;
        }
    }
    if (hadRoot)
        qputenv("FIREBIRD", savedRoot);
    else
        qunsetenv("FIREBIRD");
    if (!started)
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
