// Controls: geometry and Align, owner and parent, fonts and colours, the
// standard controls, bitmap and speed buttons, timers, images and menus.
#include "Buttons.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "VclTesting.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace vcl;

namespace {

/// An edit that paints itself while it has no focus.
class TOwnPaintEdit : public TEdit {
public:
    explicit TOwnPaintEdit(classes::TComponent *owner) : TEdit(owner) { SetControlStyle(ControlStyle() | csPaintWindow); }
    int paints = 0;

protected:
    bool PaintWindow(TCanvas *canvas) override
    {
        ++paints;
        if (Focused())
            return false;
        canvas->Brush()->SetColor(clYellow);
        canvas->FillRect(ClientRect());
        return true;
    }
};

TRect rectOf(const TControl *c) { return c->BoundsRect(); }

QString str(const TRect &r) { return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Width()).arg(r.Height()); }

} // namespace

class TstControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void align_data();
    void align();
    void alignFollowsResizeAndBevels();
    void ownerAndParentFreeing();
    void parentCycleRaises();
    void parentFontAndColor();
    void childrenForDescriptions();
    void labelAutoSize();
    void labelAcceleratorFocuses();
    void editProperties();
    void editAutoSelect();
    void editPaintWindowAndMargins();
    void memo();
    void bitBtnKinds_data();
    void bitBtnKinds();
    void bitBtnKindAfterChanges();
    void bitBtnReadKeepsStoredValues();
    void bitBtnCloseKind();
    void speedButtonGroups();
    void checkBoxAndRadio();
    void timer();
    void image();
    void menus();
    void menuShortcuts_data();
    void menuShortcuts();
    void formMenuBar();
};

void TstControls::align_data()
{
    // Children: "align:left,top,width,height" in creation order; the parent is 200 x 100.
    // The children are read as from a form description: aligned once, at the end.
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("top bottom client")
        << QStringList({"top:5,5,10,20", "bottom:0,0,10,30", "client:0,0,1,1"})
        << QStringList({"0,0,200,20", "0,70,200,30", "0,20,200,50"});
    QTest::newRow("left right client")
        << QStringList({"left:9,9,40,9", "right:0,0,50,5", "client:0,0,1,1"})
        << QStringList({"0,0,40,100", "150,0,50,100", "40,0,110,100"});
    QTest::newRow("tops ordered by their Top")
        << QStringList({"top:0,50,10,10", "top:0,0,10,20"}) << QStringList({"0,20,200,10", "0,0,200,20"});
    QTest::newRow("bottoms ordered by their bottom edge")
        << QStringList({"bottom:0,10,10,10", "bottom:0,80,10,20"}) << QStringList({"0,70,200,10", "0,80,200,20"});
    QTest::newRow("top before left, none untouched")
        << QStringList({"left:0,0,30,10", "top:0,0,10,25", "none:7,8,9,10"})
        << QStringList({"0,25,30,75", "0,0,200,25", "7,8,9,10"});
    QTest::newRow("hidden takes no room")
        << QStringList({"top:0,0,10,20", "hiddentop:0,0,10,30", "client:0,0,1,1"})
        << QStringList({"0,0,200,20", "0,0,10,30", "0,20,200,80"});
    QTest::newRow("too small leaves nothing") << QStringList({"top:0,0,10,150", "client:0,0,1,1"})
                                             << QStringList({"0,0,200,150", "0,150,200,0"});
}

