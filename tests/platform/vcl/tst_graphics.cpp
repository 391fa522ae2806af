// Colours, fonts, bitmaps and canvas drawing.
#include "Bitmap.h"
#include "Canvas.h"
#include "Graphics.h"
#include "UITypes.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace vcl;

namespace {

/// Em size in whole pixels, whether the font was given in pixels or points.
int pixels(const QFont &f)
{
    // A font given in points reports a pixel size of -1, so only a positive value means pixel
    // sizing; otherwise points are scaled by the screen's vertical DPI, e.g. 8 pt at 96 DPI is
    // 8*96/72 = 10.67, rounded to 11.
    if (f.pixelSize() > 0)
        return f.pixelSize();
    // With no primary screen, the conversion falls back to 96 DPI, so the helper still returns a
    // size.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return qRound(f.pointSizeF() * (screen ? screen->logicalDotsPerInchY() : 96.0) / 72.0);
}

/// Ascent and descent, each rounded up, as text heights are measured.
int cellHeight(const QFont &f)
{
    const QFontMetricsF fm(f);
    // Subtracting 0.01 before each ceil keeps a metric that sits just above a whole pixel on that
    // pixel: an ascent of 10.005 counts as 10, not 11, while 10.5 still becomes 11.
    return int(std::ceil(fm.ascent() - 0.01)) + int(std::ceil(fm.descent() - 0.01));
}

// Returns a heap bitmap that the caller owns, so the tests wrap it in a unique_ptr;
// canvasPixelRules relies on a freshly sized bitmap reading back clWhite.
TBitmap *whiteBitmap(int w, int h)
{
    auto *b = new TBitmap;
    b->SetSize(w, h);
    return b;
}

QByteArray resourceBytes(const QString &path)
{
    QFile f(path);
    // An unreadable path yields an empty array rather than an error, so a missing resource shows
    // up as a failed comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// QTest runs each private slot as a test, and each name_data slot first supplies the rows that the
// matching slot fetches with QFETCH.
class TstGraphics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void colors();
    void mulDiv_data();
    void mulDiv();
    void fontMapping_data();
    void fontMapping();
    void fontSizeAndHeight();
    void resourceLookup_data();
    void resourceLookup();
    void transparentColor();
    void dataRoundTrip();
    void loadErrors();
    void canvasPixelRules();
    void canvasText();
    void canvasDrawText();
    void canvasDrawTransparent();
};

// System colours resolve to fixed RGB values, and RGB packs red into the low byte: RGB(219, 221,
// 223) puts 223 on top to give 0xDFDDDB. That is why clRed reads as 0x0000FF. ColorToString names
// system colours and writes others as $00 followed by the packed hex.
void TstGraphics::colors()
{
    QCOMPARE(ColorToRGB(clBtnFace), RGB(212, 208, 200));
    QCOMPARE(ColorToRGB(clWindow), clWhite);
    QCOMPARE(ColorToRGB(clHighlight), RGB(10, 36, 106));
    QCOMPARE(ColorToRGB(clRed), 0x0000FF);
    QCOMPARE(RGB(219, 221, 223), 0xDFDDDB);
    QCOMPARE(ColorToQColor(clBlue), QColor(0, 0, 255));
    QCOMPARE(ColorToQColor(clBtnShadow), QColor(128, 128, 128));
    QCOMPARE(ColorToQColor(clNone).alpha(), 0);
    QCOMPARE(QColorToColor(QColor(1, 2, 3)), RGB(1, 2, 3));
    QCOMPARE(ColorToString(clBtnFace), QStringLiteral("clBtnFace"));
    QCOMPARE(ColorToString(RGB(219, 221, 223)), QStringLiteral("$00DFDDDB"));
    QVERIFY(clBtnFace < 0); // system colours are flagged in the high bit
}

void TstGraphics::mulDiv_data()
{
    // The columns describe MulDiv(n, m, d), which computes n*m/d rounded to nearest with halves
    // away from zero.
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("expected");
    QTest::newRow("exact") << 300 << 4 << 3 << 400;
    QTest::newRow("half rounds up") << 5 << 1 << 2 << 3;
    QTest::newRow("negative half rounds away") << -5 << 1 << 2 << -3;
    QTest::newRow("below half") << 10 << 1 << 3 << 3;
    // 8 points at 96 DPI: 8*96/72 = 10.67, rounded to 11.
    QTest::newRow("points to pixels") << 8 << 96 << 72 << 11;
    // A zero divisor gives -1 instead of a crash.
    QTest::newRow("zero divisor") << 1 << 1 << 0 << -1;
}

void TstGraphics::mulDiv()
{
    // QFETCH must use the same name and type as the addColumn call, or the test aborts.
    QFETCH(int, n);
    QFETCH(int, m);
    QFETCH(int, d);
    QFETCH(int, expected);
    QCOMPARE(MulDiv(n, m, d), expected);
}

void TstGraphics::fontMapping_data()
{
    // Each row gives a face name, a negative height (character height in pixels), the family it
    // must map to, and whether it is drawn with the family's narrow widths.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("narrow");
    // The classic 8-point interface faces are narrower than Liberation Sans:
    // they draw with the widths of its narrow face.
    QTest::newRow("MS Sans Serif 8") << "MS Sans Serif" << -11 << "Liberation Sans" << true;
    QTest::newRow("MS Sans Serif 10") << "MS Sans Serif" << -13 << "Liberation Sans" << true;
    QTest::newRow("Tahoma 8") << "Tahoma" << -11 << "Liberation Sans" << true;
    // The lower-case name checks that the face lookup ignores case.
    QTest::newRow("MS Shell Dlg 2") << "ms shell dlg 2" << -11 << "Liberation Sans" << true;
    // Metric-compatible faces keep their widths.
    QTest::newRow("Arial") << "Arial" << -11 << "Liberation Sans" << false;
    QTest::newRow("Arial 12") << "Arial" << -16 << "Liberation Sans" << false;
    QTest::newRow("Times New Roman") << "Times New Roman" << -11 << "Liberation Serif" << false;
    QTest::newRow("Courier New, any case") << "courier new" << -11 << "Liberation Mono" << false;
}

void TstGraphics::fontMapping()
{
    QFETCH(QString, name);
    QFETCH(int, height);
    QFETCH(QString, family);
    QFETCH(bool, narrow);
    TFont font;
    font.SetName(name);
    font.SetHeight(height);
    // The static mapping and the font that Qt actually resolves must both be the mapped family, so
    // this test needs those families installed.
    QCOMPARE(TFont::MapFaceName(name), family);
    const QFont q = font.ToQFont();
    QCOMPARE(QFontInfo(q).family(), family);
    // A negative Height is the em size in pixels: -11 gives 11.
    QCOMPARE(pixels(q), -height);
    // The text keeps the height of the family's regular face.
    QFont regular = q;
    regular.setFamily(family);
    regular.setPixelSize(-height);
    // Resetting the stretch isolates the vertical metrics, so narrowing the width must not change
    // the line height.
    regular.setStretch(QFont::Unstretched);
    QCOMPARE(cellHeight(q), cellHeight(regular));
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The classic width budget is 0.52 em per letter; at height -11 that is 0.52*11*52 letters =
    // 297.44 pixels.
    const double classic = 0.52 * -height * letters.size();
    const double drawn = QFontMetricsF(q).horizontalAdvance(letters);
    if (narrow) {
        // The regular face would need more room than the classic one; what
        // is drawn needs no more than the narrow face.
        QFont narrowFace = regular;
        narrowFace.setFamily(family + QStringLiteral(" Narrow"));
        // The narrow family must really be installed, or the width bound below would compare
        // against a substitute face.
        QCOMPARE(QFontInfo(narrowFace).family(), family + QStringLiteral(" Narrow"));
        QVERIFY(QFontMetricsF(regular).horizontalAdvance(letters) > classic);
        QVERIFY(drawn <= classic);
        // Half a pixel of slack absorbs rounding in the advance widths.
        QVERIFY(drawn <= QFontMetricsF(narrowFace).horizontalAdvance(letters) + 0.5);
    } else {
        // Metric-compatible faces must draw exactly as wide as the regular face, with no narrowing
        // applied.
        QCOMPARE(drawn, QFontMetricsF(regular).horizontalAdvance(letters));
    }
}

void TstGraphics::fontSizeAndHeight()
{
    TFont font;
    // The default is 8 points, which at 96 pixels per inch is MulDiv(8, 96, 72) = 11 pixels,
    // stored as Height -11.
    QCOMPARE(font.Size(), 8);
    QCOMPARE(font.Height(), -11);
    font.SetSize(12);
    // 12*96/72 = 16 exactly.
    QCOMPARE(font.Height(), -16);
    font.SetHeight(-12);
    // Going back from pixels, 12*72/96 = 9 points.
    QCOMPARE(font.Size(), 9);
    QCOMPARE(pixels(font.ToQFont()), 12);
    // A positive height is the cell height, a bit more than the character height.
    font.SetHeight(16);
    // Height 16 is the whole cell, including internal leading, so the em size ends up below 16 but
    // at least 13.
    QVERIFY(pixels(font.ToQFont()) < 16);
    QVERIFY(pixels(font.ToQFont()) >= 13);
    font.SetStyle(TFontStyles(fsBold | fsUnderline));
    QVERIFY(font.ToQFont().bold());
    QVERIFY(font.ToQFont().underline());
    int changes = 0;
    // Assign must raise OnChange exactly once, even though it copies several properties.
    font.OnChange = [&] { ++changes; };
    TFont other;
    other.SetName(QStringLiteral("Arial"));
    font.Assign(&other);
    QCOMPARE(font.Name(), QStringLiteral("Arial"));
    // The height comes from the other font's default, so it stays -11.
    QCOMPARE(font.Height(), -11);
    QCOMPARE(changes, 1);
    // The classic 8-point face measures 13 pixels from top to bottom.
    TCanvas canvas;
    // A new canvas uses the default 8-point font, whose ascent plus descent is 13 pixels.
    QCOMPARE(canvas.TextHeight(QStringLiteral("Ag")), 13);
    // At a printer's resolution the points stay.
    font.SetPixelsPerInch(600);
    QCOMPARE(font.Size(), 8);
    // Size is kept in points while Height is recomputed: 8*600/72 = 66.67, rounded to 67.
    QCOMPARE(font.Height(), -67);
}

void TstGraphics::resourceLookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    // Resource names match regardless of case, with or without a .bmp extension in any case; an
    // empty name never matches.
    QTest::newRow("as named") << "qTeste" << true;
    QTest::newRow("upper case") << "QTESTE" << true;
    QTest::newRow("lower case with extension") << "qteste.bmp" << true;
    QTest::newRow("mixed extension") << "QTeste.BMP" << true;
    QTest::newRow("missing") << "qNaoExiste" << false;
    QTest::newRow("empty name") << "" << false;
}

