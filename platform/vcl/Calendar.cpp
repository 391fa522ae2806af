#include "Calendar.h"

#include "DateTime.h"
#include "FormatSettings.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace vcl {

TCalendar::TCalendar(classes::TComponent *owner) : TCustomControl(owner)
{
    PublishEvent("OnChange", &OnChange);
    SetControlStyle(ControlStyle() | csDoubleClicks | csClickEvents);
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 320, 120);
    m_date = rtl::Date();
}

void TCalendar::Loaded()
{
    TCustomControl::Loaded();
    UpdateCalendar();
}

int TCalendar::Day() const
{
    int y, m, d;
    rtl::DecodeDate(m_date, y, m, d);
    return d;
}

int TCalendar::Month() const
{
    int y, m, d;
    rtl::DecodeDate(m_date, y, m, d);
    return m;
}

int TCalendar::Year() const
{
    int y, m, d;
    rtl::DecodeDate(m_date, y, m, d);
    return y;
}

void TCalendar::SetCalendarDate(rtl::TDateTime date)
{
    date = std::floor(date);
    if (date == m_date)
        return;
    m_date = date;
    Invalidate();
    Change();
}

void TCalendar::SetDay(int day)
{
    const int y = Year(), m = Month();
    SetCalendarDate(rtl::EncodeDate(y, m, qBound(1, day, rtl::DaysInAMonth(y, m))));
}

void TCalendar::SetMonth(int month)
{
    const int y = Year();
    month = qBound(1, month, 12);
    SetCalendarDate(rtl::EncodeDate(y, month, qMin(Day(), rtl::DaysInAMonth(y, month))));
}

void TCalendar::SetYear(int year)
{
    const int m = Month();
    year = qBound(1, year, 9999);
    SetCalendarDate(rtl::EncodeDate(year, m, qMin(Day(), rtl::DaysInAMonth(year, m))));
}

void TCalendar::SetGridLineWidth(int width)
{
    m_gridLineWidth = qBound(0, width, 10);
    Invalidate();
}

void TCalendar::SetStartOfWeek(int day)
{
    m_startOfWeek = qBound(0, day, 6);
    Invalidate();
}

void TCalendar::SetUseCurrentDate(bool use)
{
    m_useCurrentDate = use;
    if (use && !Loading())
        UpdateCalendar();
}

void TCalendar::UpdateCalendar()
{
    if (m_useCurrentDate)
        SetCalendarDate(rtl::Date());
    Invalidate();
}

void TCalendar::changeMonths(int months)
{
    int y, m, d;
    rtl::DecodeDate(m_date, y, m, d);
    int index = y * 12 + (m - 1) + months;
    y = index / 12;
    m = index % 12 + 1;
    if (y < 1 || y > 9999)
        return;
    SetCalendarDate(rtl::EncodeDate(y, m, qMin(d, rtl::DaysInAMonth(y, m))));
}

void TCalendar::PrevMonth() { changeMonths(-1); }
void TCalendar::NextMonth() { changeMonths(1); }
void TCalendar::PrevYear() { changeMonths(-12); }
void TCalendar::NextYear() { changeMonths(12); }

void TCalendar::Change()
{
    if (OnChange)
        OnChange(this);
}

int TCalendar::firstColumn() const
{
    // Column of the 1st of the shown month.
    const rtl::TDateTime first = rtl::EncodeDate(Year(), Month(), 1);
    const int dow = rtl::DayOfWeek(first) - 1; // 0 = Sunday
    return (dow - m_startOfWeek + 7) % 7;
}

int TCalendar::DayAt(int col, int row) const
{
    if (row < 1 || row > 6 || col < 0 || col > 6)
        return 0;
    const int day = (row - 1) * 7 + col - firstColumn() + 1;
    return day >= 1 && day <= rtl::DaysInAMonth(Year(), Month()) ? day : 0;
}

void TCalendar::CellOfDay(int day, int &col, int &row) const
{
    const int index = firstColumn() + day - 1;
    col = index % 7;
    row = index / 7 + 1;
}

