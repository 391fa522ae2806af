// The about component and form: texts from the properties or from the version
// information of the running executable, the vendor's lines and logo, the one
// reused form, its look and its link labels.
#include "ClassRegistry.h"
#include "PackageInfo.h"
#include "VclTesting.h"
#include "Units.h"
#include "ySobre.h"
#include "yunitSobre.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using ySobre::TySobre;
using yunitSobre::frmSobre;
using yunitSobre::TfrmSobre;

class TstYSobre : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void automaticFromOwnExecutable();
    void fromProperties_data();
    void fromProperties();
    void automaticAfterProperties();
    void vendorSettings();
    void logo();
    void formLayout();
    void linkCursors();
    void showAndClose();
    void otherExecutables_data();
    void otherExecutables();
    void registration();
};

void TstYSobre::initTestCase()
{
    for (const char *v : {"QVUTEIS_SOBRE_TELEFONE", "QVUTEIS_SOBRE_EMAIL", "QVUTEIS_SOBRE_URL", "QVUTEIS_SOBRE_LOGO"})
        qunsetenv(v);
    Initialize();
}

void TstYSobre::cleanupTestCase() { Finalize(); }

void TstYSobre::automaticFromOwnExecutable()
{
    TySobre sobre(vcl::Application());
    sobre.SetInfoAutomatica(true);
    // Properties are ignored in the automatic mode.
    sobre.SetNomeSoftware(QStringLiteral("não usado"));
    QCOMPARE(sobre.RetornaVersao(), QStringLiteral("3.2.1.0"));
    TfrmSobre *const first = frmSobre;
    QVERIFY(first);
    QVERIFY(!first->Visible());
    QCOMPARE(first->Owner(), vcl::Application());
    QCOMPARE(sobre.RetornaNome(), QStringLiteral("Sistema de Teste"));
    QCOMPARE(sobre.RetornaCopyright(), QStringLiteral("Copyright © Vaxel"));
    // Only the first "#" becomes a line break.
    QCOMPARE(sobre.RetornaComentario(), QStringLiteral("primeira\rsegunda#terceira"));
    QCOMPARE(first->LbComentario->Lines(), QStringList({QStringLiteral("primeira"), QStringLiteral("segunda#terceira")}));
    QCOMPARE(first->LbTel->Caption(), yunitSobre::VendorPhoneLine());
    // A second component reuses the same form.
    TySobre other(vcl::Application());
    other.CriaTela();
    QCOMPARE(frmSobre, first);
}

void TstYSobre::fromProperties_data()
{
    QTest::addColumn<QStringList>("props"); // nome, versão, copyright, comentário, telefone, email, URL
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("url");
    const QStringList empty{{}, {}, {}, {}, {}, {}, {}};
    QTest::newRow("all empty") << empty << QStringLiteral("Telefone: ") << yunitSobre::VendorEmailLine()
                               << yunitSobre::VendorUrlLine();
    QTest::newRow("all set") << QStringList{QStringLiteral("Estoque"), QStringLiteral("2.0"), QStringLiteral("© Loja"),
                                            QStringLiteral("sem#quebra"), QStringLiteral("(11) 5555-0101"),
                                            QStringLiteral("x"), QStringLiteral("www.loja.com.br")}
                             << QStringLiteral("Telefone: (11) 5555-0101") << QStringLiteral("email: x")
                             << QStringLiteral("URL: www.loja.com.br");
    QStringList onlyUrl = empty;
    onlyUrl[6] = QStringLiteral("y");
    QTest::newRow("url only") << onlyUrl << QStringLiteral("Telefone: ") << yunitSobre::VendorEmailLine()
                              << QStringLiteral("URL: y");
}

void TstYSobre::fromProperties()
{
    QFETCH(QStringList, props);
    QFETCH(QString, tel);
    QFETCH(QString, email);
    QFETCH(QString, url);
    TySobre sobre(vcl::Application());
    sobre.SetNomeSoftware(props[0]);
    sobre.SetVersao(props[1]);
    sobre.SetCopyright(props[2]);
    sobre.SetComentario(props[3]);
    sobre.Settelefone(props[4]);
    sobre.Setemail(props[5]);
    sobre.SetURL(props[6]);
    QCOMPARE(sobre.RetornaNome(), props[0]);
    QCOMPARE(sobre.RetornaVersao(), props[1]);
    QCOMPARE(sobre.RetornaCopyright(), props[2]);
    // The comment property is shown as it stands: no "#" split.
    QCOMPARE(sobre.RetornaComentario(), props[3]);
    QCOMPARE(frmSobre->LbTel->Caption(), tel);
    QCOMPARE(frmSobre->Lbemail->Caption(), email);
    QCOMPARE(frmSobre->Lburl->Caption(), url);
}