void TstGraphics::resourceLookup()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    TBitmap bitmap;
    // Sizing the bitmap first shows that a failed load empties it, rather than leaving the old 5x5
    // picture.
    bitmap.SetSize(5, 5);
    QCOMPARE(bitmap.LoadFromResourceName(name), found);
    QCOMPARE(bitmap.Empty(), !found);
    if (found) {
        QCOMPARE(bitmap.Width(), 4);
        QCOMPARE(bitmap.Height(), 3);
        QCOMPARE(bitmap.PixelFormat(), pf8bit);
        // Data returns exactly the resource file's bytes, not a re-encoded copy.
        QCOMPARE(bitmap.Data(), resourceBytes(QStringLiteral(":/bitmaps/qTeste.bmp")));
    }
    TBitmap sixteen;
    // The second resource is loaded in every row to check a 4-bit bitmap with an odd width.
    QVERIFY(sixteen.LoadFromResourceName(QStringLiteral("checkedt")));
    QCOMPARE(sixteen.PixelFormat(), pf4bit);
    QCOMPARE(sixteen.Width(), 19);
    QCOMPARE(sixteen.Height(), 14);
}

void TstGraphics::transparentColor()
{
    TBitmap bitmap;
    QVERIFY(bitmap.LoadFromResourceName(QStringLiteral("qTeste")));
    // Bottom-left pixel: olive.
    QCOMPARE(bitmap.TransparentColor(), RGB(128, 128, 0));
    QVERIFY(!bitmap.Transparent());
    // The transparent colour only takes effect once Transparent is set; until then pixel (1, 1),
    // which is olive, stays fully opaque.
    QCOMPARE(qAlpha(bitmap.DrawImage().pixel(1, 1)), 255);
    bitmap.SetTransparent(true);
    const QImage drawn = bitmap.DrawImage();
    QCOMPARE(qAlpha(drawn.pixel(1, 1)), 0);
    QCOMPARE(qAlpha(drawn.pixel(0, 0)), 255); // red stays
    QCOMPARE(QColor(drawn.pixel(0, 0)), QColor(255, 0, 0));
    // An explicit colour replaces the derived one, so red turns clear and olive becomes opaque
    // again.
    bitmap.SetTransparentColor(RGB(255, 0, 0));
    QCOMPARE(bitmap.TransparentColor(), RGB(255, 0, 0));
    QCOMPARE(qAlpha(bitmap.DrawImage().pixel(0, 0)), 0);
    QCOMPARE(qAlpha(bitmap.DrawImage().pixel(1, 1)), 255);
    // Resetting goes back to deriving the colour from the bottom-left pixel.
    bitmap.ResetTransparentColor();
    QCOMPARE(bitmap.TransparentColor(), RGB(128, 128, 0));
    TBitmap empty;
    // With no pixels there is no corner to sample, so the result is clNone.
    QCOMPARE(empty.TransparentColor(), clNone);
}

