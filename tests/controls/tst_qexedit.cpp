// The edit with an embedded button: glyph, hint, enabled state, click,
// layout, focus entry, form descriptions and pictures.
#include "qExEdit.h"

#include "FormDescription.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "VclTesting.h"

#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace vcl;
using qExEdit::TqExEdit;

namespace {

// The plain edit is created first, so Tab from it reaches the edit with the button.
struct Fixture {
    std::unique_ptr<TForm> form;
    TqExEdit *edit = nullptr;
    TEdit *other = nullptr;
    QList<classes::TComponent *> clicks;

    Fixture()
    {
        form.reset(new TForm(Application()));
        form->SetBounds(100, 100, 260, 110);
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 10, 150, 21);
        edit = new TqExEdit(form.get());
        edit->SetName(QStringLiteral("edt"));
        edit->SetParent(form.get());
        edit->SetBounds(10, 45, 150, 21);
    }
    bool show() { return testing::showActive(form.get()); }
    // Centre of the button in its own coordinates, as mouseClick on the button's widget expects.
    QPoint buttonCentre() const { return edit->Button()->Handle()->rect().center(); }
};

// Bytes of the DOTS resource. The default glyph is compared by its saved bytes.
QByteArray dotsBytes()
{
    TBitmap b;
    b.LoadFromResourceName(QStringLiteral("DOTS"));
    return b.SaveToBytes();
}

} // namespace

class TstQExEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultGlyph();
    void glyphImages_data();
    void glyphImages();
    void nilGlyphRestoresDefault();
    void hintBtnSameValueChangesNothing();
    void enabledBtnOnlyTheButton();
    void clickFiresWithEditAsSender();
    void layoutFollowsSize_data();
    void layoutFollowsSize();
    void autoSelectOnTabNotOnClick();
    void formDescriptionRoundTrip();
    void screenshots();
};

// The default picture holds one image and counts as not stored, so it is not written into form
// descriptions.
void TstQExEdit::defaultGlyph()
{
    Fixture f;
    QVERIFY(!f.edit->Glyph()->Empty());
    QCOMPARE(f.edit->Glyph()->SaveToBytes(), dotsBytes());
    QCOMPARE(f.edit->Button()->Glyph()->SaveToBytes(), dotsBytes());
    QCOMPARE(f.edit->Button()->NumGlyphs(), 1);
    QVERIFY(!f.edit->IsGlyphStored());
    QVERIFY(!f.edit->IsMasked());
    // Button and its container belong to the edit.
    QCOMPARE(f.edit->Button()->Owner(), static_cast<classes::TComponent *>(f.edit));
    QCOMPARE(f.edit->ButtonBack()->Owner(), static_cast<classes::TComponent *>(f.edit));
    QCOMPARE(f.edit->Button()->Parent(), f.edit->ButtonBack());
    QCOMPARE(f.edit->ButtonBack()->Parent(), static_cast<TWinControl *>(f.edit));
}

// The image count follows the width-to-height ratio only when the ratio is 2 or 4. For example,
// 64/16 gives 4 and 32/16 gives 2, while 5 times as wide, a square, an uneven width and a tall
// image all give 1.
void TstQExEdit::glyphImages_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("images");
    QTest::newRow("four times as wide") << 64 << 16 << 4;
    QTest::newRow("twice as wide") << 32 << 16 << 2;
    QTest::newRow("square") << 16 << 16 << 1;
    QTest::newRow("five times as wide") << 80 << 16 << 1;
    QTest::newRow("not a multiple") << 30 << 16 << 1;
    QTest::newRow("taller than wide") << 8 << 16 << 1;
}

// Any picture set through SetGlyph counts as stored, even one with a single image, and the button
// gets it at full width.
void TstQExEdit::glyphImages()
{
    QFETCH(int, width);
    QFETCH(int, height);
    Fixture f;
    TBitmap b;
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::red);
    b.SetImage(img);
    f.edit->SetGlyph(&b);
    QTEST(f.edit->Button()->NumGlyphs(), "images");
    QCOMPARE(f.edit->Button()->Glyph()->Width(), width);
    QVERIFY(f.edit->IsGlyphStored());
}