void TstYSobre::automaticAfterProperties()
{
    // Every call refills the reused form: a property fill does not linger.
    TySobre sobre(vcl::Application());
    sobre.Settelefone(QStringLiteral("123"));
    sobre.Setemail(QStringLiteral("a@b"));
    sobre.CriaTela();
    QCOMPARE(frmSobre->LbTel->Caption(), QStringLiteral("Telefone: 123"));
    sobre.SetInfoAutomatica(true);
    sobre.Setemail(QString());
    QCOMPARE(sobre.RetornaNome(), QStringLiteral("Sistema de Teste"));
    QCOMPARE(frmSobre->LbTel->Caption(), yunitSobre::VendorPhoneLine());
    QCOMPARE(frmSobre->Lbemail->Caption(), yunitSobre::VendorEmailLine());
    sobre.SetInfoAutomatica(false);
    sobre.SetNomeSoftware(QStringLiteral("Outro"));
    QCOMPARE(sobre.RetornaNome(), QStringLiteral("Outro"));
}

void TstYSobre::vendorSettings()
{
    QCOMPARE(yunitSobre::VendorPhoneLine(), QStringLiteral("Telefone: (00) 0000-0000"));
    QCOMPARE(yunitSobre::VendorEmailLine(), QStringLiteral("email: suporte@qvuteis.example"));
    QCOMPARE(yunitSobre::VendorUrlLine(), QStringLiteral("URL: https://qvuteis.example"));
    qputenv("QVUTEIS_SOBRE_TELEFONE", "(51) 3333-4444");
    qputenv("QVUTEIS_SOBRE_EMAIL", "atendimento@empresa.com.br");
    qputenv("QVUTEIS_SOBRE_URL", "https://empresa.com.br");
    TySobre sobre(vcl::Application());
    sobre.SetInfoAutomatica(true);
    sobre.CriaTela();
    const QString tel = frmSobre->LbTel->Caption();
    const QString email = frmSobre->Lbemail->Caption();
    const QString url = frmSobre->Lburl->Caption();
    for (const char *v : {"QVUTEIS_SOBRE_TELEFONE", "QVUTEIS_SOBRE_EMAIL", "QVUTEIS_SOBRE_URL"})
        qunsetenv(v);
    QCOMPARE(tel, QStringLiteral("Telefone: (51) 3333-4444"));
    QCOMPARE(email, QStringLiteral("email: atendimento@empresa.com.br"));
    QCOMPARE(url, QStringLiteral("URL: https://empresa.com.br"));
}

void TstYSobre::logo()
{
    {
        TfrmSobre form(nullptr);
        QVERIFY(!form.Image1->Picture()->Empty());
        QCOMPARE(form.Image1->Picture()->Width(), 209);
        QCOMPARE(form.Image1->Picture()->Height(), 137);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("logo.png"));
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(file));
    qputenv("QVUTEIS_SOBRE_LOGO", file.toUtf8());
    std::unique_ptr<TfrmSobre> own(new TfrmSobre(nullptr));
    const QString missing = dir.filePath(QStringLiteral("não-existe.png"));
    qputenv("QVUTEIS_SOBRE_LOGO", missing.toUtf8());
    std::unique_ptr<TfrmSobre> fallback(new TfrmSobre(nullptr));
    qunsetenv("QVUTEIS_SOBRE_LOGO");
    QCOMPARE(own->Image1->Picture()->Width(), 40);
    QCOMPARE(own->Image1->Picture()->Height(), 30);
    // Stretched to the box.
    QVERIFY(own->Image1->Stretch());
    QCOMPARE(own->Image1->DestRect(), vcl::Rect(0, 0, 209, 137));
    QCOMPARE(fallback->Image1->Picture()->Width(), 209);
}

