// Bitmap check box: the built-in pictures, the state cycle by mouse, space bar
// and accelerator, the image counts, the drawing by alignment and enabled
// state, form descriptions, and pictures of every state.
#include "BtChkBox.h"
#include "FormDescription.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "VclTesting.h"

#include <QPainter>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

using BtChkBox::TBitCheckBox;
using vcl::TCheckBoxState;

namespace {

// Converts to 32-bit RGB so that pixels from indexed bitmaps (such as the 4-bit built-in pictures)
// and from grabbed widgets can be compared as plain RGB values.
QImage rgb(const QImage &image) { return image.convertToFormat(QImage::Format_RGB32); }

/// A picture of w x h in one colour with an olive bottom-left pixel.
QImage twoTone(int w, int h, QColor left, QColor right)
{
    // The left half is filled with one colour and the right half with the other; for odd widths
    // the right half gets the extra column (w - w / 2).
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, left);
    p.fillRect(w / 2, 0, w - w / 2, h, right);
    p.end();
    // The bottom-left pixel is set to the olive colour that the built-in pictures use as their
    // transparent colour.
    image.setPixel(0, h - 1, qRgb(128, 128, 0));
    return image;
}

// Builds a shown-ready form holding an edit and a bit check box; the form owns both controls, so
// destroying the unique_ptr frees them.
struct Fixture {
    // The default member initializer runs before the constructor body, so the form exists when the
    // children are created below.
    std::unique_ptr<vcl::TForm> form = std::make_unique<vcl::TForm>(vcl::Application());
    TBitCheckBox *box;
    vcl::TEdit *other;
    // The OnClick lambda captures this, so a Fixture must stay where it was built and must not be
    // copied or moved.
    QList<TCheckBoxState> clicks; // state seen by each OnClick
    Fixture()
    {
        form->SetClientSize(240, 80);
        other = new vcl::TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(8, 40, 100, 21);
        box = new TBitCheckBox(form.get());
        box->SetParent(form.get());
        box->SetBounds(8, 8, 97, 17);
        // The ampersand makes Alt+A the accelerator used in spaceBarAndAccelerator.
        box->SetCaption(QStringLiteral("&Ativo"));
        box->OnClick = [this](classes::TComponent *) { clicks << box->State(); };
    }
    // Grabs only the box's own widget, so the pixel coordinates in the tests are relative to the
    // box's client area.
    QImage grab() const { return rgb(box->Handle()->grab().toImage()); }
};

} // namespace

class TstBtChkBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void defaults();
    void builtInPictures_data();
    void builtInPictures();
    void clicks_data();
    void clicks();
    void spaceBarAndAccelerator();
    void codeChangesFireNoClick();
    void glyphCounts_data();
    void glyphCounts();
    void countsClamped_data();
    void countsClamped();
    void noneBringsBuiltInBack();
    void drawing_data();
    void drawing();
    void disabledImages();
    void formDescription();
    void pictures();
};

void TstBtChkBox::initTestCase() { vcl::Application(); }

void TstBtChkBox::defaults()
{
    // With no owner and no parent, the box is never shown; only its default properties are read.
    TBitCheckBox box(nullptr);
    QCOMPARE(box.Width(), 97);
    QCOMPARE(box.Height(), 17);
    QCOMPARE(box.Alignment(), BtChkBox::taRightJustify);
    QCOMPARE(box.State(), vcl::cbUnchecked);
    QVERIFY(!box.Checked());
    QVERIFY(!box.AllowGrayed());
    QVERIFY(box.TabStop());
    QVERIFY(box.ParentCtl3D());
    QVERIFY(box.Ctl3D());
    QVERIFY(box.ControlStyle().testFlag(vcl::csClickEvents));
    QVERIFY(box.ControlStyle().testFlag(vcl::csSetCaption));
    // All three built-in pictures share the same size, pixel format and transparent colour.
    for (const vcl::TBitmap *b : {box.CheckedGlyph(), box.GrayedGlyph(), box.UncheckedGlyph()}) {
        QCOMPARE(b->Width(), 19);
        QCOMPARE(b->Height(), 14);
        QCOMPARE(b->PixelFormat(), vcl::pf4bit);
        QCOMPARE(b->TransparentColor(), vcl::TColor(vcl::clOlive));
    }
    QCOMPARE(box.CheckedNumGlyphs(), 1);
    QCOMPARE(box.GrayedNumGlyphs(), 1);
    QCOMPARE(box.UncheckedNumGlyphs(), 1);
}