void TstGraphics::dataRoundTrip()
{
    TBitmap bitmap;
    QVERIFY(bitmap.LoadFromResourceName(QStringLiteral("qTeste")));
    const QByteArray original = bitmap.Data();
    // The data is a BMP file image, which begins with the BM signature.
    QVERIFY(original.startsWith("BM"));
    TBitmap copy;
    copy.SetData(original);
    QCOMPARE(copy.Data(), original);
    QCOMPARE(copy.Image(), bitmap.Image());
    // Drawing changes the data, which still reads back the same picture.
    copy.Canvas()->SetPixels(3, 0, clBlue);
    const QByteArray changed = copy.Data();
    QVERIFY(changed != original);
    TBitmap again;
    again.SetData(changed);
    QCOMPARE(QColor(again.Image().pixel(3, 0)), QColor(0, 0, 255));
    QCOMPARE(QColor(again.Image().pixel(0, 0)), QColor(255, 0, 0));
    // Empty data clears the bitmap, and an empty bitmap returns empty data.
    copy.SetData(QByteArray());
    QVERIFY(copy.Empty());
    QCOMPARE(copy.Data(), QByteArray());
    // Assign copies the picture and the transparency.
    bitmap.SetTransparent(true);
    TBitmap assigned;
    assigned.Assign(&bitmap);
    QVERIFY(assigned.Transparent());
    QCOMPARE(assigned.Data(), original);
    // Assigning null clears the target.
    assigned.Assign(nullptr);
    QVERIFY(assigned.Empty());
}

