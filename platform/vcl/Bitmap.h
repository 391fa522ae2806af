#pragma once
// Bitmaps and pictures, over QImage.
#include "Graphics.h"
#include "UITypes.h"
#include "qvglobal.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace vcl {

class TCanvas;

/// A bitmap. Transparent drawing leaves out the pixels of TransparentColor,
/// which is the bottom-left pixel unless set. In a form description the
/// bitmap is its `Data`: the bytes of the image file (a BMP as a rule).
class QVUTEIS_EXPORT TBitmap : public QObject {
    Q_OBJECT
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)

public:
    explicit TBitmap(QObject *parent = nullptr);
    ~TBitmap() override;

    /// Copies another bitmap (null empties this one).
    void Assign(const TBitmap *source);
    bool Empty() const { return m_image.isNull(); }
    void Clear();

    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }
    /// Resizes keeping the top-left part; new pixels are white.
    void SetSize(int width, int height);
    /// Bit depth as loaded (a 256-colour BMP stays pf8bit).
    TPixelFormat PixelFormat() const { return m_pixelFormat; }
    void SetPixelFormat(TPixelFormat format);

    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    /// The colour left out when drawing transparently: the one set with
    /// SetTransparentColor, else the bottom-left pixel.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);
    /// Back to the bottom-left pixel.
    void ResetTransparentColor();

    /// Reads a BMP, PNG or JPEG file. A missing file raises rtl::EInOutError,
    /// content that is no picture EInvalidGraphic.
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;
    /// Reads image file bytes; EInvalidGraphic when they are no picture.
    void LoadFromBytes(const QByteArray &bytes);
    /// The image as BMP file bytes (the bytes read, while unchanged).
    QByteArray SaveToBytes() const;
    /// Loads the package bitmap `name` from the resources under ":/bitmaps/",
    /// matching the name regardless of case, with or without ".bmp". A
    /// missing one leaves the bitmap empty and returns false.
    bool LoadFromResourceName(const QString &name);

    QByteArray Data() const { return SaveToBytes(); }
    void SetData(const QByteArray &bytes);

    /// Drawing surface on the bitmap.
    TCanvas *Canvas();

    /// The image itself; SetImage replaces it (pixel format from its depth).
    const QImage &Image() const { return m_image; }
    void SetImage(const QImage &image);
    /// The image with alpha, the transparent colour left out when Transparent.
    QImage DrawImage() const;

    /// Called after every change.
    std::function<void()> OnChange;
    /// Marks the bitmap changed after drawing on Image() directly.
    void Changed();

private:
    QImage m_image;
    QByteArray m_source;  // bytes read, kept while the image is unchanged
    TPixelFormat m_pixelFormat = pfDevice;
    bool m_transparent = false;
    bool m_fixedTransparentColor = false;
    TColor m_transparentColor = clNone;
    std::unique_ptr<TCanvas> m_canvas;
    mutable QImage m_drawCache;
    mutable bool m_drawCacheValid = false;
};

/// A picture of an image control: any image file Qt reads (BMP, PNG, JPEG ...).
class QVUTEIS_EXPORT TPicture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)

public:
    explicit TPicture(QObject *parent = nullptr);
    ~TPicture() override;

    /// Raises rtl::EInOutError for a missing file and EInvalidGraphic for a
    /// file that is no picture; the picture is unchanged then.
    void LoadFromFile(const QString &fileName);
    void Assign(const TPicture *source);
    void AssignBitmap(const TBitmap *bitmap);
    void Clear();
    bool Empty() const { return m_bitmap->Empty(); }
    int Width() const { return m_bitmap->Width(); }
    int Height() const { return m_bitmap->Height(); }
    /// The picture as a bitmap (drawing on its canvas changes the picture).
    TBitmap *Bitmap() const { return m_bitmap.get(); }

    QByteArray Data() const;
    void SetData(const QByteArray &bytes);

    std::function<void()> OnChange;

private:
    std::unique_ptr<TBitmap> m_bitmap;
};

} // namespace vcl