void TstBtChkBox::builtInPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("blue");      // pixels of the blue tick
    QTest::addColumn<int>("darkGrey");  // dark grey pixels inside the box
    QTest::newRow("checked") << "CHECKED" << 1 << 0;
    QTest::newRow("grayed") << "GRAYED" << 0 << 1;
    QTest::newRow("unchecked") << "UNCHECKED" << 0 << 0;
}

void TstBtChkBox::builtInPictures()
{
    QFETCH(QString, name);
    QFETCH(int, blue);
    QFETCH(int, darkGrey);
    vcl::TBitmap b;
    QVERIFY(b.LoadFromResourceName(name));
    const QImage img = rgb(b.Image());
    int blues = 0, greysInBox = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Masking with 0xFFFFFF drops the alpha byte so the comparison sees only the RGB
            // value.
            const QRgb c = img.pixel(x, y) & 0xFFFFFF;
            blues += c == 0x0000FF;
            // Inside the light-grey box (frame at rows 0..2, 13 and columns 0..2, 13).
            greysInBox += c == 0x808080 && x > 3 && x < 13 && y > 2 && y < 13;
        }
    QCOMPARE(blues > 0, bool(blue));
    QCOMPARE(greysInBox > 0, bool(darkGrey));
    // Every blue tick pixel in CHECKED must match a dark grey pixel in GRAYED over rows 3..12 and
    // columns 4..12, and the reverse, so the two ticks have the same shape.
    if (name == QLatin1String("GRAYED")) {
        // The greyed tick has the shape of the checked one.
        vcl::TBitmap checked;
        checked.LoadFromResourceName(QStringLiteral("CHECKED"));
        const QImage c = rgb(checked.Image());
        for (int y = 3; y < 13; ++y)
            for (int x = 4; x < 13; ++x)
                QCOMPARE((c.pixel(x, y) & 0xFFFFFF) == 0x0000FF, (img.pixel(x, y) & 0xFFFFFF) == 0x808080);
    }
}

// Each list is the state after each successive click, starting from unchecked.
void TstBtChkBox::clicks_data()
{
    QTest::addColumn<bool>("allowGrayed");
    QTest::addColumn<QList<TCheckBoxState>>("states");
    // Without grayed the cycle is unchecked, checked, unchecked, checked.
    QTest::newRow("two states") << false
                                << QList<TCheckBoxState>{vcl::cbChecked, vcl::cbUnchecked, vcl::cbChecked};
    // With grayed allowed the cycle is unchecked, grayed, checked, unchecked, grayed.
    QTest::newRow("grayed allowed")
        << true << QList<TCheckBoxState>{vcl::cbGrayed, vcl::cbChecked, vcl::cbUnchecked, vcl::cbGrayed};
}

void TstBtChkBox::clicks()
{
    QFETCH(bool, allowGrayed);
    QFETCH(QList<TCheckBoxState>, states);
    Fixture f;
    f.box->SetAllowGrayed(allowGrayed);
    QVERIFY(vcl::testing::showActive(f.form.get()));
    // Focus starts on the edit, so the final Focused check proves that the mouse click moved the
    // focus to the box.
    f.other->SetFocus();
    for (TCheckBoxState expected : states) {
        // Point (40, 8) lies on the caption, right of the 19-pixel glyph in the default
        // right-justified layout.
        QTest::mouseClick(f.box->Handle(), Qt::LeftButton, {}, QPoint(40, 8));
        QCOMPARE(f.box->State(), expected);
    }
    // OnClick saw each new state; the click took the focus.
    QCOMPARE(f.clicks, states);
    QVERIFY(f.box->Focused());
}