void TstGraphics::loadErrors()
{
    QTemporaryDir dir;
    TBitmap bitmap;
    // A missing file raises an I/O error, kept distinct from bad content.
    QVERIFY_THROWS_EXCEPTION(rtl::EInOutError, bitmap.LoadFromFile(dir.filePath(QStringLiteral("nada.bmp"))));
    const QString junk = dir.filePath(QStringLiteral("lixo.bmp"));
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("BM isto não é um bitmap");
    f.close();
    // A file with a BM signature but an unreadable body is rejected as an invalid graphic; so are
    // raw bytes with no known format.
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, bitmap.LoadFromFile(junk));
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, bitmap.LoadFromBytes(QByteArray("xyz")));
    // Failed loads leave the bitmap empty.
    QVERIFY(bitmap.Empty());
    // A PNG reads too, and saves back as a BMP.
    const QString png = dir.filePath(QStringLiteral("x.png"));
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    QVERIFY(image.save(png));
    // LoadFromFile accepts other formats Qt can read, but SaveToFile still writes a BMP that
    // QImage can open.
    bitmap.LoadFromFile(png);
    QCOMPARE(bitmap.Width(), 3);
    const QString bmp = dir.filePath(QStringLiteral("x.bmp"));
    bitmap.Canvas()->SetPixels(0, 0, clRed);
    bitmap.SaveToFile(bmp);
    QImage back(bmp);
    QCOMPARE(QColor(back.pixel(0, 0)), QColor(255, 0, 0));
    QCOMPARE(QColor(back.pixel(2, 1)), QColor(10, 20, 30));
}

