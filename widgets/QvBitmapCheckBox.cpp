/*
 * Draws a check box as a picture for each check state beside its text, instead of the style's
 * indicator. Each state keeps a Picture in the private data: a built-in image by name until a
 * setter gives a custom pixmap, plus a count of the frames placed side by side in it, where the
 * second frame is for the disabled state. Setters and resets go through the private set() and then
 * refresh geometry and painting. sizeHint and paintEvent both divide the pixmap width by that
 * count to get one frame's width.
 */
#include "QvBitmapCheckBox.h"
#include "QvBitmapCheckBox_p.h"
#include "QvWidgetsCommon_p.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {
// Names of the built-in images, looked up through qvPackageImage.
const QString kChecked = QStringLiteral("CHECKED");
const QString kUnchecked = QStringLiteral("UNCHECKED");
const QString kGrayed = QStringLiteral("GRAYED");
// Pixels between the picture and the text.
constexpr int kGap = 4;
} // namespace

void QvBitmapCheckBoxPrivate::load(Picture &p, const QString &builtIn)
{
    const QImage img = qvPackageImage(builtIn);
    // A missing built-in image gives a null pixmap of width 0, so nothing is drawn and no room is
    // kept for it.
    p.pixmap = img.isNull() ? QPixmap() : QPixmap::fromImage(img);
    p.custom = false;
    p.images = 1;
}

void QvBitmapCheckBoxPrivate::set(Picture &p, const QPixmap &pixmap, const QString &builtIn)
{
    // A null pixmap restores the built-in image, which is how the reset methods work.
    if (pixmap.isNull()) {
        load(p, builtIn);
        return;
    }
    p.pixmap = pixmap;
    p.custom = true;
    // A picture a whole number of heights wide holds that many images; two
    // are used at most (normal, disabled).
    if (pixmap.height() != 0 && pixmap.width() % pixmap.height() == 0)
        p.images = qBound(1, pixmap.width() / pixmap.height(), 2);
}

QvBitmapCheckBox::QvBitmapCheckBox(QWidget *parent) : QCheckBox(parent), d(new QvBitmapCheckBoxPrivate)
{
    QvBitmapCheckBoxPrivate::load(d->checked, kChecked);
    QvBitmapCheckBoxPrivate::load(d->unchecked, kUnchecked);
    QvBitmapCheckBoxPrivate::load(d->partial, kGrayed);
}

QvBitmapCheckBox::QvBitmapCheckBox(const QString &text, QWidget *parent) : QvBitmapCheckBox(parent)
{
    setText(text);
}

QvBitmapCheckBox::~QvBitmapCheckBox() = default;

// Returns null while the built-in image is shown, so only custom pixmaps are reported.
QPixmap QvBitmapCheckBox::checkedPixmap() const { return d->checked.custom ? d->checked.pixmap : QPixmap(); }
void QvBitmapCheckBox::setCheckedPixmap(const QPixmap &pixmap)
{
    QvBitmapCheckBoxPrivate::set(d->checked, pixmap, kChecked);
    updateGeometry();
    update();
}
void QvBitmapCheckBox::resetCheckedPixmap() { setCheckedPixmap(QPixmap()); }

QPixmap QvBitmapCheckBox::uncheckedPixmap() const { return d->unchecked.custom ? d->unchecked.pixmap : QPixmap(); }
void QvBitmapCheckBox::setUncheckedPixmap(const QPixmap &pixmap)
{
    QvBitmapCheckBoxPrivate::set(d->unchecked, pixmap, kUnchecked);
    updateGeometry();
    update();
}
void QvBitmapCheckBox::resetUncheckedPixmap() { setUncheckedPixmap(QPixmap()); }

QPixmap QvBitmapCheckBox::partiallyCheckedPixmap() const { return d->partial.custom ? d->partial.pixmap : QPixmap(); }
void QvBitmapCheckBox::setPartiallyCheckedPixmap(const QPixmap &pixmap)
{
    QvBitmapCheckBoxPrivate::set(d->partial, pixmap, kGrayed);
    updateGeometry();
    update();
}
void QvBitmapCheckBox::resetPartiallyCheckedPixmap() { setPartiallyCheckedPixmap(QPixmap()); }

int QvBitmapCheckBox::imageCount(Qt::CheckState state) const
{
    switch (state) {
    case Qt::Checked: return d->checked.images;
    case Qt::PartiallyChecked: return d->partial.images;
    // Any state other than Checked or PartiallyChecked counts as unchecked.
    default: return d->unchecked.images;
    }
}

bool QvBitmapCheckBox::pictureAtRight() const { return d->atRight; }
void QvBitmapCheckBox::setPictureAtRight(bool right)
{
    if (right == d->atRight)
        return;
    d->atRight = right;
    update();
}

QSize QvBitmapCheckBox::sizeHint() const
{
    int w = 0, h = 0;
    // The widest frame and tallest picture of all three states are used, so the size does not
    // change when the state toggles.
    for (const auto *p : {&d->checked, &d->unchecked, &d->partial}) {
        w = qMax(w, p->pixmap.width() / p->images);
        h = qMax(h, p->pixmap.height());
    }
    const QFontMetrics fm = fontMetrics();
    const QSize text = fm.size(Qt::TextShowMnemonic, this->text());
    // Adds a 4-pixel margin to the text. A 16×16 frame with text of 40×14 gives 16+4+40+4 by
    // max(16, 18), that is 64×18.
    return QSize(w + kGap + text.width() + 4, qMax(h, text.height() + 4));
}

QSize QvBitmapCheckBox::minimumSizeHint() const { return sizeHint(); }

// A click anywhere in the widget, text included, toggles it.
bool QvBitmapCheckBox::hitButton(const QPoint &pos) const { return rect().contains(pos); }

void QvBitmapCheckBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QvBitmapCheckBoxPrivate::Picture &pic = checkState() == Qt::Checked            ? d->checked
                                                  : checkState() == Qt::PartiallyChecked ? d->partial
                                                                                         : d->unchecked;
    const int glyphW = pic.pixmap.width() / pic.images;
    const QRect r = rect();

    // The picture: its first image, or the second while disabled.
    if (!pic.pixmap.isNull()) {
        // Placed flush left, or flush right when atRight is set, and centred vertically.
        const int x = d->atRight ? r.width() - glyphW : 0;
        const int y = (r.height() - pic.pixmap.height()) / 2;
        // The second frame is used only while disabled and only when the pixmap holds two frames.
        const int sx = (!isEnabled() && pic.images == 2) ? glyphW : 0;
        p.drawPixmap(QPoint(x, y), pic.pixmap, QRect(sx, 0, glyphW, pic.pixmap.height()));
    }

    // The text beside it.
    const QFontMetrics fm = fontMetrics();
    const int textW = fm.size(Qt::TextShowMnemonic, text()).width() + 1;
    // When the picture is at the right, the text starts 1 pixel from the left edge; otherwise it
    // starts after the picture and the gap.
    const int left = d->atRight ? 1 : glyphW + kGap;
    QRect tr(left, (r.height() - fm.height()) / 2 - 1, textW, fm.height() + 2);
    tr = tr.intersected(r);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    style()->drawItemText(&p, tr, flags, palette(), isEnabled(), text(), QPalette::WindowText);

    if (hasFocus()) {
        QStyleOptionFocusRect o;
        o.initFrom(this);
        // The focus frame is one pixel wider than the text rectangle on each side.
        o.rect = tr.adjusted(-1, 0, 1, 0);
        o.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
}