void TstBtChkBox::spaceBarAndAccelerator()
{
    Fixture f;
    QVERIFY(vcl::testing::showActive(f.form.get()));
    f.box->SetFocus();
    QTest::keyClick(f.box->Handle(), Qt::Key_Space);
    QCOMPARE(f.box->State(), vcl::cbChecked);
    // The space bar fires OnClick with the new state, like a mouse click.
    QCOMPARE(f.clicks, QList<TCheckBoxState>{vcl::cbChecked});
    // Tab moves on; the accelerator brings the focus back and toggles, without OnClick.
    QTest::keyClick(f.box->Handle(), Qt::Key_Tab);
    QVERIFY(f.other->Focused());
    QTest::keyClick(f.other->Handle(), Qt::Key_A, Qt::AltModifier);
    QVERIFY(f.box->Focused());
    QCOMPARE(f.box->State(), vcl::cbUnchecked);
    // The count is still 1, so the accelerator toggled the state without firing OnClick.
    QCOMPARE(f.clicks.size(), 1);
    // A disabled box ignores its accelerator.
    f.other->SetFocus();
    f.box->SetEnabled(false);
    QTest::keyClick(f.other->Handle(), Qt::Key_A, Qt::AltModifier);
    QCOMPARE(f.box->State(), vcl::cbUnchecked);
    // With the box disabled, the accelerator changes neither the state nor the focus.
    QVERIFY(f.other->Focused());
}

void TstBtChkBox::codeChangesFireNoClick()
{
    Fixture f;
    // SetState accepts cbGrayed even though AllowGrayed is false, and Checked then reads false.
    f.box->SetState(vcl::cbGrayed); // kept although grayed is not allowed
    QCOMPARE(f.box->State(), vcl::cbGrayed);
    QVERIFY(!f.box->Checked());
    f.box->SetChecked(true);
    QCOMPARE(f.box->State(), vcl::cbChecked);
    f.box->SetChecked(false);
    QCOMPARE(f.box->State(), vcl::cbUnchecked);
    f.box->Toggle();
    QCOMPARE(f.box->State(), vcl::cbChecked);
    // None of the programmatic changes above reached OnClick.
    QVERIFY(f.clicks.isEmpty());
    f.box->SetState(vcl::cbGrayed);
    f.box->Toggle(); // grayed -> checked
    QCOMPARE(f.box->State(), vcl::cbChecked);
}

// The expected counts follow the bitmap's shape: when the width is a multiple of the height, the
// count becomes that ratio capped at 2 (32/16 gives 2, 48/16 gives 3 which is stored as 2, 16/16
// gives 1). Otherwise (19x14, or an empty bitmap) the count set beforehand is kept.
void TstBtChkBox::glyphCounts_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("32x16") << 32 << 16 << 1 << 2;
    QTest::newRow("48x16 three images") << 48 << 16 << 1 << 2;
    QTest::newRow("16x16") << 16 << 16 << 2 << 1;
    QTest::newRow("19x14 keeps") << 19 << 14 << 2 << 2;
    QTest::newRow("empty keeps") << 0 << 0 << 2 << 2;
}

void TstBtChkBox::glyphCounts()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, before);
    QFETCH(int, after);
    TBitCheckBox box(nullptr);
    vcl::TBitmap b;
    // For w == 0 the bitmap stays empty, and CheckedGlyph's width is then expected to be 0 rather
    // than the built-in 19.
    if (w)
        b.SetImage(twoTone(w, h, Qt::red, Qt::green));
    using Setter = void (TBitCheckBox::*)(const vcl::TBitmap *);
    using CountSetter = void (TBitCheckBox::*)(int);
    using Count = int (TBitCheckBox::*)() const;
    // A table of member-function pointers runs the same check against the checked, grayed and
    // unchecked setters and getters.
    const QList<std::tuple<Setter, CountSetter, Count>> kinds = {
        {&TBitCheckBox::SetCheckedGlyph, &TBitCheckBox::SetCheckedNumGlyphs, &TBitCheckBox::CheckedNumGlyphs},
        {&TBitCheckBox::SetGrayedGlyph, &TBitCheckBox::SetGrayedNumGlyphs, &TBitCheckBox::GrayedNumGlyphs},
        {&TBitCheckBox::SetUncheckedGlyph, &TBitCheckBox::SetUncheckedNumGlyphs, &TBitCheckBox::UncheckedNumGlyphs}};
    for (const auto &[set, setCount, count] : kinds) {
        (box.*setCount)(before);
        (box.*set)(&b);
        QCOMPARE((box.*count)(), after);
    }
    // The control holds a copy.
    b.SetImage(twoTone(8, 8, Qt::blue, Qt::blue));
    QCOMPARE(box.CheckedGlyph()->Width(), w);
}

