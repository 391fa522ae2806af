// qvdemo: a typical application built on qvuteis. It sets up the Brazilian
// conventions and the database environment, creates a sample company
// register when the data folder has none, lets the user choose a company,
// and opens a main window whose menu follows the user's access level.
//
// With no display (or with --screens) it walks through every form
// offscreen, writes a PNG of each and exits.
#include "Database.h"
#include "DemoData.h"
#include "Exceptions.h"
#include "FrmClientes.h"
#include "FrmPrincipal.h"
#include "PackageInfo.h"
#include "ScreenWalk.h"
#include "Traducao.h"
#include "StdCtrls.h"
#include "qFuncoes.h"
#include "qMostraEmpresa.h"
#include "yunitSobre.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <cstdio>

namespace {

// Settings gathered from the command line in main; nivel starts at Gerente, which matches the
// --nivel default of "2".
struct Options {
    bool screens = false;
    QString screensDir;
    QString dataDir;
    int nivel = demo::nivelGerente;
};

// True when either the X11 or the Wayland display variable is non-empty; main uses it before
// QApplication exists to decide on the offscreen platform.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Scans raw argv because the platform has to be chosen before QApplication parses anything. For
// the name "--screens" it matches "--screens" and "--screens=x" but not "--screens-dir", which has
// to be asked for by its own name.
bool argGiven(int argc, char **argv, const char *name)
{
    const QByteArray n(name);
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == n || a.startsWith(n + '='))
            return true;
    }
    return false;
}

// The company chosen: code, name and folder.
struct Empresa {
    QString codigo;
    QString nome;
    QString pasta;
};

// With --servidor, the database whose FIRMAS table is the register.
QString bancoEmpresas;

// The company list: the register in dataDir, shown modally; true with the
// company chosen when it closes with 1.
bool escolheEmpresa(const QString &dataDir, Empresa *escolhida)
{
    using qMostraEmpresa::frmMostraEmpresa;
    // The list form is created once and reused on later calls, such as the ones made through the
    // main window's OnTrocaEmpresa.
    if (!frmMostraEmpresa)
        new qMostraEmpresa::TfrmMostraEmpresa(vcl::Application()); // stores itself in frmMostraEmpresa
    // Every call points the connection at dataDir again and, when a server was opened, points the
    // FIRMAS table at that database.
    frmMostraEmpresa->AdsConnection1->SetConnectPath(dataDir);
    if (!bancoEmpresas.isEmpty())
        frmMostraEmpresa->ibdfirmas->SetDatabaseName(bancoEmpresas);
    frmMostraEmpresa->Fechar = QStringLiteral("Tela");
    frmMostraEmpresa->edtNomeEmpresa->SetText(QStringLiteral("qvdemo - Sistema de Demonstração"));
    frmMostraEmpresa->Ativar();
    // Any result other than mrOk, a cancel included, leaves escolhida untouched.
    if (frmMostraEmpresa->ShowModal() != vcl::mrOk)
        return false;
    escolhida->codigo = frmMostraEmpresa->FirmaAtual;
    escolhida->nome = frmMostraEmpresa->NomeEmpresaAtual;
    escolhida->pasta = frmMostraEmpresa->sdir;
    return true;
}

// Runs a local event loop for ms milliseconds so that pending paints and timers are processed
// before the caller goes on.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Writes one line to stdout in the local 8-bit encoding.
void print(const QString &text) { std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData()); }

int runWindows(demo::TfrmPrincipal *main, const Options &opt)
{
    // The lambda captures main and a copy of opt, so it stays valid after this function returns;
    // it lets the main window open the company list again.
    main->OnTrocaEmpresa = [main, opt] {
        Empresa e;
        if (escolheEmpresa(opt.dataDir, &e))
            main->MostraEmpresa(e.codigo, e.nome, e.pasta);
    };
    Empresa e;
    // When the first choice is cancelled, the program ends with 0 before the application loop
    // runs.
    if (!escolheEmpresa(opt.dataDir, &e))
        return 0;
    main->MostraEmpresa(e.codigo, e.nome, e.pasta);
    vcl::Application()->Run();
    return 0;
}