void TstGraphics::canvasPixelRules()
{
    std::unique_ptr<TBitmap> b(whiteBitmap(12, 12));
    TCanvas *c = b->Canvas();
    QCOMPARE(c->Pixels(0, 0), clWhite);
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clRed);
    // Rectangle(1, 1, 5, 5) covers x and y 1..4: the pen draws the outermost ring, and the brush
    // fills 2..3.
    c->Rectangle(1, 1, 5, 5);
    QCOMPARE(c->Pixels(1, 1), clBlack);
    QCOMPARE(c->Pixels(4, 4), clBlack); // right and bottom edges are right - 1, bottom - 1
    QCOMPARE(c->Pixels(5, 5), clWhite);
    QCOMPARE(c->Pixels(2, 2), clRed);
    QCOMPARE(c->Pixels(3, 3), clRed);
    c->Brush()->SetColor(clBlue);
    // FillRect also stops short of the right and bottom edges, filling 6..7.
    c->FillRect(Rect(6, 6, 8, 8));
    QCOMPARE(c->Pixels(6, 6), clBlue);
    QCOMPARE(c->Pixels(7, 7), clBlue);
    QCOMPARE(c->Pixels(8, 8), clWhite);
    c->Brush()->SetColor(clLime);
    // FrameRect draws a one-pixel border in the brush colour over 0..3 by 8..11 and leaves the
    // inside untouched.
    c->FrameRect(Rect(0, 8, 4, 12));
    QCOMPARE(c->Pixels(0, 8), clLime);
    QCOMPARE(c->Pixels(3, 11), clLime);
    QCOMPARE(c->Pixels(1, 9), clWhite);
    // LineTo leaves out its end point.
    c->Pen()->SetColor(clFuchsia);
    c->MoveTo(5, 11);
    c->LineTo(10, 11);
    QCOMPARE(c->Pixels(5, 11), clFuchsia);
    QCOMPARE(c->Pixels(9, 11), clFuchsia);
    QCOMPARE(c->Pixels(10, 11), clWhite);
    // The pen position moves to the end point even though that pixel is not drawn.
    QCOMPARE(c->PenPos(), Point(10, 11));
    c->MoveTo(11, 0);
    c->LineTo(11, 4);
    QCOMPARE(c->Pixels(11, 3), clFuchsia);
    QCOMPARE(c->Pixels(11, 4), clWhite);
    c->SetPixels(10, 0, clAqua);
    QCOMPARE(c->Pixels(10, 0), clAqua);
    // Reading outside the bitmap returns -1 instead of a colour.
    QCOMPARE(c->Pixels(-1, 0), -1);
    // A clear pen leaves only the fill.
    c->Pen()->SetStyle(psClear);
    c->Brush()->SetColor(clYellow);
    c->Rectangle(6, 0, 9, 3);
    // With a clear pen, the fill reaches the rectangle's own top-left corner.
    QCOMPARE(c->Pixels(6, 0), clYellow);
    // With no clipping set, the clip rectangle is the whole bitmap.
    QCOMPARE(c->ClipRect(), Rect(0, 0, 12, 12));
}

void TstGraphics::canvasText()
{
    std::unique_ptr<TBitmap> b(whiteBitmap(120, 20));
    TCanvas *c = b->Canvas();
    c->Brush()->SetColor(clYellow);
    c->Font()->SetColor(clBlack);
    const int w = c->TextWidth(QStringLiteral("Teste"));
    QVERIFY(w > 20);
    c->TextOut(2, 3, QStringLiteral("Teste"));
    // TextOut advances the pen by the text width and keeps the same y.
    QCOMPARE(c->PenPos(), Point(2 + w, 3));
    // The solid brush fills the text cell.
    QCOMPARE(c->Pixels(2, 3), clYellow);
    // The filled cell is w wide and 13 pixels tall, so it spans rows 3..15.
    QCOMPARE(c->Pixels(2 + w - 1, 3 + 12), clYellow);
    QCOMPARE(c->Pixels(2 + w + 1, 3), clWhite);
    bool ink = false;
    for (int x = 2; x < 2 + w; ++x)
        for (int y = 3; y < 16; ++y)
            ink |= c->Pixels(x, y) != clYellow;
    QVERIFY(ink);
    // A clear brush leaves the background.
    c->Brush()->SetStyle(bsClear);
    c->TextOut(80, 3, QStringLiteral("i"));
    // A clear brush skips the background fill, and the top-left of the cell for "i" has no ink.
    QCOMPARE(c->Pixels(80, 3), clWhite);
}

