#include "Buttons.h"

#include "Controls_p.h"
#include "Forms.h"
#include "Graphics_p.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace vcl {

namespace {

/// Image `index` of a glyph of `count` images side by side, with its
/// transparent colour left out.
QImage glyphPart(const TBitmap *glyph, int count, int index)
{
    if (!glyph || glyph->Empty())
        return {};
    TBitmap copy;
    copy.Assign(glyph);
    copy.SetTransparent(true);
    const QImage all = copy.DrawImage();
    count = qBound(1, count, 4);
    const int w = all.width() / count;
    if (w <= 0)
        return {};
    if (index >= count)
        index = 0;
    return all.copy(index * w, 0, w, all.height());
}

/// The disabled look of an image: its darker pixels embossed in highlight
/// and shadow colours.
QImage embossed(const QImage &image)
{
    QImage out(image.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb light = ColorToQColor(clBtnHighlight).rgb();
    const QRgb shadow = ColorToQColor(clBtnShadow).rgb();
    auto dark = [&](int x, int y) {
        const QRgb p = src.pixel(x, y);
        return qAlpha(p) > 127 && qGray(p) < 192;
    };
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            if (dark(x, y) && x + 1 < out.width() && y + 1 < out.height())
                out.setPixel(x + 1, y + 1, light);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            if (dark(x, y))
                out.setPixel(x, y, shadow);
    return out;
}

struct ButtonContent {
    QImage glyph;
    QStringList lines;
    QFont font;
    QColor textColor;
    bool enabled = true;
    TButtonLayout layout = blGlyphLeft;
    int margin = -1;
    int spacing = 4;
};

/// Places glyph and caption in `area` and draws them.
void drawContent(QPainter &p, const QRect &area, const ButtonContent &c)
{
    const QSize g = c.glyph.isNull() ? QSize(0, 0) : c.glyph.size();
    const int lineHeight = detail::textHeight(c.font);
    const bool hasText = !c.lines.isEmpty() && !(c.lines.size() == 1 && c.lines[0].isEmpty());
    const QSize t = hasText ? QSize(detail::linesWidth(c.font, c.lines, true), lineHeight * int(c.lines.size()))
                            : QSize(0, 0);
    const bool horizontal = c.layout == blGlyphLeft || c.layout == blGlyphRight;
    const int avail = horizontal ? area.width() : area.height();
    const int gLen = horizontal ? g.width() : g.height();
    const int tLen = horizontal ? t.width() : t.height();
    int margin = c.margin;
    int spacing = (gLen == 0 || tLen == 0) ? 0 : c.spacing;
    if (margin == -1) {
        if (c.spacing == -1 && gLen > 0 && tLen > 0) {
            spacing = (avail - gLen - tLen) / 3;
            margin = spacing;
        } else {
            if (spacing == -1)
                spacing = 0;
            margin = (avail - (gLen + spacing + tLen)) / 2;
        }
    } else if (c.spacing == -1 && gLen > 0 && tLen > 0) {
        spacing = (avail - margin - gLen - tLen) / 2;
    }
    // Positions along the layout axis.
    int gPos = 0;
    int tPos = 0;
    const int start = horizontal ? area.left() : area.top();
    const int end = horizontal ? area.right() + 1 : area.bottom() + 1;
    switch (c.layout) {
    case blGlyphLeft:
    case blGlyphTop:
        gPos = start + margin;
        tPos = gPos + gLen + spacing;
        break;
    default:
        gPos = end - margin - gLen;
        tPos = gPos - spacing - tLen;
        break;
    }
    QPoint glyphAt;
    QRect textRect;
    if (horizontal) {
        glyphAt = QPoint(gPos, area.top() + (area.height() - g.height()) / 2);
        textRect = QRect(tPos, area.top() + (area.height() - t.height()) / 2, t.width(), t.height());
    } else {
        glyphAt = QPoint(area.left() + (area.width() - g.width()) / 2, gPos);
        textRect = QRect(area.left() + (area.width() - t.width()) / 2, tPos, t.width(), t.height());
    }
    if (!c.glyph.isNull())
        p.drawImage(glyphAt, c.glyph);
    if (hasText)
        detail::drawLines(p, textRect, c.font, c.lines, taCenter, tlTop, true, c.enabled, c.textColor);
}

QImage makeKindGlyph(TBitBtnKind kind)
{
    if (kind == bkCustom)
        return {};
    QImage img(18, 18, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    auto stroke = [&p](const QColor &color, qreal width) {
        QPen pen(color, width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
    };
    const QColor green(0, 128, 0);
    const QColor red(192, 0, 0);
    const QColor blue(0, 0, 160);
    switch (kind) {
    case bkOK:
    case bkYes:
        stroke(green, 2.6);
        p.drawPolyline(QPolygonF({QPointF(3, 9.5), QPointF(7, 13.5), QPointF(15, 4)}));
        break;
    case bkAll:
        stroke(green, 2.0);
        p.drawPolyline(QPolygonF({QPointF(1.5, 9), QPointF(4.5, 12.5), QPointF(10, 4)}));
        p.drawPolyline(QPolygonF({QPointF(7.5, 10), QPointF(10.5, 13.5), QPointF(16.5, 4.5)}));
        break;
    case bkCancel:
    case bkAbort:
        stroke(red, 2.6);
        p.drawLine(QPointF(4, 4), QPointF(14, 14));
        p.drawLine(QPointF(14, 4), QPointF(4, 14));
        break;
    case bkNo:
        stroke(red, 2.2);
        p.drawEllipse(QRectF(3, 3, 12, 12));
        p.drawLine(QPointF(5.2, 12.8), QPointF(12.8, 5.2));
        break;
    case bkHelp: {
        QFont f(QStringLiteral("Liberation Serif"));
        f.setPixelSize(17);
        f.setBold(true);
        p.setFont(f);
        p.setPen(blue);
        p.drawText(QRect(0, 0, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case bkClose: {
        // A door standing open, with an arrow going out.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(64, 64, 64));
        p.setBrush(QColor(128, 128, 0));
        p.drawRect(QRect(2, 2, 9, 14));
        p.setBrush(QColor(255, 255, 255));
        p.drawPolygon(QPolygon({QPoint(2, 2), QPoint(7, 4), QPoint(7, 17), QPoint(2, 16)}));
        p.setRenderHint(QPainter::Antialiasing);
        stroke(green, 2.0);
        p.drawLine(QPointF(9, 9), QPointF(16, 9));
        p.drawPolyline(QPolygonF({QPointF(13, 6), QPointF(16, 9), QPointF(13, 12)}));
        break;
    }
    case bkRetry: {
        stroke(green, 2.2);
        p.drawArc(QRectF(3.5, 3.5, 11, 11), 60 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawPolygon(QPolygonF({QPointF(10.5, 1.5), QPointF(15.5, 4.5), QPointF(10.5, 7.5)}));
        break;
    }
    case bkIgnore: {
        stroke(blue, 2.0);
        QPainterPath arc;
        arc.moveTo(2.5, 13);
        arc.cubicTo(4, 3, 12, 3, 13.5, 10);
        p.drawPath(arc);
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawPolygon(QPolygonF({QPointF(10.5, 9), QPointF(16.5, 9), QPointF(13.5, 14)}));
        p.setBrush(QColor(64, 64, 64));
        p.drawRect(QRectF(6, 14, 6, 2));
        break;
    }
    default:
        break;
    }
    return img;
}

} // namespace

// --- TBitBtn -----------------------------------------------------------------

TBitBtn::TBitBtn(classes::TComponent *owner) : TButton(owner), m_glyph(std::make_unique<TBitmap>())
{
    m_glyph->OnChange = [this] {
        if (!m_settingKind)
            m_glyphModified = true;
        // A glyph read or set brings its image count along.
        Invalidate();
    };
}

TBitBtn::~TBitBtn() { m_glyph->OnChange = nullptr; }

QString TBitBtn::KindCaption(TBitBtnKind kind)
{
    switch (kind) {
    case bkOK: return QStringLiteral("OK");
    case bkCancel: return QStringLiteral("Cancel");
    case bkHelp: return QStringLiteral("&Help");
    case bkYes: return QStringLiteral("&Yes");
    case bkNo: return QStringLiteral("&No");
    case bkClose: return QStringLiteral("&Close");
    case bkAbort: return QStringLiteral("Abort");
    case bkRetry: return QStringLiteral("&Retry");
    case bkIgnore: return QStringLiteral("&Ignore");
    case bkAll: return QStringLiteral("&All");
    default: return QString();
    }
}

TModalResult TBitBtn::KindModalResult(TBitBtnKind kind)
{
    switch (kind) {
    case bkOK: return mrOk;
    case bkCancel: return mrCancel;
    case bkYes: return mrYes;
    case bkNo: return mrNo;
    case bkAbort: return mrAbort;
    case bkRetry: return mrRetry;
    case bkIgnore: return mrIgnore;
    case bkAll: return mrAll;
    default: return mrNone;
    }
}

void TBitBtn::LoadKindGlyph(TBitBtnKind kind, TBitmap *bitmap)
{
    if (!bitmap)
        return;
    const QImage image = makeKindGlyph(kind);
    if (image.isNull())
        bitmap->Clear();
    else
        bitmap->SetImage(image);
}

TBitBtnKind TBitBtn::Kind() const
{
    if (m_kind == bkCustom)
        return bkCustom;
    const bool isDefaultKind = m_kind == bkOK || m_kind == bkYes;
    const bool isCancelKind = m_kind == bkCancel || m_kind == bkNo;
    if (m_glyphModified || Default() != isDefaultKind || Cancel() != isCancelKind
        || ModalResult() != KindModalResult(m_kind))
        return bkCustom;
    return m_kind;
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    if (kind == m_kind && !m_glyphModified)
        return;
    if (kind != bkCustom) {
        const int read = m_readWhileLoading;
        m_settingKind = true;
        if (!(read & ReadDefault))
            SetDefault(kind == bkOK || kind == bkYes);
        if (!(read & ReadCancel))
            SetCancel(kind == bkCancel || kind == bkNo);
        if (!(read & ReadModalResult))
            SetModalResult(KindModalResult(kind));
        if (!(Loading() && (read & ReadCaption) && !Caption().isEmpty()))
            SetText(KindCaption(kind));
        LoadKindGlyph(kind, m_glyph.get());
        m_numGlyphs = 1;
        m_glyphModified = false;
        m_settingKind = false;
        m_readWhileLoading = read;
    }
    m_kind = kind;
    Invalidate();
}

void TBitBtn::SetGlyph(const TBitmap *glyph) { m_glyph->Assign(glyph); }

void TBitBtn::SetLayout(TButtonLayout layout)
{
    m_layout = layout;
    Invalidate();
}

void TBitBtn::SetMargin(int margin)
{
    m_margin = qMax(-1, margin);
    Invalidate();
}

void TBitBtn::SetNumGlyphs(int count)
{
    m_numGlyphs = qBound(1, count, 4);
    Invalidate();
}

void TBitBtn::SetSpacing(int spacing)
{
    m_spacing = spacing;
    Invalidate();
}

void TBitBtn::SetWordWrap(bool wordWrap)
{
    m_wordWrap = wordWrap;
    Invalidate();
}

bool TBitBtn::IsCustomCaption() const { return Kind() == bkCustom || Caption() != KindCaption(m_kind); }

bool TBitBtn::IsCustomModalResult() const
{
    return Kind() == bkCustom ? ModalResult() != mrNone : ModalResult() != KindModalResult(m_kind);
}

bool TBitBtn::IsCustomDefault() const { return Kind() == bkCustom && Default(); }

bool TBitBtn::IsCustomCancel() const { return Kind() == bkCustom && Cancel(); }

void TBitBtn::SetTextValue(const QString &text)
{
    TButton::SetTextValue(text);
    Invalidate();
}

void TBitBtn::Loaded()
{
    TButton::Loaded();
    m_readWhileLoading = 0;
}

void TBitBtn::Click()
{
    if (m_kind == bkClose) {
        if (TForm *form = ParentForm()) {
            form->Close();
            return;
        }
    }
    TButton::Click();
}

bool TBitBtn::WidgetEvent(QEvent *event)
{
    if (event->type() != QEvent::Paint)
        return TButton::WidgetEvent(event);
    QPushButton *button = PushButton();
    QPainter p(button);
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.features = QStyleOptionButton::None;
    if (Default() || (button->hasFocus() && IsActiveButton()))
        opt.features |= QStyleOptionButton::DefaultButton;
    const bool down = button->isDown();
    opt.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
    opt.rect = button->rect();
    button->style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, button);

    ButtonContent content;
    content.enabled = button->isEnabled();
    int index = 0;
    if (!content.enabled)
        index = 1;
    else if (down)
        index = 2;
    if (index < m_numGlyphs) {
        content.glyph = glyphPart(m_glyph.get(), m_numGlyphs, index);
    } else {
        content.glyph = glyphPart(m_glyph.get(), m_numGlyphs, 0);
        if (!content.enabled && !content.glyph.isNull())
            content.glyph = embossed(content.glyph);
    }
    content.font = Font()->ToQFont();
    content.textColor = ColorToQColor(Font()->Color());
    content.layout = m_layout;
    content.margin = m_margin;
    content.spacing = m_spacing;
    QRect area = button->rect().adjusted(2, 2, -2, -2);
    if (down)
        area.translate(1, 1);
    int textWidth = area.width();
    if (m_wordWrap && (m_layout == blGlyphLeft || m_layout == blGlyphRight) && !content.glyph.isNull())
        textWidth -= content.glyph.width() + qMax(0, m_spacing) + 2 * qMax(0, m_margin);
    content.lines = detail::layoutLines(content.font, Caption(), textWidth, m_wordWrap, true);
    p.setClipRect(button->rect().adjusted(2, 2, -2, -2));
    drawContent(p, area, content);
    if (button->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(button);
        focus.rect = button->rect().adjusted(4, 4, -4, -4);
        button->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, button);
    }
    return true;
}

// --- TSpeedButton ------------------------------------------------------------

TSpeedButton::TSpeedButton(classes::TComponent *owner) : TGraphicControl(owner), m_glyph(std::make_unique<TBitmap>())
{
    SetControlStyle((ControlStyle() & ~TControlStyle(csClickEvents)) | csOpaque);
    m_glyph->OnChange = [this] { Invalidate(); };
    SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() { m_glyph->OnChange = nullptr; }

TButtonState TSpeedButton::State() const
{
    if (!Enabled())
        return bsDisabled;
    if (m_down)
        return bsExclusive;
    if (m_dragging && m_pressedInside)
        return bsDown;
    return bsUp;
}

void TSpeedButton::SetDown(bool down)
{
    if (m_groupIndex == 0)
        down = false;
    if (down == m_down)
        return;
    // A down button of a group comes up only by another one going down,
    // unless AllowAllUp.
    if (m_down && !down && !m_allowAllUp)
        return;
    m_down = down;
    if (down) {
        // ... and going down releases the others of its group.
        if (TWinControl *parent = Parent())
            for (int i = 0; i < parent->ControlCount(); ++i)
                if (auto *sb = qobject_cast<TSpeedButton *>(parent->Controls(i));
                    sb && sb != this && sb->m_groupIndex == m_groupIndex && sb->m_down) {
                    sb->m_down = false;
                    sb->Invalidate();
                }
    }
    Invalidate();
}

void TSpeedButton::SetFlat(bool flat)
{
    m_flat = flat;
    SetControlStyle(flat ? (ControlStyle() & ~TControlStyle(csOpaque)) : (ControlStyle() | csOpaque));
    Invalidate();
}

void TSpeedButton::SetGlyph(const TBitmap *glyph) { m_glyph->Assign(glyph); }

void TSpeedButton::SetGroupIndex(int index)
{
    m_groupIndex = qMax(0, index);
    if (m_groupIndex == 0)
        m_down = false;
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout layout)
{
    m_layout = layout;
    Invalidate();
}

void TSpeedButton::SetMargin(int margin)
{
    m_margin = qMax(-1, margin);
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int count)
{
    m_numGlyphs = qBound(1, count, 4);
    Invalidate();
}

void TSpeedButton::SetSpacing(int spacing)
{
    m_spacing = spacing;
    Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !Enabled())
        return;
    m_dragging = true;
    m_pressedInside = true;
    Invalidate();
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!m_dragging)
        return;
    const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
    if (inside != m_pressedInside) {
        m_pressedInside = inside;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (button != mbLeft || !m_dragging)
        return;
    const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
    m_dragging = false;
    m_pressedInside = false;
    if (inside && m_groupIndex != 0) {
        if (m_down) {
            if (m_allowAllUp)
                SetDown(false);
        } else {
            SetDown(true);
        }
    }
    Invalidate();
    if (inside)
        Click();
}

void TSpeedButton::MouseEnter()
{
    m_mouseIn = true;
    if (m_flat)
        Invalidate();
}

void TSpeedButton::MouseLeave()
{
    m_mouseIn = false;
    if (m_flat)
        Invalidate();
}

void TSpeedButton::Paint()
{
    const TButtonState state = State();
    Canvas()->Paint([&](QPainter &p) {
        const QRect r(0, 0, Width(), Height());
        auto edge = [&p](const QRect &q, TColor tl, TColor br) {
            p.fillRect(QRect(q.left(), q.top(), q.width() - 1, 1), ColorToQColor(tl));
            p.fillRect(QRect(q.left(), q.top(), 1, q.height() - 1), ColorToQColor(tl));
            p.fillRect(QRect(q.left(), q.bottom(), q.width(), 1), ColorToQColor(br));
            p.fillRect(QRect(q.right(), q.top(), 1, q.height()), ColorToQColor(br));
        };
        const bool pressed = state == bsDown || state == bsExclusive;
        if (state == bsExclusive) {
            // A held-down button shows a light checker pattern.
            QImage pattern(2, 2, QImage::Format_RGB32);
            pattern.setPixel(0, 0, ColorToQColor(clBtnHighlight).rgb());
            pattern.setPixel(1, 1, ColorToQColor(clBtnHighlight).rgb());
            pattern.setPixel(1, 0, ColorToQColor(clBtnFace).rgb());
            pattern.setPixel(0, 1, ColorToQColor(clBtnFace).rgb());
            p.fillRect(r.adjusted(1, 1, -1, -1), QBrush(pattern));
        }
        if (m_flat) {
            if (pressed)
                edge(r, clBtnShadow, clBtnHighlight);
            else if (m_mouseIn && state != bsDisabled)
                edge(r, clBtnHighlight, clBtnShadow);
        } else if (pressed) {
            edge(r, clBtnShadow, clBtnHighlight);
            edge(r.adjusted(1, 1, -1, -1), cl3DDkShadow, cl3DLight);
        } else {
            edge(r, clBtnHighlight, cl3DDkShadow);
            edge(r.adjusted(1, 1, -1, -1), cl3DLight, clBtnShadow);
        }
        ButtonContent content;
        content.enabled = state != bsDisabled;
        int index = state == bsDisabled ? 1 : state == bsDown ? 2 : state == bsExclusive ? 3 : 0;
        if (state == bsExclusive && m_numGlyphs < 4)
            index = 2;
        if (index < m_numGlyphs) {
            content.glyph = glyphPart(m_glyph.get(), m_numGlyphs, index);
        } else {
            content.glyph = glyphPart(m_glyph.get(), m_numGlyphs, 0);
            if (state == bsDisabled && !content.glyph.isNull())
                content.glyph = embossed(content.glyph);
        }
        content.font = Font()->ToQFont();
        content.textColor = ColorToQColor(Font()->Color());
        content.layout = m_layout;
        content.margin = m_margin;
        content.spacing = m_spacing;
        content.lines = detail::layoutLines(content.font, Caption(), 0, false, true);
        QRect area = r.adjusted(1, 1, -1, -1);
        if (pressed)
            area.translate(1, 1);
        drawContent(p, area, content);
    });
    TGraphicControl::Paint();
}

} // namespace vcl
