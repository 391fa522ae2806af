#include "Bitmap.h"

#include "PackageResources.h"

#include "Canvas.h"
#include "Exceptions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <cerrno>

namespace vcl {

namespace {

TPixelFormat formatOfBmp(const QByteArray &bytes)
{
    if (bytes.size() < 30 || !bytes.startsWith("BM"))
        return pfDevice;
    auto u16 = [&](int at) { return int(uchar(bytes[at])) | (int(uchar(bytes[at + 1])) << 8); };
    const int headerSize = u16(14);
    const int bits = headerSize == 12 ? u16(24) : u16(28);
    switch (bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return pfCustom;
    }
}

TPixelFormat formatOfImage(const QImage &image)
{
    switch (image.depth()) {
    case 1: return pf1bit;
    case 8: return image.colorCount() > 0 && image.colorCount() <= 16 ? pf4bit : pf8bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    case 32: return image.hasAlphaChannel() ? pf32bit : pf24bit;
    default: return pfDevice;
    }
}

QString findBitmapResource(const QString &name)
{
    if (name.isEmpty())
        return {};
    // The package's own bitmaps first, then an application's under :/bitmaps/.
    const QString packaged = classes::PackageResourcePath(QStringLiteral("bitmaps"), name, QStringLiteral(".bmp"));
    if (!packaged.isEmpty())
        return packaged;
    const QString base = QStringLiteral(":/bitmaps/");
    for (const QString &candidate : {name, name + QStringLiteral(".bmp"), name + QStringLiteral(".BMP")})
        if (QFile::exists(base + candidate))
            return base + candidate;
    const QDir dir(base);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return base + entry;
    for (const QString &entry : entries)
        if (QFileInfo(entry).completeBaseName().compare(name, Qt::CaseInsensitive) == 0)
            return base + entry;
    return {};
}

QByteArray readFileOrRaise(const QString &fileName)
{
    QFile f(fileName);
    if (!QFileInfo(fileName).isFile() || !f.open(QIODevice::ReadOnly))
        throw rtl::EInOutError(QStringLiteral("Cannot open file \"%1\". %2")
                                   .arg(QDir::toNativeSeparators(fileName), rtl::SysErrorMessage(ENOENT)),
                               ENOENT);
    return f.readAll();
}

} // namespace

TBitmap::TBitmap(QObject *parent) : QObject(parent) {}

TBitmap::~TBitmap() = default;

void TBitmap::Changed()
{
    m_source.clear();
    m_drawCacheValid = false;
    if (OnChange)
        OnChange();
}

void TBitmap::Assign(const TBitmap *s)
{
    if (s == this)
        return;
    if (!s) {
        Clear();
        return;
    }
    m_image = s->m_image;
    m_source = s->m_source;
    m_pixelFormat = s->m_pixelFormat;
    m_transparent = s->m_transparent;
    m_fixedTransparentColor = s->m_fixedTransparentColor;
    m_transparentColor = s->m_transparentColor;
    m_drawCacheValid = false;
    if (OnChange)
        OnChange();
}

void TBitmap::Clear()
{
    m_image = QImage();
    m_source.clear();
    m_pixelFormat = pfDevice;
    m_drawCacheValid = false;
    if (OnChange)
        OnChange();
}

void TBitmap::SetSize(int width, int height)
{
    width = qMax(0, width);
    height = qMax(0, height);
    if (width == Width() && height == Height())
        return;
    if (width == 0 || height == 0) {
        m_image = QImage();
    } else {
        QImage grown(width, height, m_image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        grown.fill(Qt::white);
        if (!m_image.isNull()) {
            QPainter p(&grown);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, m_image);
        }
        m_image = grown;
        if (m_pixelFormat == pfDevice)
            m_pixelFormat = pf24bit;
    }
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == m_pixelFormat)
        return;
    m_pixelFormat = format;
    if (!m_image.isNull()) {
        switch (format) {
        case pf1bit: m_image = m_image.convertToFormat(QImage::Format_Mono); break;
        case pf4bit:
        case pf8bit: m_image = m_image.convertToFormat(QImage::Format_Indexed8); break;
        case pf32bit: m_image = m_image.convertToFormat(QImage::Format_ARGB32); break;
        default: m_image = m_image.convertToFormat(QImage::Format_RGB32); break;
        }
    }
    Changed();
}

