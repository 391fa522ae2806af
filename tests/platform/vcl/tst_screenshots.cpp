// Pictures of a sample form with every control kind, of the message dialogs
// and of the bitmap button kinds, written to QV_SCREENSHOT_DIR when it is set.
#include "Buttons.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "VclTesting.h"

#include <QTest>
#include <memory>

using namespace vcl;

namespace {

template <class T> T *make(TForm *form, TWinControl *parent, int l, int t, int w = -1, int h = -1)
{
    auto *c = new T(form);
    c->SetParent(parent);
    c->SetBounds(l, t, w < 0 ? c->Width() : w, h < 0 ? c->Height() : h);
    return c;
}

/// Share of pixels of a colour in a picture.
double share(const QImage &image, TColor color)
{
    const QRgb want = ColorToQColor(color).rgb();
    qint64 n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == want;
    return double(n) / (image.width() * image.height());
}

std::unique_ptr<TForm> sampleForm()
{
    auto form = std::make_unique<TForm>(Application());
    TForm *f = form.get();
    f->SetCaption(QStringLiteral("Cadastro de Clientes"));
    f->SetBorderStyle(bsSingle);
    f->SetClientSize(464, 330);
    auto *menu = new TMainMenu(f);
    for (const char *caption : {"&Arquivo", "&Editar", "&Relatórios", "Aj&uda"}) {
        auto *item = new TMenuItem(f);
        item->SetCaption(QString::fromUtf8(caption));
        menu->Items()->Add(item);
    }
    f->SetMenu(menu);

    auto *toolbar = make<TPanel>(f, f, 0, 0, 464, 34);
    toolbar->SetAlign(alTop);
    int x = 4;
    for (TBitBtnKind kind : {bkOK, bkCancel, bkRetry, bkHelp}) {
        auto *sb = make<TSpeedButton>(f, toolbar, x, 5, 25, 24);
        TBitBtn::LoadKindGlyph(kind, sb->Glyph());
        x += 25;
    }
    auto *flat = make<TSpeedButton>(f, toolbar, x + 8, 5, 60, 24);
    flat->SetFlat(true);
    flat->SetCaption(QStringLiteral("&Busca"));
    auto *down = make<TSpeedButton>(f, toolbar, x + 72, 5, 60, 24);
    down->SetGroupIndex(1);
    down->SetDown(true);
    down->SetCaption(QStringLiteral("Filtro"));

    auto *status = make<TPanel>(f, f, 0, 0, 464, 22);
    status->SetAlign(alBottom);
    status->SetBevelOuter(bvLowered);
    status->SetAlignment(taLeftJustify);
    status->SetCaption(QStringLiteral(" <F3> Opções    <F4> Pesquisa"));

    auto *lblCodigo = make<TLabel>(f, f, 12, 48);
    lblCodigo->SetCaption(QStringLiteral("Código:"));
    auto *edtCodigo = make<TEdit>(f, f, 12, 64, 80);
    edtCodigo->SetText(QStringLiteral("007"));
    edtCodigo->SetEnabled(false);
    auto *lblNome = make<TLabel>(f, f, 104, 48);
    lblNome->SetCaption(QStringLiteral("&Nome:"));
    auto *edtNome = make<TEdit>(f, f, 104, 64, 240);
    edtNome->SetText(QStringLiteral("PADARIA SÃO JOÃO LTDA"));
    lblNome->SetFocusControl(edtNome);
    auto *lblSenha = make<TLabel>(f, f, 356, 48);
    lblSenha->SetCaption(QStringLiteral("Senha:"));
    auto *edtSenha = make<TEdit>(f, f, 356, 64, 96);
    edtSenha->SetPasswordChar(QLatin1Char('*'));
    edtSenha->SetText(QStringLiteral("segredo"));

    auto *group = make<TPanel>(f, f, 12, 100, 200, 96);
    group->SetBevelOuter(bvLowered);
    group->SetBevelInner(bvRaised);
    auto *ativo = make<TCheckBox>(f, group, 10, 8, 150);
    ativo->SetCaption(QStringLiteral("&Ativo"));
    ativo->SetChecked(true);
    auto *fisica = make<TRadioButton>(f, group, 10, 32, 150);
    fisica->SetCaption(QStringLiteral("Pessoa &física"));
    fisica->SetChecked(true);
    auto *juridica = make<TRadioButton>(f, group, 10, 54, 150);
    juridica->SetCaption(QStringLiteral("Pessoa &jurídica"));
    auto *obs = make<TLabel>(f, group, 10, 76);
    obs->SetCaption(QStringLiteral("Rótulo desabilitado"));
    obs->SetEnabled(false);

    auto *info = make<TStaticText>(f, f, 224, 104);
    info->SetBorderStyle(sbsSunken);
    info->SetCaption(QStringLiteral("Texto estático com borda"));
    auto *wrap = make<TLabel>(f, f, 224, 128, 120);
    wrap->SetWordWrap(true);
    wrap->SetCaption(QStringLiteral("Um rótulo com quebra de linha automática em várias linhas."));

    auto *image = make<TImage>(f, f, 356, 100, 96, 96);
    TCanvas *c = image->ImageCanvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 96, 96));
    c->Pen()->SetColor(clNavy);
    c->Brush()->SetColor(clSkyBlue);
    c->Ellipse(8, 8, 88, 88);
    c->Brush()->SetColor(clYellow);
    c->Rectangle(30, 30, 66, 66);
    c->Pen()->SetColor(clRed);
    c->MoveTo(0, 95);
    c->LineTo(95, 0);
    c->Brush()->SetStyle(bsClear);
    c->TextOut(36, 40, QStringLiteral("img"));

    auto *ok = make<TBitBtn>(f, f, 12, 212, 90, 27);
    ok->SetKind(bkOK);
    ok->SetCaption(QStringLiteral("&Confirma"));
    auto *cancel = make<TBitBtn>(f, f, 108, 212, 90, 27);
    cancel->SetKind(bkCancel);
    cancel->SetCaption(QStringLiteral("Cancelar"));
    auto *help = make<TBitBtn>(f, f, 204, 212, 90, 27);
    help->SetKind(bkHelp);
    help->SetEnabled(false);
    auto *fechar = make<TButton>(f, f, 300, 212);
    fechar->SetCaption(QStringLiteral("&Fechar"));
    auto *top = make<TBitBtn>(f, f, 384, 200, 68, 44);
    top->SetKind(bkRetry);
    top->SetLayout(blGlyphTop);
    top->SetSpacing(-2);
    top->SetCaption(QStringLiteral("&Repetir"));
    auto *bold = make<TLabel>(f, f, 12, 252);
    bold->SetCaption(QStringLiteral("Negrito, sublinhado, azul"));
    bold->Font()->SetStyle(TFontStyles(fsBold | fsUnderline));
    bold->Font()->SetColor(clBlue);
    auto *arial = make<TLabel>(f, f, 12, 272);
    arial->Font()->SetName(QStringLiteral("Arial"));
    arial->Font()->SetHeight(-16);
    arial->SetCaption(QStringLiteral("Arial de 16 pixels: Ação, Informação"));
    f->SetActiveControl(edtNome);
    return form;
}

} // namespace