void TstControls::align()
{
    QFETCH(QStringList, children);
    QFETCH(QStringList, expected);
    TForm form(Application());
    auto *parent = new TWinControl(&form);
    parent->SetParent(&form);
    parent->SetBounds(0, 0, 200, 100);
    parent->SetLoading(true);
    QList<TControl *> made;
    for (const QString &entry : children) {
        const QString kind = entry.section(QLatin1Char(':'), 0, 0);
        const QStringList n = entry.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
        auto *c = new TPanel(&form);
        c->SetBounds(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
        if (kind == QLatin1String("hiddentop")) {
            c->SetVisible(false);
            c->SetAlign(alTop);
        } else if (kind != QLatin1String("none")) {
            static const QHash<QString, TAlign> aligns = {{"top", alTop}, {"bottom", alBottom}, {"left", alLeft},
                                                          {"right", alRight}, {"client", alClient}};
            c->SetAlign(aligns.value(kind));
        }
        c->SetParent(parent);
        made << c;
    }
    parent->Loaded();
    QStringList got;
    for (TControl *c : made)
        got << str(rectOf(c));
    QCOMPARE(got, expected);
    for (TControl *c : made)
        if (c->Visible())
            QCOMPARE(c->Handle()->geometry(), QRect(c->Left(), c->Top(), c->Width(), c->Height()));
}

void TstControls::alignFollowsResizeAndBevels()
{
    TForm form(Application());
    form.SetClientSize(300, 200);
    auto *bottom = new TPanel(&form);
    bottom->SetParent(&form);
    bottom->SetHeight(74);
    bottom->SetAlign(alBottom);
    auto *main = new TPanel(&form);
    main->SetParent(&form);
    main->SetAlign(alClient);
    main->SetBevelInner(bvLowered);
    main->SetBorderWidth(2);
    auto *inner = new TLabel(&form);
    inner->SetParent(main);
    inner->SetAutoSize(false);
    inner->SetAlign(alClient);
    QCOMPARE(str(rectOf(bottom)), QStringLiteral("0,126,300,74"));
    QCOMPARE(str(rectOf(main)), QStringLiteral("0,0,300,126"));
    // Outer bevel 1, border 2, inner bevel 1.
    QCOMPARE(str(rectOf(inner)), QStringLiteral("4,4,292,118"));
    form.SetClientSize(400, 250);
    QCOMPARE(str(rectOf(bottom)), QStringLiteral("0,176,400,74"));
    QCOMPARE(str(rectOf(inner)), QStringLiteral("4,4,392,168"));
    int resizes = 0;
    main->OnResize = [&](classes::TComponent *) { ++resizes; };
    bottom->SetHeight(50);
    QCOMPARE(str(rectOf(main)), QStringLiteral("0,0,400,200"));
    QCOMPARE(resizes, 1);
}

void TstControls::ownerAndParentFreeing()
{
    auto *form = new TForm(Application());
    auto *panel = new TPanel(form);
    panel->SetParent(form);
    auto *onPanel = new TEdit(form); // owned by the form, placed on the panel
    onPanel->SetParent(panel);
    TComponent other;
    auto *foreign = new TLabel(&other); // owned elsewhere, placed on the panel
    foreign->SetParent(panel);
    auto *timer = new TTimer(form);
    QPointer<TEdit> edit(onPanel);
    QPointer<TLabel> label(foreign);
    QPointer<TTimer> timerGuard(timer);
    QCOMPARE(form->ComponentCount(), 3);
    QCOMPARE(panel->ControlCount(), 2);
    QCOMPARE(other.ComponentCount(), 1);
    // Freeing the parent frees what is placed on it, whoever owns it.
    delete panel;
    QVERIFY(!edit);
    QVERIFY(!label);
    QCOMPARE(form->ComponentCount(), 1);
    QCOMPARE(other.ComponentCount(), 0);
    // Freeing the owner frees what it owns, placed or not.
    auto *loose = new TButton(form);
    QPointer<TButton> looseGuard(loose);
    delete form;
    QVERIFY(!timerGuard);
    QVERIFY(!looseGuard);

    // A control freed by its owner leaves its parent.
    TForm host(Application());
    TComponent owner;
    auto *b = new TButton(&owner);
    b->SetParent(&host);
    QCOMPARE(host.ControlCount(), 1);
    QCOMPARE(b->Handle()->parentWidget(), host.ClientWidget());
    delete b;
    QCOMPARE(host.ControlCount(), 0);
}

void TstControls::parentCycleRaises()
{
    TForm form(Application());
    auto *a = new TPanel(&form);
    a->SetParent(&form);
    auto *b = new TPanel(&form);
    b->SetParent(a);
    QVERIFY_THROWS_EXCEPTION(EInvalidOperation, a->SetParent(b));
    QVERIFY_THROWS_EXCEPTION(EInvalidOperation, a->SetParent(a));
    QVERIFY_THROWS_EXCEPTION(EInvalidOperation, form.SetParent(a));
    QCOMPARE(a->Parent(), &form);
}

void TstControls::parentFontAndColor()
{
    TForm form(Application());
    QCOMPARE(form.Font()->Name(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(form.Font()->Height(), -11);
    QCOMPARE(form.Color(), clBtnFace);
    auto *panel = new TPanel(&form);
    panel->SetParent(&form);
    auto *label = new TLabel(&form);
    label->SetParent(panel);
    auto *own = new TLabel(&form);
    own->SetParent(panel);
    own->Font()->SetName(QStringLiteral("Arial"));
    QVERIFY(!own->ParentFont());
    QVERIFY(label->ParentFont());
    form.Font()->SetStyle(fsBold);
    QCOMPARE(panel->Font()->Style(), TFontStyles(fsBold));
    QCOMPARE(label->Font()->Style(), TFontStyles(fsBold));
    QCOMPARE(own->Font()->Style(), TFontStyles());
    QVERIFY(label->ParentFont()); // inherited changes keep it inheriting
    QVERIFY(label->IsFontStored() == false);
    QVERIFY(own->IsFontStored());
    // Colour: a panel has its own, a label takes its parent's.
    panel->SetColor(clWhite);
    QCOMPARE(label->Color(), clWhite);
    QVERIFY(label->ParentColor());
    QVERIFY(!panel->ParentColor());
    label->SetColor(clYellow);
    panel->SetColor(clRed);
    QCOMPARE(label->Color(), clYellow);
    label->SetParentColor(true);
    QCOMPARE(label->Color(), clRed);
    auto *edit = new TEdit(&form);
    edit->SetParent(panel);
    QCOMPARE(edit->Color(), clWindow);
}

void TstControls::childrenForDescriptions()
{
    TForm form(Application());
    auto *panel = new TPanel(&form);
    panel->SetName(QStringLiteral("Panel1"));
    panel->SetParent(&form);
    auto *edit = new TEdit(&form);
    edit->SetParent(panel);
    auto *timer = new TTimer(&form);
    auto *label = new TLabel(&form);
    label->SetParent(&form);
    TComponent elsewhere;
    auto *inner = new TButton(&elsewhere);
    inner->SetParent(panel);
    QCOMPARE(form.GetChildren(), QList<classes::TComponent *>({panel, timer, label}));
    QCOMPARE(panel->GetChildren(), QList<classes::TComponent *>({edit}));
    QCOMPARE(edit->GetParentComponent(), panel);
    edit->SetParentComponent(&form);
    QCOMPARE(edit->Parent(), &form);
    QCOMPARE(timer->GetParentComponent(), nullptr);
}

void TstControls::labelAutoSize()
{
    TForm form(Application());
    auto *label = new TLabel(&form);
    label->SetParent(&form);
    label->SetBounds(10, 10, 65, 17);
    label->SetCaption(QStringLiteral("Nome do Software:"));
    QCOMPARE(label->Height(), 13);
    const int oneLine = label->Width();
    QVERIFY(oneLine > 60 && oneLine < 120);
    label->SetCaption(QStringLiteral("a\rb\r\nc"));
    QCOMPARE(label->Height(), 39);
    QCOMPARE(label->Lines(), QStringList({"a", "b", "c"}));
    // Right-justified keeps its right edge.
    label->SetAlignment(taRightJustify);
    label->SetCaption(QStringLiteral("abc"));
    const int right = label->Left() + label->Width();
    label->SetCaption(QStringLiteral("abcdef abcdef"));
    QCOMPARE(label->Left() + label->Width(), right);
    // Word wrap keeps the width and grows the height.
    label->SetAlignment(taLeftJustify);
    label->SetWordWrap(true);
    label->SetWidth(60);
    label->SetCaption(QStringLiteral("palavra palavra palavra palavra"));
    QCOMPARE(label->Width(), 60);
    QVERIFY(label->Height() >= 39);
    QCOMPARE(label->Height() % 13, 0);
    // "&" marks no width unless ShowAccelChar is off.
    label->SetWordWrap(false);
    label->SetCaption(QStringLiteral("&Nome"));
    const int withAccel = label->Width();
    label->SetShowAccelChar(false);
    QVERIFY(label->Width() > withAccel);
    // AutoSize off keeps the bounds.
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 264, 13);
    label->SetCaption(QStringLiteral("x"));
    QCOMPARE(str(rectOf(label)), QStringLiteral("0,0,264,13"));
}

void TstControls::labelAcceleratorFocuses()
{
    TForm form(Application());
    auto *label = new TLabel(&form);
    label->SetParent(&form);
    label->SetCaption(QStringLiteral("&Código"));
    auto *first = new TEdit(&form);
    first->SetParent(&form);
    auto *target = new TEdit(&form);
    target->SetParent(&form);
    target->SetTop(40);
    label->SetFocusControl(target);
    QVERIFY(vcl::testing::showActive(&form));
    QTRY_VERIFY(first->Focused());
    QTest::keyClick(first->Handle(), Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(target->Focused());
    QCOMPARE(first->Text(), QString()); // Alt+letter types nothing
    form.Hide();
}

void TstControls::editProperties()
{
    TForm form(Application());
    auto *edit = new TEdit(&form);
    edit->SetParent(&form);
    QCOMPARE(edit->Width(), 121);
    QCOMPARE(edit->Height(), 21);
    int changes = 0;
    edit->OnChange = [&](classes::TComponent *) { ++changes; };
    edit->SetText(QStringLiteral("abcdef"));
    QCOMPARE(changes, 1);
    edit->SetText(QStringLiteral("abcdef"));
    QCOMPARE(changes, 1);
    edit->SetSelStart(2);
    edit->SetSelLength(3);
    QCOMPARE(edit->SelStart(), 2);
    QCOMPARE(edit->SelLength(), 3);
    QCOMPARE(edit->SelText(), QStringLiteral("cde"));
    edit->SetSelText(QStringLiteral("X"));
    QCOMPARE(edit->Text(), QStringLiteral("abXf"));
    QCOMPARE(edit->SelStart(), 3);
    QCOMPARE(edit->SelLength(), 0);
    edit->SetSelStart(99);
    QCOMPARE(edit->SelStart(), 4);
    // The caret is a property too, for code that reaches edits by name.
    QCOMPARE(edit->property("SelStart").toInt(), 4);
    QCOMPARE(edit->property("MaxLength").toInt(), 0);
    QVERIFY(edit->InheritsFrom(QStringLiteral("TCustomEdit")));
    QVERIFY(!edit->IsPropertyStored("SelStart"));

    QVERIFY(vcl::testing::showActive(&form));
    edit->SetFocus();
    QTRY_VERIFY(edit->Focused());
    edit->SetText(QString());
    edit->SetMaxLength(3);
    edit->SetCharCase(ecUpperCase);
    changes = 0;
    QTest::keyClicks(edit->Handle(), QStringLiteral("abcd"));
    QCOMPARE(edit->Text(), QStringLiteral("ABC"));
    QCOMPARE(changes, 3);
    QVERIFY(edit->Modified());
    edit->SetReadOnly(true);
    QTest::keyClicks(edit->Handle(), QStringLiteral("z"));
    QCOMPARE(edit->Text(), QStringLiteral("ABC"));
    edit->SetPasswordChar(QLatin1Char('*'));
    QCOMPARE(edit->LineEdit()->displayText(), QStringLiteral("***"));
    QVERIFY(edit->IsPasswordCharStored());
    edit->SetPasswordChar(QChar());
    QCOMPARE(edit->LineEdit()->displayText(), QStringLiteral("ABC"));
    form.Hide();
}

void TstControls::editAutoSelect()
{
    TForm form(Application());
    auto *a = new TEdit(&form);
    a->SetParent(&form);
    auto *b = new TEdit(&form);
    b->SetParent(&form);
    b->SetTop(30);
    b->SetText(QStringLiteral("abc"));
    QVERIFY(vcl::testing::showActive(&form));
    QTRY_VERIFY(a->Focused());
    // Entering with Tab selects everything.
    QTest::keyClick(a->Handle(), Qt::Key_Tab);
    QTRY_VERIFY(b->Focused());
    QCOMPARE(b->SelLength(), 3);
    // Entering with the mouse does not.
    a->SetFocus();
    QTRY_VERIFY(a->Focused());
    QTest::mouseClick(b->Handle(), Qt::LeftButton, {}, QPoint(40, 10));
    QTRY_VERIFY(b->Focused());
    QCOMPARE(b->SelLength(), 0);
    // Without AutoSelect the caret stays where it was put.
    a->SetFocus();
    QTRY_VERIFY(a->Focused());
    b->SetAutoSelect(false);
    b->SetSelStart(3);
    QTest::keyClick(a->Handle(), Qt::Key_Tab);
    QTRY_VERIFY(b->Focused());
    QCOMPARE(b->SelLength(), 0);
    QCOMPARE(b->SelStart(), 3);
    form.Hide();
}

void TstControls::editPaintWindowAndMargins()
{
    TForm form(Application());
    auto *edit = new TOwnPaintEdit(&form);
    edit->SetParent(&form);
    form.Show();
    const QImage picture = edit->Handle()->grab().toImage();
    QVERIFY(edit->paints >= 1);
    QCOMPARE(QColor(picture.pixel(10, 10)), QColor(255, 255, 0));
    edit->SetTextMargins(0, 0, 18, 0);
    QCOMPARE(edit->TextMargins(), Rect(0, 0, 18, 0));
    form.Hide();
}

void TstControls::memo()
{
    TForm form(Application());
    auto *memo = new TMemo(&form);
    memo->SetParent(&form);
    memo->SetBounds(0, 0, 461, 100);
    int changes = 0;
    memo->OnChange = [&](classes::TComponent *) { ++changes; };
    memo->SetLines({QStringLiteral("001 - PADARIA"), QStringLiteral("002 - MERCADO")});
    QCOMPARE(changes, 1);
    QCOMPARE(memo->Lines().size(), 2);
    memo->Add(QStringLiteral("003 - ") + QString(QStringLiteral("NOME MUITO COMPRIDO ")).repeated(8).trimmed());
    QCOMPARE(memo->Lines().size(), 3);
    const QStringList wrapped = memo->WrappedLines();
    QVERIFY(wrapped.size() >= 4);
    QCOMPARE(wrapped.first(), QStringLiteral("001 - PADARIA"));
    QVERIFY(wrapped[2].startsWith(QLatin1String("003 - NOME")));
    QCOMPARE(QStringList(wrapped.mid(2)).join(QLatin1Char(' ')), memo->Lines()[2]);
    memo->SetWordWrap(false);
    QCOMPARE(memo->WrappedLines().size(), 3);
    memo->SetText(QStringLiteral("a\r\nb"));
    QCOMPARE(memo->Lines(), QStringList({"a", "b"}));
    // Enter is the memo's own unless WantReturns is off.
    auto *ok = new TButton(&form);
    ok->SetParent(&form);
    ok->SetTop(120);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    memo->Clear();
    int result = vcl::testing::runModal(&form, [&](QWidget *) {
        memo->SetFocus();
        QTest::keyClicks(memo->Handle(), QStringLiteral("x"));
        QTest::keyClick(memo->Handle(), Qt::Key_Return);
        QTest::keyClicks(memo->Handle(), QStringLiteral("y"));
    });
    QCOMPARE(result, -1);
    QCOMPARE(memo->Lines(), QStringList({"x", "y"}));
    memo->SetWantReturns(false);
    result = vcl::testing::runModal(&form, [&](QWidget *) {
        memo->SetFocus();
        QTest::keyClick(memo->Handle(), Qt::Key_Return);
    });
    QCOMPARE(result, int(mrOk));
}

void TstControls::bitBtnKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<bool>("isCancel");
    QTest::newRow("ok") << int(bkOK) << "OK" << 1 << true << false;
    QTest::newRow("cancel") << int(bkCancel) << "Cancel" << 2 << false << true;
    QTest::newRow("help") << int(bkHelp) << "&Help" << 0 << false << false;
    QTest::newRow("yes") << int(bkYes) << "&Yes" << 6 << true << false;
    QTest::newRow("no") << int(bkNo) << "&No" << 7 << false << true;
    QTest::newRow("close") << int(bkClose) << "&Close" << 0 << false << false;
    QTest::newRow("abort") << int(bkAbort) << "Abort" << 3 << false << false;
    QTest::newRow("retry") << int(bkRetry) << "&Retry" << 4 << false << false;
    QTest::newRow("ignore") << int(bkIgnore) << "&Ignore" << 5 << false << false;
    QTest::newRow("all") << int(bkAll) << "&All" << 8 << false << false;
}

void TstControls::bitBtnKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(int, result);
    QFETCH(bool, isDefault);
    QFETCH(bool, isCancel);
    TBitBtn button;
    QCOMPARE(button.Kind(), bkCustom);
    QVERIFY(button.Glyph()->Empty());
    button.SetKind(TBitBtnKind(kind));
    QCOMPARE(int(button.Kind()), kind);
    QCOMPARE(button.Caption(), caption);
    QCOMPARE(button.ModalResult(), result);
    QCOMPARE(button.Default(), isDefault);
    QCOMPARE(button.Cancel(), isCancel);
    QVERIFY(!button.Glyph()->Empty());
    QVERIFY(!button.IsCustom());
    QVERIFY(!button.IsCustomCaption());
    QVERIFY(!button.IsCustomModalResult());
    // Pressed with the mouse on a modal form, the kind's result comes back.
    TForm form(Application());
    button.SetParent(&form);
    if (result != 0) {
        const int got = vcl::testing::runModal(&form, [&](QWidget *) { QTest::mouseClick(button.Handle(), Qt::LeftButton); });
        QCOMPARE(got, result);
    }
    button.SetParent(nullptr);
}

void TstControls::bitBtnKindAfterChanges()
{
    TBitBtn button;
    button.SetKind(bkOK);
    button.SetCaption(QStringLiteral("&Confirma"));
    QCOMPARE(button.Kind(), bkOK); // a caption alone keeps the kind
    QVERIFY(button.IsCustomCaption());
    button.SetModalResult(5);
    QCOMPARE(button.Kind(), bkCustom);
    QVERIFY(button.IsCustomModalResult());
    button.SetKind(bkCancel);
    QCOMPARE(button.Kind(), bkCancel);
    QCOMPARE(button.Caption(), QStringLiteral("Cancel"));
    TBitmap glyph;
    glyph.SetSize(16, 16);
    button.SetGlyph(&glyph);
    QCOMPARE(button.Kind(), bkCustom);
    QVERIFY(button.IsCustom());
    button.SetNumGlyphs(7);
    QCOMPARE(button.NumGlyphs(), 4);
    button.SetNumGlyphs(0);
    QCOMPARE(button.NumGlyphs(), 1);
    button.SetSpacing(-6);
    QCOMPARE(button.Spacing(), -6);
    button.SetMargin(-5);
    QCOMPARE(button.Margin(), -1);
}

void TstControls::bitBtnReadKeepsStoredValues()
{
    // As a form description reads it: caption first, then the kind.
    TBitBtn button;
    button.SetLoading(true);
    button.SetCaption(QStringLiteral("Cancelar"));
    button.SetKind(bkCancel);
    button.Loaded();
    QCOMPARE(button.Caption(), QStringLiteral("Cancelar"));
    QVERIFY(button.Cancel());
    QCOMPARE(button.ModalResult(), int(mrCancel));
    QCOMPARE(button.Kind(), bkCancel);
    // A modal result stored with the button wins over the kind's.
    TBitBtn other;
    other.SetLoading(true);
    other.SetModalResult(5);
    other.SetDefault(true);
    other.SetKind(bkOK);
    other.Loaded();
    QCOMPARE(other.ModalResult(), 5);
    QCOMPARE(other.Caption(), QStringLiteral("OK"));
    // Outside a read the kind sets everything.
    other.SetKind(bkNo);
    QCOMPARE(other.Caption(), QStringLiteral("&No"));
    QCOMPARE(other.ModalResult(), int(mrNo));
    QVERIFY(!other.Default());
}

void TstControls::bitBtnCloseKind()
{
    TForm form(Application());
    auto *button = new TBitBtn(&form);
    button->SetParent(&form);
    button->SetKind(bkClose);
    int clicks = 0;
    button->OnClick = [&](classes::TComponent *) { ++clicks; };
    const int result = vcl::testing::runModal(&form, [&](QWidget *) { QTest::mouseClick(button->Handle(), Qt::LeftButton); });
    QCOMPARE(result, int(mrCancel));
    QCOMPARE(clicks, 0);
}

void TstControls::speedButtonGroups()
{
    TForm form(Application());
    auto *a = new TSpeedButton(&form);
    a->SetParent(&form);
    auto *b = new TSpeedButton(&form);
    b->SetParent(&form);
    b->SetLeft(30);
    auto *plain = new TSpeedButton(&form);
    plain->SetParent(&form);
    plain->SetLeft(60);
    QCOMPARE(str(rectOf(plain)), QStringLiteral("60,0,23,22"));
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    int clicks = 0;
    a->OnClick = b->OnClick = plain->OnClick = [&](classes::TComponent *) { ++clicks; };
    form.Show();
    QTest::mouseClick(a->Handle(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(a->Down());
    QCOMPARE(a->State(), bsExclusive);
    QTest::mouseClick(b->Handle(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(b->Down());
    QVERIFY(!a->Down());
    QTest::mouseClick(b->Handle(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(b->Down()); // the last one stays down
    b->SetAllowAllUp(true);
    QTest::mouseClick(b->Handle(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!b->Down());
    QTest::mouseClick(plain->Handle(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!plain->Down());
    QCOMPARE(plain->State(), bsUp);
    QCOMPARE(clicks, 5);
    // Released outside: no click.
    QTest::mousePress(plain->Handle(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(plain->State(), bsDown);
    QTest::mouseRelease(plain->Handle(), Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(clicks, 5);
    plain->SetEnabled(false);
    QCOMPARE(plain->State(), bsDisabled);
    plain->SetDown(true);
    QVERIFY(!plain->Down()); // no group, never down
    form.Hide();
}

void TstControls::checkBoxAndRadio()
{
    TForm form(Application());
    auto *check = new TCheckBox(&form);
    check->SetParent(&form);
    int clicks = 0;
    check->OnClick = [&](classes::TComponent *) { ++clicks; };
    check->SetChecked(true);
    QCOMPARE(clicks, 1);
    QCOMPARE(check->State(), cbChecked);
    check->SetChecked(true);
    QCOMPARE(clicks, 1);
    check->SetAllowGrayed(true);
    check->SetChecked(false);
    check->Toggle();
    QCOMPARE(check->State(), cbGrayed);
    check->Toggle();
    QCOMPARE(check->State(), cbChecked);
    form.Show();
    QTest::mouseClick(check->Handle(), Qt::LeftButton, {}, QPoint(6, 8));
    QCOMPARE(check->State(), cbUnchecked);
    QCOMPARE(clicks, 5);

    auto *r1 = new TRadioButton(&form);
    r1->SetParent(&form);
    auto *r2 = new TRadioButton(&form);
    r2->SetParent(&form);
    r2->SetTop(20);
    r1->SetChecked(true);
    r2->SetChecked(true);
    QVERIFY(!r1->Checked());
    QVERIFY(r2->Checked());
    QTest::mouseClick(r1->Handle(), Qt::LeftButton, {}, QPoint(6, 8));
    QVERIFY(r1->Checked());
    QVERIFY(!r2->Checked());
    form.Hide();
}

void TstControls::timer()
{
    TTimer timer;
    QCOMPARE(timer.Interval(), 1000);
    QVERIFY(timer.Enabled());
    int ticks = 0;
    timer.OnTimer = [&](classes::TComponent *sender) {
        QCOMPARE(sender, &timer);
        ++ticks;
    };
    timer.SetInterval(10);
    QTRY_VERIFY(ticks >= 3);
    timer.SetEnabled(false);
    const int stopped = ticks;
    QTest::qWait(60);
    QCOMPARE(ticks, stopped);
    // While a description is read, a timer does not run.
    TTimer loading;
    int loadingTicks = 0;
    loading.OnTimer = [&](classes::TComponent *) { ++loadingTicks; };
    loading.SetLoading(true);
    loading.SetInterval(10);
    QTest::qWait(60);
    QCOMPARE(loadingTicks, 0);
    loading.Loaded();
    QTRY_VERIFY(loadingTicks >= 1);
}

void TstControls::image()
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    QImage source(20, 10, QImage::Format_RGB32);
    source.fill(Qt::red);
    QVERIFY(source.save(png));
    const QString text = dir.filePath(QStringLiteral("nota.bmp"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("isto não é uma figura");
    f.close();

    TImage image;
    image.SetBounds(0, 0, 32, 32);
    image.Picture()->LoadFromFile(png);
    QCOMPARE(image.Picture()->Width(), 20);
    QCOMPARE(image.DestRect(), Bounds(0, 0, 20, 10));
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, image.Picture()->LoadFromFile(text));
    QCOMPARE(image.Picture()->Width(), 20); // unchanged
    QVERIFY_THROWS_EXCEPTION(rtl::EInOutError, image.Picture()->LoadFromFile(dir.filePath("falta.bmp")));
    image.SetCenter(true);
    QCOMPARE(image.DestRect(), Bounds(6, 11, 20, 10));
    image.SetStretch(true);
    QCOMPARE(image.DestRect(), Bounds(0, 0, 32, 32));
    image.SetProportional(true);
    QCOMPARE(image.DestRect(), Bounds(0, 8, 32, 16));
    image.SetAutoSize(true);
    QCOMPARE(image.Width(), 20);
    QCOMPARE(image.Height(), 10);
}

void TstControls::menus()
{
    TForm form(Application());
    auto *menu = new TMainMenu(&form);
    auto *file = new TMenuItem(&form);
    file->SetCaption(QStringLiteral("&Arquivo"));
    menu->Items()->Add(file);
    auto *open = new TMenuItem(&form);
    open->SetCaption(QStringLiteral("A&brir"));
    open->SetTag(2);
    file->Add(open);
    auto *line = new TMenuItem(&form);
    line->SetCaption(QStringLiteral("-"));
    file->Add(line);
    auto *quit = new TMenuItem(&form);
    quit->SetCaption(QStringLiteral("&Sair"));
    file->Add(quit);
    QCOMPARE(menu->Items()->Count(), 1);
    QCOMPARE(file->Count(), 3);
    QCOMPARE(file->Items(2), quit);
    QCOMPARE(quit->MenuIndex(), 2);
    QCOMPARE(file->Find(QStringLiteral("sair")), quit);
    QVERIFY(line->IsLine());
    // A line is drawn as the menu's own separator, with no "-" beside it.
    QVERIFY(line->Action()->isSeparator());
    QMenu *drop = file->Action()->menu();
    QVERIFY(drop);
    QMenu reference;
    reference.addAction(open->Action());
    reference.addSeparator();
    reference.addAction(quit->Action());
    reference.setFont(drop->font());
    QCOMPARE(drop->grab().toImage(), reference.grab().toImage());
    QCOMPARE(quit->GetParentMenu(), menu);
    QCOMPARE(file->GetParentComponent(), menu);
    QCOMPARE(open->GetParentComponent(), file);
    QCOMPARE(menu->GetChildren(), QList<classes::TComponent *>({file}));
    QVERIFY_THROWS_EXCEPTION(rtl::EListError, file->Items(3));
    QVERIFY_THROWS_EXCEPTION(rtl::Exception, quit->Add(file));

    int clicks = 0;
    quit->OnClick = [&](classes::TComponent *sender) {
        QCOMPARE(sender, quit);
        ++clicks;
    };
    quit->Action()->trigger();
    QCOMPARE(clicks, 1);
    quit->SetEnabled(false);
    quit->Click();
    QCOMPARE(clicks, 1);
    QVERIFY(!quit->Action()->isEnabled());
    open->SetVisible(false);
    QVERIFY(!open->Action()->isVisible());
    // Check marks are the item's own.
    open->SetChecked(true);
    QVERIFY(open->Action()->isChecked());
    open->Action()->trigger();
    QVERIFY(open->Checked());
    quit->SetRadioItem(true);
    open->SetRadioItem(true);
    quit->SetChecked(true);
    QVERIFY(!open->Checked());

    // An item frees its sub-items, which leave their owner.
    const int owned = form.ComponentCount();
    QPointer<TMenuItem> guard(quit);
    delete file;
    QVERIFY(!guard);
    QCOMPARE(form.ComponentCount(), owned - 4);
    QCOMPARE(menu->Items()->Count(), 0);
}

void TstControls::menuShortcuts_data()
{
    QTest::addColumn<int>("shortCut");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Ctrl+Down") << int(scCtrl | VK_DOWN) << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("PgDn") << int(VK_NEXT) << int(Qt::Key_PageDown) << Qt::KeyboardModifiers();
    QTest::newRow("Shift+PgUp") << int(scShift | VK_PRIOR) << int(Qt::Key_PageUp) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl+F12") << int(scCtrl | VK_F12) << int(Qt::Key_F12) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Ctrl+Alt+R") << int(scCtrl | scAlt | 'R') << int(Qt::Key_R)
                                << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier);
}

// A shortcut pressed in a field of the form runs its menu item, whatever key it is.
void TstControls::menuShortcuts()
{
    QFETCH(int, shortCut);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    TForm form(Application());
    auto *menu = new TMainMenu(&form);
    form.SetMenu(menu);
    auto *file = new TMenuItem(&form);
    file->SetCaption(QStringLiteral("&Arquivo"));
    menu->Items()->Add(file);
    auto *item = new TMenuItem(&form);
    item->SetCaption(QStringLiteral("&Próximo"));
    item->SetShortCut(shortCut);
    file->Add(item);
    int clicks = 0;
    item->OnClick = [&](classes::TComponent *) { ++clicks; };
    auto *edit = new TEdit(&form);
    edit->SetParent(&form);
    QVERIFY(!item->Action()->shortcut().isEmpty());
    QVERIFY(vcl::testing::showActive(&form));
    QTRY_VERIFY(edit->Focused());
    QTest::keyClick(edit->Handle(), Qt::Key(key), modifiers);
    QTRY_COMPARE(clicks, 1);
    // A disabled item's shortcut does nothing.
    item->SetEnabled(false);
    QTest::keyClick(edit->Handle(), Qt::Key(key), modifiers);
    QTest::qWait(20);
    QCOMPARE(clicks, 1);
    form.Hide();
}

void TstControls::formMenuBar()
{
    TForm form(Application());
    form.SetClientSize(300, 200);
    auto *menu = new TMainMenu(&form);
    form.SetMenu(menu);
    QCOMPARE(form.MenuHeight(), 0); // no items, no bar
    auto *a = new TMenuItem(&form);
    a->SetCaption(QStringLiteral("&Cadastros"));
    menu->Items()->Add(a);
    auto *b = new TMenuItem(&form);
    b->SetCaption(QStringLiteral("&Relatórios"));
    menu->Items()->Add(b);
    QCOMPARE(form.MenuHeight(), 20);
    auto *bar = form.Handle()->findChild<QMenuBar *>();
    QVERIFY(bar);
    QCOMPARE(bar->actions().size(), 2);
    QCOMPARE(bar->actions().at(1)->text(), QStringLiteral("&Relatórios"));
    b->SetVisible(false);
    QVERIFY(!bar->actions().at(1)->isVisible());
    QCOMPARE(form.ClientHeight(), 200);
    form.SetMenu(nullptr);
    QCOMPARE(form.MenuHeight(), 0);
    QCOMPARE(form.Height(), 200 + 27);
}

QTEST_MAIN(TstControls)
#include "tst_controls.moc"