// The main window with one of its menus dropped down.
QImage menuPicture(vcl::TForm *form, vcl::TMenuItem *top)
{
    // The dropped menu is painted onto the window picture at the menu title's position. x is half
    // the frame width plus the title's left edge; y is half the frame width plus the caption
    // height and the menu bar height. Without a bar or a submenu, the plain window picture is
    // returned.
    QImage image = form->GrabWindow();
    auto *bar = form->Handle()->findChild<QMenuBar *>();
    QMenu *menu = top->Action()->menu();
    if (!bar || !menu)
        return image;
    // Polishing and resizing give the menu, which was never shown, its real size before the grab.
    menu->ensurePolished();
    menu->adjustSize();
    const QPixmap drop = menu->grab();
    const int border = form->FrameWidth() / 2;
    const QRect title = bar->actionGeometry(top->Action());
    QPainter p(&image);
    p.drawPixmap(border + title.left(), border + vcl::TForm::CaptionHeight + form->MenuHeight(), drop);
    return image;
}

void answer(vcl::TForm *form, int result) { form->SetModalResult(result); }

// Types into the focused edit of a modal form, then confirms it.
void typeAndConfirm(vcl::TForm *form, const QString &text)
{
    // The text goes to whichever control has focus when that control is an edit; otherwise nothing
    // is typed, but the form is still confirmed with mrOk.
    if (auto *edit = qobject_cast<vcl::TEdit *>(vcl::Screen()->ActiveControl()))
        edit->SetText(text);
    form->SetModalResult(vcl::mrOk);
}