// After a four-image picture, a null glyph brings back DOTS, one image and the not-stored state.
void TstQExEdit::nilGlyphRestoresDefault()
{
    Fixture f;
    TBitmap b;
    QImage img(64, 16, QImage::Format_RGB32);
    img.fill(Qt::blue);
    b.SetImage(img);
    f.edit->SetGlyph(&b);
    QCOMPARE(f.edit->Button()->NumGlyphs(), 4);
    f.edit->SetGlyph(nullptr);
    QCOMPARE(f.edit->Glyph()->SaveToBytes(), dotsBytes());
    QCOMPARE(f.edit->Button()->Glyph()->SaveToBytes(), dotsBytes());
    QCOMPARE(f.edit->Button()->NumGlyphs(), 1);
    QVERIFY(!f.edit->IsGlyphStored());
}

void TstQExEdit::hintBtnSameValueChangesNothing()
{
    Fixture f;
    f.edit->SetHintBtn(QStringLiteral("Abre a lista"));
    QCOMPARE(f.edit->Button()->Hint(), QStringLiteral("Abre a lista"));
    // The edit's own hint is untouched; HintBtn goes only to the button.
    QCOMPARE(f.edit->Hint(), QString());
    // The button's hint changed behind the edit's back stays: the same value
    // is not given again.
    f.edit->Button()->SetHint(QStringLiteral("outra"));
    f.edit->SetHintBtn(QStringLiteral("Abre a lista"));
    QCOMPARE(f.edit->Button()->Hint(), QStringLiteral("outra"));
    f.edit->SetHintBtn(QStringLiteral("nova"));
    QCOMPARE(f.edit->Button()->Hint(), QStringLiteral("nova"));
}

// Disabling the button leaves the edit enabled and typeable. A click on the disabled button
// reaches no handler.
void TstQExEdit::enabledBtnOnlyTheButton()
{
    Fixture f;
    f.edit->OnBtnClick = [&](classes::TComponent *s) { f.clicks << s; };
    f.edit->SetEnabledBtn(false);
    QVERIFY(!f.edit->GetEnabledBtn());
    QVERIFY(!f.edit->Button()->Enabled());
    QVERIFY(f.edit->Enabled());
    QVERIFY(f.show());
    f.edit->SetFocus();
    QTest::keyClicks(f.edit->Handle(), QStringLiteral("abc"));
    QCOMPARE(f.edit->Text(), QStringLiteral("abc"));
    QTest::mouseClick(f.edit->Button()->Handle(), Qt::LeftButton, {}, f.buttonCentre());
    QVERIFY(f.clicks.isEmpty());
    f.edit->SetEnabledBtn(true);
    QVERIFY(f.edit->GetEnabledBtn());
}

void TstQExEdit::clickFiresWithEditAsSender()
{
    Fixture f;
    QVERIFY(f.show());
    // No handler: nothing happens.
    QTest::mouseClick(f.edit->Button()->Handle(), Qt::LeftButton, {}, f.buttonCentre());
    f.edit->OnBtnClick = [&](classes::TComponent *s) { f.clicks << s; };
    QTest::mouseClick(f.edit->Button()->Handle(), Qt::LeftButton, {}, f.buttonCentre());
    // The sender given to the handler is the edit, not the inner button.
    QCOMPARE(f.clicks, QList<classes::TComponent *>({f.edit}));
}

void TstQExEdit::layoutFollowsSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("default") << 121 << 21;
    QTest::newRow("wide and tall") << 240 << 30;
    QTest::newRow("narrow") << 60 << 21;
}

// AutoSize is off so the given height holds. The client area is 4 smaller than the control. For
// example, a height of 21 gives a client height of 17, a 17×17 container with its right side at
// width-2 and its top at 2, and a right text margin of 19.
void TstQExEdit::layoutFollowsSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    Fixture f;
    f.edit->SetAutoSize(false);
    f.edit->SetBounds(10, 45, width, height);
    const int h = f.edit->ClientHeight();
    QCOMPARE(h, height - 4);
    // A square as tall as the client area, its right side on the client's.
    const TRect back = f.edit->ButtonBack()->BoundsRect();
    QCOMPARE(back.Width(), h);
    QCOMPARE(back.Height(), h);
    QCOMPARE(back.Right, width - 2);
    QCOMPARE(back.Top, 2);
    QCOMPARE(f.edit->Button()->BoundsRect(), Rect(0, 0, h, h));
    // The text ends before the button.
    QCOMPARE(f.edit->GetTextRect(), Rect(0, 0, f.edit->ClientWidth() - h - 2, h + 1));
    QCOMPARE(f.edit->TextMargins().Right, h + 2);
}