void TstYSobre::formLayout()
{
    TySobre sobre(vcl::Application());
    sobre.CriaTela();
    TfrmSobre *f = frmSobre;
    QCOMPARE(f->Caption(), QStringLiteral("Sobre o Sistema"));
    QCOMPARE(f->Width(), 450);
    QCOMPARE(f->Height(), 310);
    QCOMPARE(f->BorderIcons(), vcl::TBorderIcons(vcl::biSystemMenu));
    QCOMPARE(f->Position(), vcl::poDesktopCenter);
    QCOMPARE(f->Panel2->Height(), 51);
    QCOMPARE(f->Panel2->Align(), vcl::alBottom);
    QCOMPARE(f->Panel1->Top() + f->Panel1->Height(), f->Panel2->Top());
    QCOMPARE(f->Image1->BoundsRect(), vcl::Bounds(8, 8, 209, 137));
    QCOMPARE(f->BitBtn1->BoundsRect(), vcl::Bounds(169, 7, 75, 34));
    QCOMPARE(f->BitBtn1->Kind(), vcl::bkOK);
    const struct {
        vcl::TLabel *label;
        int left, top;
        const char *caption;
    } labels[] = {{f->Label1, 224, 24, "Nome do Software:"}, {f->Label2, 224, 56, "Versão:"},
                  {f->Label3, 224, 86, "Copyright:"},         {f->Label4, 12, 151, "Comentários:"},
                  {f->LbNome, 336, 24, nullptr},               {f->LbVersao, 296, 56, nullptr},
                  {f->LbCopy, 297, 86, nullptr},               {f->LbTel, 224, 113, nullptr},
                  {f->LbComentario, 92, 151, nullptr},         {f->Lbemail, 102, 184, nullptr},
                  {f->Lburl, 101, 204, nullptr}};
    for (const auto &l : labels) {
        QCOMPARE(l.label->Left(), l.left);
        QCOMPARE(l.label->Top(), l.top);
        QVERIFY(l.label->Font()->Style() & vcl::fsBold);
        if (l.caption)
            QCOMPARE(l.label->Caption(), QString::fromUtf8(l.caption));
    }
    for (vcl::TLabel *link : {f->Lbemail, f->Lburl}) {
        QCOMPARE(link->Font()->Color(), int(vcl::clBlue));
        QVERIFY(link->Font()->Style() & vcl::fsUnderline);
    }
}

void TstYSobre::linkCursors()
{
    TySobre sobre(vcl::Application());
    sobre.CriaTela();
    TfrmSobre *f = frmSobre;
    QVERIFY(f->Lbemail->OnMouseMove && f->Lburl->OnMouseMove && f->Panel1->OnMouseMove && f->OnMouseMove);
    QVERIFY(vcl::testing::showActive(f));
    struct Hide {
        TfrmSobre *f;
        ~Hide() { f->Hide(); }
    } hide{f};
    QWindow *window = f->Handle()->windowHandle();
    // The pointer moves through the window, no button held.
    auto moveTo = [window](vcl::TControl *c, QPoint at) {
        QWidget *w = c->Handle();
        QTest::mouseMove(window, w->mapTo(w->window(), at));
        QCoreApplication::processEvents();
    };
    auto centre = [](vcl::TControl *c) { return c->Handle()->rect().center(); };
    // A point of the panel outside its children.
    QPoint panelPoint;
    for (int y = f->Panel1->Height() - 4; y > 4 && panelPoint.isNull(); y -= 3)
        for (int x = f->Panel1->Width() - 4; x > 4 && panelPoint.isNull(); x -= 7)
            if (f->Panel1->Handle()->childAt(x, y) == nullptr)
                panelPoint = QPoint(x, y);
    QVERIFY(!panelPoint.isNull());
    moveTo(f->Lburl, centre(f->Lburl));
    QCOMPARE(f->Lbemail->Cursor(), int(vcl::crHandPoint));
    QCOMPARE(f->Lburl->Cursor(), int(vcl::crHandPoint));
    moveTo(f->Panel1, panelPoint);
    QCOMPARE(f->Lbemail->Cursor(), int(vcl::crDefault));
    moveTo(f->Lbemail, centre(f->Lbemail));
    QCOMPARE(f->Lbemail->Cursor(), int(vcl::crHandPoint));
    moveTo(f->Panel1, panelPoint + QPoint(-2, -1));
    QCOMPARE(f->Lbemail->Cursor(), int(vcl::crDefault));
    // Clicking a link does nothing and leaves the form as it was.
    QVERIFY(f->Lbemail->OnClick && f->Lburl->OnClick);
    const QString email = f->Lbemail->Caption(), url = f->Lburl->Caption();
    for (vcl::TLabel *link : {f->Lbemail, f->Lburl}) {
        QWidget *w = link->Handle();
        QTest::mouseClick(window, Qt::LeftButton, {}, w->mapTo(w->window(), w->rect().center()));
    }
    QVERIFY(f->Visible());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(f->Lbemail->Caption(), email);
    QCOMPARE(f->Lburl->Caption(), url);
}