void TBitmap::SetTransparent(bool transparent)
{
    if (transparent == m_transparent)
        return;
    m_transparent = transparent;
    m_drawCacheValid = false;
    if (OnChange)
        OnChange();
}

TColor TBitmap::TransparentColor() const
{
    if (m_fixedTransparentColor)
        return m_transparentColor;
    if (m_image.isNull())
        return clNone;
    return QColorToColor(QColor::fromRgb(m_image.pixel(0, m_image.height() - 1)));
}

void TBitmap::SetTransparentColor(TColor color)
{
    m_fixedTransparentColor = true;
    m_transparentColor = color;
    m_drawCacheValid = false;
    if (OnChange)
        OnChange();
}

void TBitmap::ResetTransparentColor()
{
    m_fixedTransparentColor = false;
    m_drawCacheValid = false;
    if (OnChange)
        OnChange();
}

void TBitmap::LoadFromFile(const QString &fileName) { LoadFromBytes(readFileOrRaise(fileName)); }

void TBitmap::SaveToFile(const QString &fileName) const
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(SaveToBytes()) < 0)
        throw rtl::EInOutError(QStringLiteral("Cannot create file \"%1\". %2")
                                   .arg(QDir::toNativeSeparators(fileName), f.errorString()));
}

void TBitmap::LoadFromBytes(const QByteArray &bytes)
{
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes) || image.isNull())
        throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
    m_image = image;
    const TPixelFormat bmp = formatOfBmp(bytes);
    m_pixelFormat = bmp != pfDevice ? bmp : formatOfImage(image);
    m_source = bytes;
    m_drawCacheValid = false;
    if (OnChange)
        OnChange();
}

QByteArray TBitmap::SaveToBytes() const
{
    if (!m_source.isEmpty())
        return m_source;
    if (m_image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "BMP");
    return bytes;
}

bool TBitmap::LoadFromResourceName(const QString &name)
{
    const QString path = findBitmapResource(name);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        Clear();
        return false;
    }
    try {
        LoadFromBytes(f.readAll());
    } catch (const EInvalidGraphic &) {
        Clear();
        return false;
    }
    return true;
}

void TBitmap::SetData(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        Clear();
    else
        LoadFromBytes(bytes);
}

TCanvas *TBitmap::Canvas()
{
    if (!m_canvas) {
        m_canvas = std::make_unique<TCanvas>();
        m_canvas->BindImage(&m_image);
        m_canvas->OnChange = [this] {
            if (m_pixelFormat == pfDevice)
                m_pixelFormat = pf24bit;
            Changed();
        };
    }
    return m_canvas.get();
}

void TBitmap::SetImage(const QImage &image)
{
    m_image = image;
    m_pixelFormat = image.isNull() ? pfDevice : formatOfImage(image);
    Changed();
}

QImage TBitmap::DrawImage() const
{
    if (m_drawCacheValid)
        return m_drawCache;
    if (m_image.isNull() || !m_transparent) {
        m_drawCache = m_image;
    } else {
        QImage out = m_image.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = ColorToQColor(TransparentColor()).rgb() & 0xFFFFFF;
        for (int y = 0; y < out.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key)
                    line[x] = 0;
        }
        m_drawCache = out;
    }
    m_drawCacheValid = true;
    return m_drawCache;
}

// --- TPicture ----------------------------------------------------------------

TPicture::TPicture(QObject *parent) : QObject(parent), m_bitmap(std::make_unique<TBitmap>())
{
    m_bitmap->OnChange = [this] {
        if (OnChange)
            OnChange();
    };
}

TPicture::~TPicture() = default;

void TPicture::LoadFromFile(const QString &fileName)
{
    const QByteArray bytes = readFileOrRaise(fileName);
    TBitmap probe;
    probe.LoadFromBytes(bytes); // raises before anything changes
    m_bitmap->Assign(&probe);
}

void TPicture::Assign(const TPicture *source)
{
    if (source != this)
        m_bitmap->Assign(source ? source->m_bitmap.get() : nullptr);
}

void TPicture::AssignBitmap(const TBitmap *bitmap) { m_bitmap->Assign(bitmap); }

void TPicture::Clear() { m_bitmap->Clear(); }

QByteArray TPicture::Data() const { return m_bitmap->Data(); }

void TPicture::SetData(const QByteArray &bytes) { m_bitmap->SetData(bytes); }

} // namespace vcl