void TstBtChkBox::countsClamped_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    // Counts below 1 are stored as 1 and counts above 2 are stored as 2.
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("-5") << -5 << 1;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("3") << 3 << 2;
}

void TstBtChkBox::countsClamped()
{
    QFETCH(int, value);
    QFETCH(int, stored);
    TBitCheckBox box(nullptr);
    box.SetCheckedNumGlyphs(value);
    box.SetGrayedNumGlyphs(value);
    box.SetUncheckedNumGlyphs(value);
    QCOMPARE(box.CheckedNumGlyphs(), stored);
    QCOMPARE(box.GrayedNumGlyphs(), stored);
    QCOMPARE(box.UncheckedNumGlyphs(), stored);
}

void TstBtChkBox::noneBringsBuiltInBack()
{
    TBitCheckBox box(nullptr);
    const QImage builtIn = box.CheckedGlyph()->Image();
    vcl::TBitmap custom;
    custom.SetImage(twoTone(32, 16, Qt::red, Qt::green));
    box.SetCheckedGlyph(&custom);
    QVERIFY(box.CheckedGlyph()->Image() != builtIn);
    // A custom glyph is reported as stored, which makes the form writer include it.
    QVERIFY(box.IsCheckedGlyphStored());
    // Passing nullptr restores the built-in picture and clears the stored flag.
    box.SetCheckedGlyph(nullptr);
    QCOMPARE(box.CheckedGlyph()->Image(), builtIn);
    QVERIFY(!box.IsCheckedGlyphStored());
    // The count set by the custom bitmap stays: 19 is no multiple of 14.
    QCOMPARE(box.CheckedNumGlyphs(), 2);
}

void TstBtChkBox::drawing_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("glyphLeft");
    QTest::addColumn<int>("captionFrom");
    QTest::addColumn<int>("captionTo");
    // Glyph 19 pixels wide; the client is 97 wide.
    QTest::newRow("caption right") << int(BtChkBox::taRightJustify) << 0 << 23 << 96;
    QTest::newRow("caption left") << int(BtChkBox::taLeftJustify) << 97 - 19 << 1 << 97 - 19;
}

void TstBtChkBox::drawing()
{
    QFETCH(int, alignment);
    QFETCH(int, glyphLeft);
    QFETCH(int, captionFrom);
    QFETCH(int, captionTo);
    Fixture f;
    f.box->SetCaption(QStringLiteral("Ativo"));
    f.box->SetAlignment(BtChkBox::TLeftRight(alignment));
    // Checked is set so the glyph contains blue tick pixels whose horizontal extent locates it.
    f.box->SetChecked(true);
    f.form->Show();
    const QImage img = f.grab();
    const QRgb face = vcl::ColorToQColor(f.box->Color()).rgb() & 0xFFFFFF;
    // The glyph: 19 x 14, one pixel from the top ((17 - 14) / 2); its olive is gone.
    int blue = 0, olive = 0, leftmostBlue = 1000, rightmostBlue = -1;
    int textLeft = 1000, textRight = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y) & 0xFFFFFF;
            // Any olive pixel would mean the glyph's transparent colour was painted instead of
            // being masked out.
            olive += c == 0x808000;
            if (c == 0x0000FF) {
                ++blue;
                leftmostBlue = qMin(leftmostBlue, x);
                rightmostBlue = qMax(rightmostBlue, x);
            }
            // Dark pixels outside the glyph's 19 columns are taken as caption ink, and their
            // leftmost and rightmost x values bound the caption.
            if (qGray(c) < 80 && (x < glyphLeft || x >= glyphLeft + 19)) {
                textLeft = qMin(textLeft, x);
                textRight = qMax(textRight, x);
            }
        }
    QVERIFY(blue > 0);
    QCOMPARE(olive, 0);
    QVERIFY(leftmostBlue >= glyphLeft && rightmostBlue < glyphLeft + 19);
    // The glyph starts one row down ((17 - 14) / 2 = 1), so row 0 above it shows the control's
    // face colour.
    QCOMPARE(img.pixel(glyphLeft, 0) & 0xFFFFFF, face);      // row above the glyph
    // Glyph row 2 is row 1 + 2 = 3 of the client; one column in from the glyph's left edge it
    // shows the dark grey frame.
    QCOMPARE(img.pixel(glyphLeft + 1, 1 + 2) & 0xFFFFFF, 0x808080u); // the box's dark frame
    QVERIFY2(textLeft >= captionFrom && textRight < captionTo,
             qPrintable(QStringLiteral("caption at %1..%2").arg(textLeft).arg(textRight)));
}

