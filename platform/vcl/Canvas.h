#pragma once
// TCanvas: drawing with pen, brush and font on a bitmap, a control or a
// printer page, with the platform's pixel rules (rectangles leave out their
// right and bottom edges, LineTo leaves out its end point).
#include "Graphics.h"
#include "UITypes.h"
#include "qvglobal.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QImage;
class QPainter;
class QFont;

namespace vcl {

class TBitmap;

/// Flags of TCanvas::DrawText.
constexpr unsigned DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
                   DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40,
                   DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800;

class QVUTEIS_EXPORT TCanvas : public QObject {
    Q_OBJECT

public:
    explicit TCanvas(QObject *parent = nullptr);
    ~TCanvas() override;

    TFont *Font() const { return m_font; }
    TPen *Pen() const { return m_pen; }
    TBrush *Brush() const { return m_brush; }
    void SetFont(const TFont *font) { m_font->Assign(font); }

    TPoint PenPos() const { return m_penPos; }
    void SetPenPos(const TPoint &p) { m_penPos = p; }
    void MoveTo(int x, int y) { m_penPos = TPoint{x, y}; }
    void LineTo(int x, int y);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect &r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    void Polyline(const QList<TPoint> &points);
    void Polygon(const QList<TPoint> &points);
    /// Fills the rectangle with the brush.
    void FillRect(const TRect &r);
    /// One-pixel border in the brush colour.
    void FrameRect(const TRect &r);
    /// Dotted focus rectangle.
    void DrawFocusRect(const TRect &r);

    /// Text with its cell's top-left corner at (x, y); a solid brush fills
    /// the cell behind it. The pen moves to the end of the text.
    void TextOut(int x, int y, const QString &text);
    /// Text at (x, y) clipped to the rectangle, which a solid brush fills.
    void TextRect(const TRect &r, int x, int y, const QString &text);
    /// Text in a rectangle, the way the platform's text drawing call lays
    /// it out: alignment (DT_LEFT, DT_CENTER, DT_RIGHT; DT_TOP, DT_VCENTER,
    /// DT_BOTTOM for a single line), DT_WORDBREAK, DT_SINGLELINE, "&" as the
    /// accelerator unless DT_NOPREFIX, clipped to the rectangle unless
    /// DT_NOCLIP. Draws the text only (no background). With DT_CALCRECT it
    /// draws nothing and sets the rectangle's right and bottom to fit the
    /// text. Returns the text's height.
    int DrawText(const QString &text, TRect &rect, unsigned flags);
    int TextWidth(const QString &text) const;
    /// Cell height of the font (ascent plus descent).
    int TextHeight(const QString &text) const;

    /// Draws the bitmap at its size; a transparent bitmap leaves out its
    /// transparent colour.
    void Draw(int x, int y, const TBitmap *bitmap);
    void StretchDraw(const TRect &r, const TBitmap *bitmap);

    /// Pixel of a bitmap canvas (-1 where the canvas cannot be read).
    TColor Pixels(int x, int y) const;
    void SetPixels(int x, int y, TColor color);

    /// The area drawing reaches.
    TRect ClipRect() const;

    // --- Binding, for the layer -------------------------------------------
    /// Draws on an image (a bitmap's canvas).
    void BindImage(QImage *image);
    /// Draws through an active painter until EndPaint (a paint event, a page).
    void BeginPaint(QPainter *painter, const TRect &clip);
    void EndPaint();
    bool Painting() const { return m_external != nullptr; }
    /// Runs `draw` with a painter set up on the canvas's surface.
    void Paint(const std::function<void(QPainter &)> &draw);

    /// Called after drawing on a bitmap canvas.
    std::function<void()> OnChange;

private:
    friend class PainterScope;
    QFont qfont() const;

    TFont *m_font;
    TPen *m_pen;
    TBrush *m_brush;
    TPoint m_penPos;
    QImage *m_image = nullptr;
    QPainter *m_external = nullptr;
    TRect m_clip;
};

/// Draws a 3-D frame of `width` pixels (top-left and bottom-right colours)
/// inside `rect` and shrinks `rect` by it.
QVUTEIS_EXPORT void Frame3D(TCanvas *canvas, TRect &rect, TColor topColor, TColor bottomColor, int width);

} // namespace vcl