TRect TCalendar::CellRect(int col, int row) const
{
    const int w = ClientWidth(), h = ClientHeight();
    const int l = col * w / 7, r = (col + 1) * w / 7;
    const int t = row * h / 7, b = (row + 1) * h / 7;
    return Rect(l, t, r, b);
}

QString TCalendar::CellText(int col, int row) const
{
    if (row == 0)
        return rtl::FormatSettings().ShortDayNames[size_t((m_startOfWeek + col) % 7)];
    const int day = DayAt(col, row);
    return day ? QString::number(day) : QString();
}

void TCalendar::Paint()
{
    TCanvas *canvas = Canvas();
    int selCol, selRow;
    CellOfDay(Day(), selCol, selRow);
    const bool focused = Focused();
    canvas->Paint([&](QPainter &p) {
        const QFont font = Font()->ToQFont();
        p.setFont(font);
        p.fillRect(QRect(0, 0, Width(), Height()), ColorToQColor(Color()));
        const QColor text = Enabled() ? ColorToQColor(Font()->Color()) : ColorToQColor(clGrayText);
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 7; ++col) {
                const TRect c = CellRect(col, row);
                QRect r(c.Left, c.Top, c.Width(), c.Height());
                const QRect inner = r.adjusted(0, 0, -m_gridLineWidth, -m_gridLineWidth);
                QColor fg = text;
                if (row == 0) {
                    p.fillRect(inner, ColorToQColor(clBtnFace));
                } else if (col == selCol && row == selRow) {
                    p.fillRect(inner, ColorToQColor(clHighlight));
                    fg = ColorToQColor(clHighlightText);
                }
                p.setPen(fg);
                p.drawText(inner, Qt::AlignCenter, CellText(col, row));
                if (focused && col == selCol && row == selRow) {
                    QPen dotted(ColorToQColor(clHighlightText), 1, Qt::DotLine);
                    p.setPen(dotted);
                    p.drawRect(inner.adjusted(1, 1, -2, -2));
                }
                if (m_gridLineWidth > 0) {
                    const QColor line = ColorToQColor(clBtnFace);
                    p.fillRect(QRect(inner.right() + 1, r.top(), m_gridLineWidth, r.height()), line);
                    p.fillRect(QRect(r.left(), inner.bottom() + 1, r.width(), m_gridLineWidth), line);
                }
            }
        }
    });
    TCustomControl::Paint();
}

void TCalendar::moveTo(rtl::TDateTime date)
{
    if (m_readOnly || date < 1 - 693594 || date > 2958465) // 0001-01-01 .. 9999-12-31
        return;
    SetCalendarDate(date);
}

void TCalendar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        const int col = qBound(0, x * 7 / qMax(1, ClientWidth()), 6);
        const int row = qBound(0, y * 7 / qMax(1, ClientHeight()), 6);
        const int day = DayAt(col, row);
        if (day && !m_readOnly)
            SetDay(day);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

bool TCalendar::WantsKey(word key, TShiftState shift) const
{
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        return true;
    default:
        return TCustomControl::WantsKey(key, shift);
    }
}

void TCalendar::KeyDown(word &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    const bool ctrl = shift.testFlag(ssCtrl);
    switch (key) {
    case VK_LEFT: moveTo(m_date - 1); break;
    case VK_RIGHT: moveTo(m_date + 1); break;
    case VK_UP: moveTo(m_date - 7); break;
    case VK_DOWN: moveTo(m_date + 7); break;
    case VK_PRIOR:
        if (!m_readOnly)
            ctrl ? PrevYear() : PrevMonth();
        break;
    case VK_NEXT:
        if (!m_readOnly)
            ctrl ? NextYear() : NextMonth();
        break;
    case VK_HOME: moveTo(rtl::EncodeDate(Year(), Month(), 1)); break;
    case VK_END: moveTo(rtl::EncodeDate(Year(), Month(), rtl::DaysInAMonth(Year(), Month()))); break;
    default: return;
    }
    key = 0;
}

bool TCalendar::WidgetEvent(QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        Invalidate();
    return TCustomControl::WidgetEvent(event);
}

} // namespace vcl