void TstBtChkBox::disabledImages()
{
    Fixture f;
    f.box->SetCaption(QStringLiteral("Ativo"));
    vcl::TBitmap two;
    two.SetImage(twoTone(32, 16, QColor(255, 0, 0), QColor(0, 255, 0)));
    // A 32x16 bitmap splits into two 16x16 images, so the count becomes 2: red on the left, green
    // on the right.
    f.box->SetCheckedGlyph(&two);
    QCOMPARE(f.box->CheckedNumGlyphs(), 2);
    f.box->SetChecked(true);
    f.form->Show();
    // The glyph's centre at (8, 8): left image while enabled, right image while disabled.
    QCOMPARE(f.grab().pixel(8, 8) & 0xFFFFFF, 0xFF0000u);
    f.box->SetEnabled(false);
    QImage img = f.grab();
    QCOMPARE(img.pixel(8, 8) & 0xFFFFFF, 0x00FF00u);
    // The caption in grey text with a white highlight, no black.
    bool grey = false, white = false, black = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 20; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y) & 0xFFFFFF;
            // Grey ink: the grey-text colour, or the antialiased edge of it
            // (a condensed face may leave no pixel fully covered).
            const QColor g = vcl::ColorToQColor(vcl::clGrayText);
            grey |= qAbs(qRed(c) - qGreen(c)) < 8 && qAbs(qGreen(c) - qBlue(c)) < 8 &&
                    qAbs(qRed(c) - g.red()) < 40;
            white |= qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
            // Any pixel darker than gray 60 would be normal black caption text, which a disabled
            // box must not show.
            black |= qGray(c) < 60;
        }
    QVERIFY(grey);
    QVERIFY(white);
    QVERIFY(!black);
    // Without the 3-D look there is no highlight.
    f.box->SetCtl3D(false);
    img = f.grab();
    white = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 20; x < img.width(); ++x)
            white |= qRed(img.pixel(x, y)) > 240 && qGreen(img.pixel(x, y)) > 240 && qBlue(img.pixel(x, y)) > 240;
    QVERIFY(!white);
    // A one-image bitmap shows the same picture disabled.
    vcl::TBitmap one;
    one.SetImage(twoTone(16, 16, QColor(255, 0, 0), QColor(255, 0, 0)));
    f.box->SetCheckedGlyph(&one);
    // With a count of 1, the disabled box keeps showing the only image, so the pixel stays red.
    f.box->SetCheckedNumGlyphs(1);
    QCOMPARE(f.grab().pixel(8, 8) & 0xFFFFFF, 0xFF0000u);
}