int runScreens(demo::TfrmPrincipal *main, const Options &opt)
{
    // Every picture goes to screensDir, which is created first; each Run lists its modal forms in
    // the order they are expected to appear.
    QDir().mkpath(opt.screensDir);
    demo::ScreenWalk walk(opt.screensDir);
    using Step = demo::ScreenWalk::Step;

    // The company list, its options panel, the edit form reached through
    // "Alterar" (left with Cancelar), then the first company chosen.
    Empresa e;
    bool chosen = false;
    // The steps nest. Clicking Alterar inside the first answer opens the code prompt, and
    // confirming the prompt with "2" opens the register form. Only after that form is cancelled
    // does the Alterar click return and the list get confirmed.
    walk.Run([&] { chosen = escolheEmpresa(opt.dataDir, &e); },
             {Step{QStringLiteral("01_empresas"),
                   [&walk](vcl::TForm *f) {
                       auto *lista = static_cast<qMostraEmpresa::TfrmMostraEmpresa *>(f);
                       lista->HabilitaOpcF3(true);
                       walk.Save(f, QStringLiteral("01_empresas_opcoes"));
                       lista->btnAlterar->Click();
                       lista->HabilitaOpcF3(false);
                       lista->btnConfirma->Click();
                   }},
              Step{QStringLiteral("01_empresas_codigo"),
                   [](vcl::TForm *f) { typeAndConfirm(f, QStringLiteral("2")); }},
              Step{QStringLiteral("01_empresas_cadastro"), [](vcl::TForm *f) { answer(f, vcl::mrCancel); }}});
    // The walk goes on without a choice; the customers form below is shown only when PastaEmpresa
    // is not empty.
    if (chosen)
        main->MostraEmpresa(e.codigo, e.nome, e.pasta);
    else
        std::fprintf(stderr, "qvdemo: no company was chosen\n");

    main->Show();
    // Each level is applied before its pictures because the menu items follow it; the level from
    // --nivel is restored afterwards.
    main->AplicaNivel(demo::nivelOperador);
    // The short wait lets the newly shown window paint before its first picture.
    wait(50);
    walk.Save(main, QStringLiteral("02_principal_operador"));
    walk.Save(menuPicture(main, main->mnuUtilitarios), QStringLiteral("02_principal_operador_menu"));
    main->AplicaNivel(demo::nivelAdministrador);
    walk.Save(main, QStringLiteral("03_principal_administrador"));
    walk.Save(menuPicture(main, main->mnuUtilitarios), QStringLiteral("03_principal_administrador_menu"));
    main->AplicaNivel(opt.nivel);

    if (!main->PastaEmpresa().isEmpty()) {
        demo::TfrmClientes clientes(vcl::Application(), main->PastaEmpresa());
        // Sample values fill the form so that its picture shows a complete record.
        clientes.edtCodigo->SetText(QStringLiteral("15"));
        clientes.edtNome->SetText(QStringLiteral("Maria da Conceição Gonçalves"));
        clientes.edtNascimento->SetDateText(QStringLiteral("15/03/1985"));
        clientes.Show();
        wait(50);
        walk.Save(&clientes, QStringLiteral("04_clientes"));
        clientes.edtNome->SetText(QString());
        // The check of a missing name, answered without storing anything.
        walk.Run([&] { clientes.Grava(); },
                 {Step{QStringLiteral("05_clientes_aviso"), [](vcl::TForm *f) { answer(f, vcl::mrOk); }}});
        clientes.Close();
    }

    // One menu click opens five modal forms in turn. The steps must list them in that order, since
    // each answer is what lets the next form appear.
    walk.Run([&] { main->mnuMensagens->Click(); },
             {Step{QStringLiteral("06_confirma"), [](vcl::TForm *f) { answer(f, vcl::mrYes); }},
              Step{QStringLiteral("07_informacao"), [](vcl::TForm *f) { answer(f, vcl::mrOk); }},
              Step{QStringLiteral("08_relatorio"), [](vcl::TForm *f) { answer(f, vcl::mrYes); }},
              Step{QStringLiteral("09_consulta"),
                   [](vcl::TForm *f) { typeAndConfirm(f, QStringLiteral("João")); }},
              Step{QStringLiteral("10_mensagem"), [](vcl::TForm *f) { answer(f, vcl::mrOk); }}});
    // The third field, 2200, is the time in ms the countdown notice stays open before its picture
    // is taken.
    walk.Run([&] { main->mnuAvisoTempo->Click(); },
             {Step{QStringLiteral("11_aviso_contagem"), [](vcl::TForm *f) { answer(f, vcl::mrOk); }, 2200}});
    walk.Run([&] { main->mnuNivel->Click(); },
             {Step{QStringLiteral("12_nivel_acesso"), [](vcl::TForm *f) { typeAndConfirm(f, QStringLiteral("3")); }}});
    walk.Run([&] { main->mnuConfiguracoes->Click(); },
             {Step{QStringLiteral("13_configuracoes"), [](vcl::TForm *f) { answer(f, vcl::mrOk); }}});
    walk.Run([&] { main->mnuSobre->Click(); },
             {Step{QStringLiteral("14_sobre"), [](vcl::TForm *f) { answer(f, vcl::mrOk); }}});
    main->Hide();

    for (const QString &err : walk.Errors())
        std::fprintf(stderr, "qvdemo: %s\n", err.toLocal8Bit().constData());
    print(QStringLiteral("qvdemo: %1 telas gravadas em %2")
              .arg(walk.Written().size())
              .arg(QDir(opt.screensDir).absolutePath()));
    // Exits with 1 when any save or run recorded an error.
    return walk.Errors().isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display the forms are drawn offscreen and pictured.
    const bool screensAsked = argGiven(argc, argv, "--screens") || argGiven(argc, argv, "--screens-dir");
    // The platform has to be set before QApplication is constructed. A QT_QPA_PLATFORM set by the
    // user is left as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (screensAsked || !hasDisplay()))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("qvuteis"));
    QCoreApplication::setApplicationName(QStringLiteral("qvdemo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Demonstração da biblioteca qvuteis."));
    parser.addHelpOption();
    QCommandLineOption screensOpt(QStringLiteral("screens"),
                                  QStringLiteral("Percorre todas as telas fora da tela e grava um PNG de cada."));
    QCommandLineOption screensDirOpt(QStringLiteral("screens-dir"),
                                     QStringLiteral("Pasta dos PNG (padrão: qvdemo-screens na pasta atual)."),
                                     QStringLiteral("pasta"));
    QCommandLineOption dataOpt(QStringLiteral("data"),
                               QStringLiteral("Pasta de dados (padrão: a pasta de dados do usuário)."),
                               QStringLiteral("pasta"));
    QCommandLineOption nivelOpt(QStringLiteral("nivel"),
                                QStringLiteral("Nível de acesso inicial: 1 Operador, 2 Gerente, 3 Administrador."),
                                QStringLiteral("n"), QStringLiteral("2"));
    QCommandLineOption servidorOpt(QStringLiteral("servidor"),
                                   QStringLiteral("Cadastro de empresas (tabela FIRMAS) num banco Firebird: "
                                                  "host[/porta]:caminho. A senha vem de QVUTEIS_FB_PASSWORD."),
                                   QStringLiteral("banco"));
    QCommandLineOption usuarioOpt(QStringLiteral("usuario"), QStringLiteral("Usuário do servidor (padrão: SYSDBA)."),
                                  QStringLiteral("nome"), QStringLiteral("SYSDBA"));
    parser.addOptions({screensOpt, screensDirOpt, dataOpt, nivelOpt, servidorOpt, usuarioOpt});
    parser.process(app);

    Options opt;
    const QString platform = QGuiApplication::platformName();
    // Screens mode is also used when the platform ended up as offscreen or minimal, whether it was
    // picked above for want of a display or set by the user.
    opt.screens = parser.isSet(screensOpt) || parser.isSet(screensDirOpt) || platform == QLatin1String("offscreen")
                  || platform == QLatin1String("minimal");
    opt.screensDir = parser.isSet(screensDirOpt) ? parser.value(screensDirOpt)
                                                 : QDir::current().filePath(QStringLiteral("qvdemo-screens"));
    // The default data folder is "dados" under the per-user application data location, which
    // depends on the organization and application names set above.
    opt.dataDir = parser.isSet(dataOpt)
                      ? QDir(parser.value(dataOpt)).absolutePath()
                      : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/dados");
    bool ok = false;
    opt.nivel = parser.value(nivelOpt).toInt(&ok);
    // A value that is not a number, or is outside 1 to 3, ends the program with exit code 2 before
    // any setup.
    if (!ok || opt.nivel < demo::nivelOperador || opt.nivel > demo::nivelAdministrador) {
        std::fprintf(stderr, "qvdemo: --nivel must be 1, 2 or 3\n");
        return 2;
    }

    Initialize();
    int rc = 0;
    try {
        qFuncoes::ConfiguraAmbiente();
        if (!demo::InstalaPortugues())
            std::fprintf(stderr, "qvdemo: as mensagens da plataforma ficam em inglês (tradução não carregada)\n");
        vcl::Application()->SetTitle(QStringLiteral("qvdemo"));
        // A true result means the sample register was created in dataDir; it only selects which
        // message is printed.
        if (demo::CriaDadosExemplo(opt.dataDir))
            print(QStringLiteral("qvdemo: empresas de exemplo criadas em %1").arg(opt.dataDir));
        else
            print(QStringLiteral("qvdemo: pasta de dados %1").arg(opt.dataDir));
        // banco lives until the end of the try block, so it outlasts both run modes and the
        // closing of its tables.
        db::TDatabase banco;
        banco.SetDatabaseName(QStringLiteral("DEMO"));
        const QString privado = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        qFuncoes::Inicializa(opt.dataDir, privado, &banco, QString(), nullptr);
        db::TDatabase servidor;
        if (parser.isSet(servidorOpt)) {
            servidor.SetDatabaseName(QStringLiteral("QVSERVIDOR"));
            servidor.SetDriverName(QStringLiteral("INTRBASE"));
            servidor.SetLoginPrompt(false);
            servidor.Params().Add(QStringLiteral("SERVER NAME=") + parser.value(servidorOpt));
            servidor.Params().Add(QStringLiteral("USER NAME=") + parser.value(usuarioOpt));
            servidor.Open();
            // escolheEmpresa reads bancoEmpresas, so it must be set before the first company list
            // opens.
            bancoEmpresas = servidor.DatabaseName();
            print(QStringLiteral("qvdemo: cadastro de empresas no servidor %1").arg(parser.value(servidorOpt)));
        }

        demo::TfrmPrincipal *main = nullptr;
        // main starts as null and is dereferenced right after, so CreateForm must set it.
        vcl::Application()->CreateForm(main);
        main->PastaDados = opt.dataDir;
        // Applying the level before either mode makes the menu match --nivel from the start.
        main->AplicaNivel(opt.nivel);
        rc = opt.screens ? runScreens(main, opt) : runWindows(main, opt);
        // The tables of the main form are closed before those of the system database.
        qFuncoes::FechaTabelasFormulario(main);
        qFuncoes::FechaTabelasSistema(&banco);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qvdemo: %s\n", e.what());
        rc = 1;
    }
    // Finalize runs after the try block, including when an exception was caught.
    Finalize();
    return rc;
}