void TstGraphics::canvasDrawText()
{
    std::unique_ptr<TBitmap> b(whiteBitmap(100, 40));
    TCanvas *c = b->Canvas();
    TRect calc = Rect(0, 0, 1000, 0);
    // DT_CALCRECT only measures and returns the height, 13 for one line; the & prefix is removed
    // from the measured width.
    QCOMPARE(c->DrawText(QStringLiteral("&Sair"), calc, DT_CALCRECT | DT_SINGLELINE), 13);
    QCOMPARE(calc.Width(), c->TextWidth(QStringLiteral("Sair")));
    TRect literal = Rect(0, 0, 1000, 0);
    // DT_NOPREFIX keeps the ampersand as a visible character.
    c->DrawText(QStringLiteral("&Sair"), literal, DT_CALCRECT | DT_NOPREFIX);
    QCOMPARE(literal.Width(), c->TextWidth(QStringLiteral("&Sair")));
    TRect two = Rect(0, 0, 1000, 0);
    // The carriage return breaks the text into two lines, 2*13 = 26 pixels.
    QCOMPARE(c->DrawText(QStringLiteral("a\rb"), two, DT_CALCRECT), 26);
    // Right-aligned, vertically centred: ink near the right edge, none on the left.
    TRect r = Rect(0, 0, 100, 40);
    // Vertical centring places the 13-pixel cell near (40-13)/2 = 13.5, so the ink must fall
    // within rows 13..26.
    c->DrawText(QStringLiteral("Ok"), r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    auto inkIn = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (c->Pixels(x, y) != clWhite)
                    return true;
        return false;
    };
    QVERIFY(inkIn(80, 100, 13, 27));
    QVERIFY(!inkIn(0, 70, 0, 40));
    QVERIFY(!inkIn(80, 100, 0, 12));
}

void TstGraphics::canvasDrawTransparent()
{
    TBitmap glyph;
    QVERIFY(glyph.LoadFromResourceName(QStringLiteral("qTeste")));
    std::unique_ptr<TBitmap> target(whiteBitmap(10, 10));
    TCanvas *c = target->Canvas();
    // Drawing at (1, 1) shifts every glyph pixel by one, so target (2, 2) shows glyph pixel (1,
    // 1).
    c->Draw(1, 1, &glyph);
    QCOMPARE(c->Pixels(2, 2), RGB(128, 128, 0)); // opaque: olive drawn
    std::unique_ptr<TBitmap> second(whiteBitmap(10, 10));
    glyph.SetTransparent(true);
    second->Canvas()->Draw(1, 1, &glyph);
    // With Transparent set, olive pixels are skipped; red at glyph (0, 0) and blue at glyph (2, 1)
    // land at (1, 1) and (3, 2).
    QCOMPARE(second->Canvas()->Pixels(2, 2), clWhite); // the olive stays out
    QCOMPARE(second->Canvas()->Pixels(1, 1), clRed);
    QCOMPARE(second->Canvas()->Pixels(3, 2), clBlue);
    // Stretching the 4x3 glyph to 8x6 doubles each pixel, so target (5, 3) comes from glyph (2, 1)
    // and (1, 1) from glyph (0, 0).
    second->Canvas()->StretchDraw(Rect(0, 0, 8, 6), &glyph);
    QCOMPARE(second->Canvas()->Pixels(0, 0), clRed);
    QCOMPARE(second->Canvas()->Pixels(1, 1), clRed);
    QCOMPARE(second->Canvas()->Pixels(5, 3), clBlue);
}

// The generated main creates the application object that the font and screen calls need, then runs
// the slots in declaration order; the moc include is required because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TstGraphics)
#include "tst_graphics.moc"