void TstBtChkBox::formDescription()
{
    auto holder = std::make_unique<vcl::TForm>(vcl::Application());
    holder->SetName(QStringLiteral("Holder"));
    auto *box = new TBitCheckBox(holder.get());
    box->SetName(QStringLiteral("Box"));
    box->SetParent(holder.get());
    // Left 10 plus width 120 gives the right edge of 130 checked after reading back.
    box->SetBounds(10, 12, 120, 17);
    box->SetCaption(QStringLiteral("&Não contribuinte"));
    box->SetAlignment(BtChkBox::taLeftJustify);
    box->SetAllowGrayed(true);
    box->SetState(vcl::cbGrayed);
    vcl::TBitmap custom;
    custom.SetImage(twoTone(32, 16, Qt::red, Qt::green));
    box->SetUncheckedGlyph(&custom);
    box->SetCtl3D(false);
    const QByteArray text = classes::WriteComponent(holder.get());
    // Built-in pictures and Checked are not written; the custom picture is.
    QVERIFY(text.contains("UncheckedGlyph.Data"));
    const QString written = QString::fromUtf8(text);
    // The multiline regex anchors at each line start, so "UncheckedGlyph" does not match while a
    // line starting with "CheckedGlyph" would.
    QVERIFY(!written.contains(QRegularExpression(QStringLiteral("^\\s*CheckedGlyph"), QRegularExpression::MultilineOption)));
    QVERIFY(!written.contains(QStringLiteral("GrayedGlyph")));
    // "Checked =" is looked for only at line starts, so the written "State = cbGrayed" cannot
    // match it.
    QVERIFY(!written.contains(QRegularExpression(QStringLiteral("^\\s*Checked ="), QRegularExpression::MultilineOption)));
    QVERIFY(text.contains("State = cbGrayed"));

    auto read = std::make_unique<vcl::TForm>(vcl::Application());
    // Reading into a fresh form recreates the box by its class, which is then found by the name
    // "Box".
    classes::ReadComponent(read.get(), text);
    auto *back = classes::FindChild<TBitCheckBox>(read.get(), QStringLiteral("Box"));
    QVERIFY(back);
    QCOMPARE(back->Caption(), box->Caption());
    QCOMPARE(back->Alignment(), BtChkBox::taLeftJustify);
    QVERIFY(back->AllowGrayed());
    QCOMPARE(back->State(), vcl::cbGrayed);
    // The 2 comes from the 32x16 custom bitmap, so the count is restored from the description
    // along with the picture.
    QCOMPARE(back->UncheckedNumGlyphs(), 2);
    QCOMPARE(rgb(back->UncheckedGlyph()->Image()), rgb(box->UncheckedGlyph()->Image()));
    // The checked glyph was not written, so the read box still has the built-in picture, identical
    // to the first box's.
    QCOMPARE(back->CheckedGlyph()->Image(), box->CheckedGlyph()->Image());
    QVERIFY(!back->Ctl3D());
    QCOMPARE(back->BoundsRect().Right, 130);
    // Written again, the same text (the holder's name aside: the first form still has it).
    const QByteArray again = classes::WriteComponent(read.get());
    // Text from the first newline on is compared, which skips the header line that carries the
    // form's own name.
    QCOMPARE(again.mid(again.indexOf('\n')), text.mid(text.indexOf('\n')));
}

void TstBtChkBox::pictures()
{
    // A sheet of every state, both alignments, enabled, disabled and focused.
    Fixture f;
    // The enlarged client gives room for the six rows of three grabs drawn below.
    f.form->SetClientSize(460, 200);
    f.box->SetAllowGrayed(true);
    QVERIFY(vcl::testing::showActive(f.form.get()));
    // Six rows at 28-pixel spacing and three columns at 140-pixel spacing fit: the last grab ends
    // at x 8 + 280 + 97 = 385 and y 8 + 140 + 17 = 165.
    QImage sheet(440, 180, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    int row = 0;
    for (int align : {BtChkBox::taRightJustify, BtChkBox::taLeftJustify})
        for (int mode = 0; mode < 3; ++mode, ++row) { // enabled, focused, disabled
            f.box->SetAlignment(BtChkBox::TLeftRight(align));
            // Mode 2 disables the box; modes 0 and 1 keep it enabled, and only mode 1 gives it the
            // focus.
            f.box->SetEnabled(mode != 2);
            if (mode == 1)
                f.box->SetFocus();
            else
                f.other->SetFocus();
            // The short wait lets the focus change be painted before grabbing.
            QTest::qWait(10);
            int col = 0;
            for (TCheckBoxState s : {vcl::cbUnchecked, vcl::cbChecked, vcl::cbGrayed}) {
                f.box->SetState(s);
                const QImage img = f.grab();
                QVERIFY(img.size() == QSize(97, 17));
                if (mode == 1) // the focus rectangle around the caption
                    QVERIFY(img != [&] { f.other->SetFocus(); QTest::qWait(5); QImage u = f.grab(); f.box->SetFocus(); QTest::qWait(5); return u; }());
                p.drawImage(8 + col * 140, 8 + row * 28, img);
                ++col;
            }
        }
    p.end();
    // Saves the assembled sheet, then a grab of the whole form, as named screenshots.
    vcl::testing::screenshot(sheet, QStringLiteral("btchkbox_states"));
    vcl::testing::screenshot(f.form->GrabWindow(), QStringLiteral("btchkbox_form"));
}

// Runs every private slot of TstBtChkBox as a test; each _data slot supplies rows for the test of
// the same name.
QTEST_MAIN(TstBtChkBox)
#include "tst_btchkbox.moc"