class TstScreenshots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sampleForm();
    void messageDialogs_data();
    void messageDialogs();
    void bitBtnKinds();
};

void TstScreenshots::sampleForm()
{
    auto form = ::sampleForm();
    QVERIFY(vcl::testing::showActive(form.get()));
    QTest::qWait(50);
    const QImage picture = form->GrabWindow();
    QCOMPARE(picture.size(), QSize(form->Width(), form->Height()));
    // A grey form: the button face dominates.
    QVERIFY(share(picture, clBtnFace) > 0.4);
    vcl::testing::screenshot(picture, QStringLiteral("vcl_sample_form"));
    form->Hide();
}

void TstScreenshots::messageDialogs_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("message");
    QTest::newRow("warning") << int(mtWarning) << int(mbOK) << "O arquivo não foi encontrado.";
    QTest::newRow("error") << int(mtError) << int(mbAbortRetryIgnore)
                           << "Erro na impressão do texto.\rVerifique a impressora e tente de novo.";
    QTest::newRow("information") << int(mtInformation) << int(mbOK | mbHelp)
                                 << "A cópia de segurança foi concluída com sucesso.";
    QTest::newRow("confirmation") << int(mtConfirmation) << int(mbYesNoCancel)
                                  << "Confirma a exclusão da empresa 007 - PADARIA SÃO JOÃO LTDA? Todos os dados "
                                     "da empresa serão apagados e não poderão ser recuperados.";
    QTest::newRow("custom") << int(mtCustom) << int(mbOK) << "Mensagem simples.";
}

void TstScreenshots::messageDialogs()
{
    QFETCH(int, type);
    QFETCH(int, buttons);
    QFETCH(QString, message);
    std::unique_ptr<TForm> form(CreateMessageDialog(message, TMsgDlgType(type), TMsgDlgButtons(buttons)));
    QImage picture;
    vcl::testing::runModal(form.get(), [&](QWidget *) {
        QTest::qWait(30);
        picture = form->GrabWindow();
        form->SetModalResult(mrOk);
    });
    QVERIFY(!picture.isNull());
    QVERIFY(share(picture, clBtnFace) > 0.4);
    vcl::testing::screenshot(picture, QStringLiteral("vcl_message_%1").arg(QString::fromLatin1(QTest::currentDataTag())));
}

void TstScreenshots::bitBtnKinds()
{
    TForm form(Application());
    form.SetCaption(QStringLiteral("TBitBtn"));
    form.SetBorderStyle(bsDialog);
    form.SetBorderIcons(biSystemMenu);
    form.SetClientSize(4 * 96 + 8, 4 * 33 + 8);
    int i = 0;
    for (TBitBtnKind kind : {bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll}) {
        auto *b = make<TBitBtn>(&form, &form, 8 + (i % 4) * 96, 8 + (i / 4) * 33, 88, 27);
        b->SetKind(kind);
        ++i;
    }
    for (TButtonLayout layout : {blGlyphRight, blGlyphBottom}) {
        auto *b = make<TBitBtn>(&form, &form, 8 + (i % 4) * 96, 8 + (i / 4) * 33, 88, layout == blGlyphBottom ? 60 : 27);
        b->SetKind(bkOK);
        b->SetLayout(layout);
        b->SetCaption(layout == blGlyphRight ? QStringLiteral("À direita") : QStringLiteral("Abaixo"));
        ++i;
    }
    form.Show();
    QTest::qWait(30);
    const QImage picture = form.GrabWindow();
    QVERIFY(share(picture, clBtnFace) > 0.4);
    vcl::testing::screenshot(picture, QStringLiteral("vcl_bitbtn_kinds"));
    form.Hide();
}

QTEST_MAIN(TstScreenshots)
#include "tst_screenshots.moc"