void TstYSobre::showAndClose()
{
    TySobre sobre(vcl::Application());
    sobre.SetInfoAutomatica(true);
    sobre.Setemail(QStringLiteral("contato@vaxel.com.br"));
    sobre.SetURL(QStringLiteral("www.vaxel.com.br"));
    sobre.CriaTela();
    bool wasVisible = false;
    QImage shot;
    QTimer::singleShot(0, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !frmSobre)
            return;
        wasVisible = frmSobre->Visible();
        shot = frmSobre->GrabWindow();
        QTest::mouseClick(frmSobre->BitBtn1->Handle(), Qt::LeftButton);
    });
    sobre.MostraTela();
    QVERIFY(wasVisible);
    QVERIFY(!frmSobre->Visible());
    QCOMPARE(shot.size(), QSize(450, 310));
    vcl::testing::screenshot(shot, QStringLiteral("about_TfrmSobre"));
    // Shown again after closing: the same form.
    TfrmSobre *const form = frmSobre;
    QTimer::singleShot(0, [&] {
        if (frmSobre && frmSobre->Modal())
            QTest::mouseClick(frmSobre->BitBtn1->Handle(), Qt::LeftButton);
    });
    sobre.MostraTela();
    QCOMPARE(frmSobre, form);
}

void TstYSobre::otherExecutables_data()
{
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QStringList>("expected"); // nome, versao, copyright, comentario
    QTest::newRow("a#b") << QStringLiteral(QV_PROBE_AB)
                         << QStringList{QStringLiteral("Controle de Estoque"), QStringLiteral("2.5.0.17"),
                                        QStringLiteral("© 2024 Comércio Ltda."), QStringLiteral("a\\rb")};
    QTest::newRow("a#b#c") << QStringLiteral(QV_PROBE_ABC)
                           << QStringList{QStringLiteral("Folha"), QStringLiteral("1.0 beta"), QStringLiteral("Livre"),
                                          QStringLiteral("a\\rb#c")};
    // Missing keys keep the text the label had.
    QTest::newRow("missing keys") << QStringLiteral(QV_PROBE_MISSING)
                                  << QStringList{QStringLiteral("Só Nome"), QStringLiteral("7.1.2.3"),
                                                 QStringLiteral("anterior copyright"),
                                                 QStringLiteral("anterior comentário")};
    QTest::newRow("no version information") << QStringLiteral(QV_PROBE_NONE)
                                            << QStringList{QString(), QString(), QString(), QString()};
    QTest::newRow("other translation") << QStringLiteral(QV_PROBE_ENGLISH)
                                       << QStringList{QStringLiteral("Inventory"), QStringLiteral("4.0.0.1"),
                                                      QStringLiteral("(c) ACME"), QStringLiteral("\\rlead")};
}

void TstYSobre::otherExecutables()
{
    QFETCH(QString, probe);
    QFETCH(QStringList, expected);
    QProcess p;
    p.start(probe, {});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
             p.readAllStandardError().constData());
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    const char *keys[] = {"nome=", "versao=", "copyright=", "comentario="};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(lines[i], QString::fromLatin1(keys[i]) + expected[i]);
    QCOMPARE(lines[4], QStringLiteral("telefone=") + yunitSobre::VendorPhoneLine());
}

void TstYSobre::registration()
{
    QVERIFY(classes::FindClass(QStringLiteral("TySobre")));
    QVERIFY(classes::FindClass(QStringLiteral("tfrmsobre")));
    // The published properties and their defaults, as a form description stores them.
    const QMetaObject &mo = TySobre::staticMetaObject;
    for (const char *p : {"InfoAutomatica", "NomeSoftware", "Versao", "Copyright", "Comentario", "telefone", "email", "URL"})
        QVERIFY2(mo.indexOfProperty(p) >= 0, p);
    TySobre fresh(nullptr);
    QVERIFY(!fresh.InfoAutomatica());
    QVERIFY(fresh.NomeSoftware().isEmpty() && fresh.URL().isEmpty());
    QVERIFY(qvuteis::UnitCounter("yunitSobre") != INT32_MIN);
    QVERIFY(qvuteis::UnitCounter("ySobre") != INT32_MIN);
}

QTEST_MAIN(TstYSobre)
#include "tst_ysobre.moc"
