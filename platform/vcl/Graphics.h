#pragma once
// Font, pen and brush: the drawing attributes of canvases and controls.
#include "UITypes.h"
#include "qvglobal.h"

#include <QObject>
#include <QString>
#include <functional>

class QFont;

namespace vcl {

/// A picture file that cannot be read, or a graphics operation that fails.
class QVUTEIS_EXPORT EInvalidGraphic : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

/// A font by the platform's description. Height is in pixels: negative is the
/// character height, positive the cell height; Size is in points at 96 pixels
/// per inch. The faces that forms name map to metric-compatible faces
/// ("Arial", "MS Sans Serif", "Tahoma" to Liberation Sans, "Times New Roman"
/// to Liberation Serif, "Courier New" to Liberation Mono).
class QVUTEIS_EXPORT TFont : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Charset READ Charset WRITE SetCharset)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Size READ Size WRITE SetSize STORED false)
    Q_PROPERTY(vcl::TFontStyles Style READ Style WRITE SetStyle)
    Q_CLASSINFO("Idents.Color", "TColor")

public:
    explicit TFont(QObject *parent = nullptr);

    void Assign(const TFont *source);
    bool Equals(const TFont *other) const;

    int Charset() const { return m_charset; }
    void SetCharset(int charset);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    int Height() const { return m_height; }
    void SetHeight(int height);
    QString Name() const { return m_name; }
    void SetName(const QString &name);
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style);
    /// Resolution that relates Size to Height (96, or a printer's).
    int PixelsPerInch() const { return m_ppi; }
    void SetPixelsPerInch(int ppi);

    /// The Qt font that draws this font.
    QFont ToQFont() const;
    /// Face actually used for a face name.
    static QString MapFaceName(const QString &name);

    /// Called after every change.
    std::function<void()> OnChange;

private:
    void changed();

    int m_charset = DEFAULT_CHARSET;
    TColor m_color = clWindowText;
    int m_height = -11;
    QString m_name = QStringLiteral("MS Sans Serif");
    TFontStyles m_style;
    int m_ppi = 96;
};

/// Pen of a canvas: lines and outlines.
class QVUTEIS_EXPORT TPen : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(vcl::TPenStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_CLASSINFO("Idents.Color", "TColor")

public:
    explicit TPen(QObject *parent = nullptr);
    void Assign(const TPen *source);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TPenStyle Style() const { return m_style; }
    void SetStyle(TPenStyle style);
    int Width() const { return m_width; }
    void SetWidth(int width);
    std::function<void()> OnChange;

private:
    TColor m_color = clBlack;
    TPenStyle m_style = psSolid;
    int m_width = 1;
};

/// Brush of a canvas: fills.
class QVUTEIS_EXPORT TBrush : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(vcl::TBrushStyle Style READ Style WRITE SetStyle)
    Q_CLASSINFO("Idents.Color", "TColor")

public:
    explicit TBrush(QObject *parent = nullptr);
    void Assign(const TBrush *source);
    TColor Color() const { return m_color; }
    /// Setting a colour makes a clear brush solid.
    void SetColor(TColor color);
    TBrushStyle Style() const { return m_style; }
    void SetStyle(TBrushStyle style);
    std::function<void()> OnChange;

private:
    TColor m_color = clWhite;
    TBrushStyle m_style = bsSolid;
};

} // namespace vcl