// Entering by Tab selects the whole text, 11 characters for "texto longo". Entering by a click
// selects nothing.
void TstQExEdit::autoSelectOnTabNotOnClick()
{
    Fixture f;
    f.edit->SetText(QStringLiteral("texto longo"));
    QVERIFY(f.show());
    f.other->SetFocus();
    QTest::keyClick(f.other->Handle(), Qt::Key_Tab);
    QVERIFY(f.edit->Focused());
    QCOMPARE(f.edit->SelLength(), 11);
    f.other->SetFocus();
    QTest::mouseClick(f.edit->Handle(), Qt::LeftButton, {}, QPoint(20, 10));
    QVERIFY(f.edit->Focused());
    QCOMPARE(f.edit->SelLength(), 0);
    // Without AutoSelect, Tab selects nothing.
    f.edit->SetAutoSelect(false);
    f.other->SetFocus();
    QTest::keyClick(f.other->Handle(), Qt::Key_Tab);
    QVERIFY(f.edit->Focused());
    QCOMPARE(f.edit->SelLength(), 0);
}

// Checks which properties are written, with and without a custom picture. It reads the text back,
// checks the properties and layout match, and requires an identical rewrite.
void TstQExEdit::formDescriptionRoundTrip()
{
    Fixture f;
    f.edit->SetText(QStringLiteral("valor"));
    f.edit->SetHintBtn(QStringLiteral("Procura"));
    f.edit->SetEnabledBtn(false);
    const QByteArray plain = classes::WriteComponent(f.form.get());
    QVERIFY2(plain.contains("EnabledBtn = False"), plain.constData());
    QVERIFY(plain.contains("HintBtn = 'Procura'"));
    QVERIFY(!plain.contains("Glyph.Data")); // the default picture is not written
    // The inner button and its container are not written.
    QVERIFY(!plain.contains("TqExEditBtn"));

    TBitmap b;
    QImage img(32, 16, QImage::Format_RGB32);
    img.fill(Qt::green);
    b.SetImage(img);
    f.edit->SetGlyph(&b);
    const QByteArray written = classes::WriteComponent(f.form.get());
    QVERIFY(written.contains("Glyph.Data"));

    // A 32×16 picture is twice as wide as tall, so it reads back as two images.
    std::unique_ptr<classes::TComponent> again(classes::CreateComponentFromText(written, Application()));
    auto *e = classes::FindChild<TqExEdit>(again.get(), QStringLiteral("edt"));
    QCOMPARE(e->Text(), QStringLiteral("valor"));
    QCOMPARE(e->HintBtn(), QStringLiteral("Procura"));
    QVERIFY(!e->GetEnabledBtn());
    QCOMPARE(e->Glyph()->Width(), 32);
    QCOMPARE(e->Button()->NumGlyphs(), 2);
    QCOMPARE(e->BoundsRect(), f.edit->BoundsRect());
    QCOMPARE(e->ButtonBack()->BoundsRect(), f.edit->ButtonBack()->BoundsRect());
    QCOMPARE(classes::WriteComponent(again.get()), written);
}

void TstQExEdit::screenshots()
{
    Fixture f;
    f.other->SetText(QStringLiteral("outro"));
    f.edit->SetText(QStringLiteral("Texto longo que passa do botão"));
    QVERIFY(f.show());
    f.edit->SetFocus();
    // Moves the caret to the start so the picture shows the beginning of the long text.
    f.edit->SetSelStart(0);
    testing::screenshot(f.form->Handle()->grab().toImage(), QStringLiteral("qexedit_focused"));
    f.other->SetFocus();
    testing::screenshot(f.form->Handle()->grab().toImage(), QStringLiteral("qexedit_unfocused"));
    f.edit->SetEnabledBtn(false);
    testing::screenshot(f.form->Handle()->grab().toImage(), QStringLiteral("qexedit_button_disabled"));
    f.edit->SetEnabledBtn(true);
    f.edit->SetEnabled(false);
    testing::screenshot(f.form->Handle()->grab().toImage(), QStringLiteral("qexedit_disabled"));
    // Disabling the edit takes the focus away from it.
    QVERIFY(!f.edit->Focused());
    // A disabled edit shows a disabled button; EnabledBtn keeps its value.
    QCOMPARE(f.edit->Button()->State(), bsDisabled);
    QVERIFY(f.edit->GetEnabledBtn());
    f.edit->SetEnabled(true);
    QCOMPARE(f.edit->Button()->State(), bsUp);
}

QTEST_MAIN(TstQExEdit)
#include "tst_qexedit.moc"
