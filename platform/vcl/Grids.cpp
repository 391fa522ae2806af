#include "Grids.h"

#include "ClassRegistry.h"
#include "EventBinding_p.h"
#include "Graphics_p.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

namespace vcl {

namespace {

const bool registered = classes::RegisterUnitClasses<TStringGrid>("Grids");

quint64 cellKey(int col, int row) { return (quint64(quint32(col)) << 32) | quint32(row); }

constexpr int ScrollBarWidth = 16;

} // namespace

TStringGrid::TStringGrid(classes::TComponent *owner) : TCustomControl(owner, true)
{
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
    SetControlStyle(ControlStyle() | csDoubleClicks | csOpaque);
    m_scrollBar = new QScrollBar(Qt::Vertical, m_widget);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->hide();
    QObject::connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int v) {
        if (!m_syncingScroll)
            SetTopRow(m_fixedRows + v);
    });
    SetBounds(0, 0, 320, 120);
}

TStringGrid::~TStringGrid() = default;

bool TStringGrid::BindEvent(const QString &event, QObject *target, const QByteArray &method)
{
    return detail::bindIf(event, "OnSelectCell", OnSelectCell, target, method)
        || TCustomControl::BindEvent(event, target, method);
}

int TStringGrid::ClientWidth() const
{
    return std::max(0, Width() - 2 * Border - (m_scrollBar->isVisible() ? ScrollBarWidth : 0));
}

int TStringGrid::ClientHeight() const { return std::max(0, Height() - 2 * Border); }

void TStringGrid::SetColCount(int count)
{
    count = std::max(1, count);
    if (count == m_colCount)
        return;
    m_colCount = count;
    if (m_fixedCols >= m_colCount)
        m_fixedCols = m_colCount - 1;
    clampCurrent();
    updateScrollBar();
    Invalidate();
}

void TStringGrid::SetRowCount(int count)
{
    count = std::max(1, count);
    if (count == m_rowCount)
        return;
    m_rowCount = count;
    if (m_fixedRows > m_rowCount)
        m_fixedRows = m_rowCount;
    clampCurrent();
    updateScrollBar();
    Invalidate();
}

void TStringGrid::SetFixedCols(int count)
{
    m_fixedCols = std::clamp(count, 0, m_colCount - 1);
    // The current cell starts again at the first non-fixed one.
    m_col = m_fixedCols;
    m_row = m_fixedRows;
    m_topRow = m_fixedRows;
    clampCurrent();
    Invalidate();
}

void TStringGrid::SetFixedRows(int count)
{
    m_fixedRows = std::clamp(count, 0, m_rowCount);
    m_col = m_fixedCols;
    m_row = m_fixedRows;
    m_topRow = m_fixedRows;
    clampCurrent();
    updateScrollBar();
    Invalidate();
}

void TStringGrid::SetDefaultColWidth(int width)
{
    m_defaultColWidth = std::max(0, width);
    Invalidate();
}

void TStringGrid::SetDefaultRowHeight(int height)
{
    m_defaultRowHeight = std::max(1, height);
    updateScrollBar();
    Invalidate();
}

void TStringGrid::SetGridLineWidth(int width)
{
    m_gridLineWidth = std::max(0, width);
    updateScrollBar();
    Invalidate();
}

int TStringGrid::ColWidths(int col) const { return m_colWidths.value(col, m_defaultColWidth); }

void TStringGrid::SetColWidths(int col, int width)
{
    if (col < 0)
        return;
    m_colWidths.insert(col, std::max(0, width));
    Invalidate();
}

QStringList TStringGrid::ColWidthsList() const
{
    if (m_colWidths.isEmpty())
        return {};
    QStringList list;
    for (int c = 0; c < m_colCount; ++c)
        list << QString::number(ColWidths(c));
    return list;
}

void TStringGrid::SetColWidthsList(const QStringList &widths)
{
    m_colWidths.clear();
    for (int c = 0; c < widths.size(); ++c) {
        bool ok = false;
        const int w = widths[c].trimmed().toInt(&ok);
        if (ok)
            m_colWidths.insert(c, std::max(0, w));
    }
    Invalidate();
}

void TStringGrid::SetOptions(TGridOptions options)
{
    m_options = options;
    Invalidate();
}

QString TStringGrid::Cells(int col, int row) const { return m_cells.value(cellKey(col, row)); }

void TStringGrid::SetCells(int col, int row, const QString &text)
{
    if (col < 0 || row < 0)
        return;
    if (text.isEmpty())
        m_cells.remove(cellKey(col, row));
    else
        m_cells.insert(cellKey(col, row), text);
    Invalidate();
}

void TStringGrid::ClearCol(int col)
{
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (int(it.key() >> 32) == col)
            it = m_cells.erase(it);
        else
            ++it;
    }
    Invalidate();
}

QStringList TStringGrid::Cols(int col) const
{
    QStringList list;
    for (int r = 0; r < m_rowCount; ++r)
        list << Cells(col, r);
    return list;
}

void TStringGrid::SetCol(int col) { moveTo(col, m_row); }
void TStringGrid::SetRow(int row) { moveTo(m_col, row); }

bool TStringGrid::SelectCell(int col, int row)
{
    bool can = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, can);
    return can;
}

void TStringGrid::moveTo(int col, int row)
{
    if (m_rowCount <= m_fixedRows)
        return; // nothing but fixed rows: no current cell
    col = std::clamp(col, m_fixedCols, m_colCount - 1);
    row = std::clamp(row, m_fixedRows, m_rowCount - 1);
    if (!SelectCell(col, row))
        return;
    m_col = col;
    m_row = row;
    makeVisible(row);
    Invalidate();
}

void TStringGrid::clampCurrent()
{
    const int col = std::clamp(m_col, m_fixedCols, std::max(m_fixedCols, m_colCount - 1));
    const int row = std::clamp(m_row, m_fixedRows, std::max(m_fixedRows, m_rowCount - 1));
    if (col != m_col || row != m_row) {
        if (m_rowCount > m_fixedRows && row != m_row)
            moveTo(col, row);
        else {
            m_col = col;
            m_row = row;
        }
    }
    m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, maxTopRow()));
}

int TStringGrid::VisibleRowCount() const
{
    const int step = m_defaultRowHeight + m_gridLineWidth;
    const int fixed = m_fixedRows * step;
    return std::max(0, (ClientHeight() - fixed + m_gridLineWidth) / step);
}

int TStringGrid::maxTopRow() const
{
    return std::max(m_fixedRows, m_rowCount - std::max(1, VisibleRowCount()));
}

void TStringGrid::SetTopRow(int row)
{
    row = std::clamp(row, m_fixedRows, maxTopRow());
    if (row == m_topRow)
        return;
    m_topRow = row;
    updateScrollBar();
    Invalidate();
}

void TStringGrid::makeVisible(int row)
{
    if (row < m_fixedRows)
        return;
    if (row < m_topRow)
        SetTopRow(row);
    else if (row >= m_topRow + std::max(1, VisibleRowCount()))
        SetTopRow(row - std::max(1, VisibleRowCount()) + 1);
}

void TStringGrid::updateScrollBar()
{
    const int scrollable = m_rowCount - m_fixedRows;
    const int visible = VisibleRowCount();
    const bool need = scrollable > visible && visible > 0;
    m_syncingScroll = true;
    m_scrollBar->setVisible(need);
    m_scrollBar->setGeometry(Width() - Border - ScrollBarWidth, Border, ScrollBarWidth, std::max(0, Height() - 2 * Border));
    m_scrollBar->setRange(0, std::max(0, scrollable - visible));
    m_scrollBar->setPageStep(std::max(1, visible));
    m_scrollBar->setValue(m_topRow - m_fixedRows);
    m_syncingScroll = false;
}

void TStringGrid::BoundsChanged(bool sized)
{
    TCustomControl::BoundsChanged(sized);
    if (sized) {
        m_topRow = std::clamp(m_topRow, m_fixedRows, maxTopRow());
        updateScrollBar();
    }
}

int TStringGrid::rowTop(int row) const
{
    const int step = m_defaultRowHeight + m_gridLineWidth;
    if (row < m_fixedRows)
        return row * step;
    if (row < m_topRow)
        return -1;
    return (m_fixedRows + row - m_topRow) * step;
}

int TStringGrid::colLeft(int col) const
{
    int x = 0;
    for (int c = 0; c < col; ++c)
        x += ColWidths(c) + m_gridLineWidth;
    return x;
}

TRect TStringGrid::CellRect(int col, int row) const
{
    if (col < 0 || col >= m_colCount || row < 0 || row >= m_rowCount)
        return Rect(0, 0, 0, 0);
    const int top = rowTop(row);
    if (top < 0 || top >= ClientHeight())
        return Rect(0, 0, 0, 0);
    const int left = colLeft(col);
    return Rect(left, top, left + ColWidths(col), top + m_defaultRowHeight);
}

bool TStringGrid::MouseToCell(int x, int y, int &col, int &row) const
{
    col = row = -1;
    x -= Border;
    y -= Border;
    if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight())
        return false;
    int left = 0;
    for (int c = 0; c < m_colCount; ++c) {
        const int w = ColWidths(c) + m_gridLineWidth;
        if (x < left + w) {
            col = c;
            break;
        }
        left += w;
    }
    const int step = m_defaultRowHeight + m_gridLineWidth;
    const int slot = y / step;
    const int r = slot < m_fixedRows ? slot : m_topRow + slot - m_fixedRows;
    if (r < m_rowCount)
        row = r;
    return col >= 0 && row >= 0;
}

void TStringGrid::Paint()
{
    TCanvas *canvas = Canvas();
    TRect outer = Rect(0, 0, Width(), Height());
    Frame3D(canvas, outer, clBtnShadow, clBtnHighlight, 1);
    Frame3D(canvas, outer, cl3DDkShadow, cl3DLight, 1);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(outer);
    const int cw = ClientWidth();
    const int ch = ClientHeight();
    const bool rowSelect = m_options.testFlag(goRowSelect);
    const bool focused = Focused();
    canvas->Paint([&](QPainter &p) {
        p.translate(Border, Border);
        p.setClipRect(0, 0, cw, ch);
        const QFont font = Font()->ToQFont();
        p.setFont(font);
        const QColor face = ColorToQColor(clBtnFace);
        const QColor line = ColorToQColor(clBtnShadow);
        const QColor window = ColorToQColor(Color());
        const QColor highlight = ColorToQColor(clHighlight);
        const QColor highlightText = ColorToQColor(clHighlightText);
        const QColor text = ColorToQColor(Font()->Color());
        const int step = m_defaultRowHeight + m_gridLineWidth;
        QList<int> rows;
        for (int r = 0; r < m_fixedRows && r < m_rowCount; ++r)
            rows << r;
        for (int r = m_topRow; r < m_rowCount && (m_fixedRows + r - m_topRow) * step < ch; ++r)
            rows << r;
        for (int r : rows) {
            const int y = (r < m_fixedRows ? r : m_fixedRows + r - m_topRow) * step;
            int x = 0;
            for (int c = 0; c < m_colCount && x < cw; ++c) {
                const int w = ColWidths(c);
                const QRect cell(x, y, w, m_defaultRowHeight);
                const bool fixed = r < m_fixedRows || c < m_fixedCols;
                const bool selected = !fixed && r == m_row && (rowSelect || c == m_col)
                    && m_rowCount > m_fixedRows;
                QColor bg = fixed ? face : window;
                QColor fg = text;
                if (selected && (rowSelect || !focused || m_options.testFlag(goDrawFocusSelected))) {
                    bg = highlight;
                    fg = highlightText;
                }
                p.fillRect(cell, bg);
                if (fixed) {
                    // Raised look of the heading cells.
                    p.setPen(ColorToQColor(clBtnHighlight));
                    p.drawLine(cell.left(), cell.top(), cell.right(), cell.top());
                    p.drawLine(cell.left(), cell.top(), cell.left(), cell.bottom());
                    p.setPen(line);
                    p.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
                    p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
                }
                const QString s = Cells(c, r);
                if (!s.isEmpty()) {
                    p.setPen(fg);
                    p.save();
                    p.setClipRect(cell.intersected(QRect(0, 0, cw, ch)));
                    p.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, s);
                    p.restore();
                }
                if (selected && focused && !rowSelect && !fixed)
                    p.drawRect(cell.adjusted(0, 0, -1, -1));
                x += w;
                // Grid lines after the cell.
                if (m_gridLineWidth > 0) {
                    const bool vert = fixed ? m_options.testFlag(goFixedVertLine) : m_options.testFlag(goVertLine);
                    const bool horz = fixed ? m_options.testFlag(goFixedHorzLine) : m_options.testFlag(goHorzLine);
                    const QColor gl = fixed ? QColor(Qt::black) : line;
                    if (vert)
                        p.fillRect(QRect(x, y, m_gridLineWidth, step), gl);
                    if (horz)
                        p.fillRect(QRect(cell.left(), y + m_defaultRowHeight, w + m_gridLineWidth, m_gridLineWidth), gl);
                }
                x += m_gridLineWidth;
            }
        }
        if (focused && rowSelect && m_rowCount > m_fixedRows) {
            const int top = rowTop(m_row);
            if (top >= 0 && top < ch) {
                const int right = std::min(cw, colLeft(m_colCount)) - 1;
                QPen pen(highlightText);
                pen.setStyle(Qt::DotLine);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRect(colLeft(m_fixedCols), top, right - colLeft(m_fixedCols), m_defaultRowHeight - 1));
            }
        }
    });
    TCustomControl::Paint();
}

bool TStringGrid::WantsKey(word key, TShiftState shift) const
{
    switch (key) {
    case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT: case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
        return true;
    case VK_TAB:
        return m_options.testFlag(goTabs);
    default:
        return TCustomControl::WantsKey(key, shift);
    }
}

void TStringGrid::KeyDown(word &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    if (!key)
        return;
    const int page = std::max(1, VisibleRowCount());
    const bool rowSelect = m_options.testFlag(goRowSelect);
    switch (key) {
    case VK_UP: moveTo(m_col, m_row - 1); break;
    case VK_DOWN: moveTo(m_col, m_row + 1); break;
    case VK_PRIOR: moveTo(m_col, m_row - page); break;
    case VK_NEXT: moveTo(m_col, m_row + page); break;
    case VK_LEFT:
        if (!rowSelect)
            moveTo(m_col - 1, m_row);
        break;
    case VK_RIGHT:
        if (!rowSelect)
            moveTo(m_col + 1, m_row);
        break;
    case VK_HOME:
        if (rowSelect || shift.testFlag(ssCtrl))
            moveTo(m_col, m_fixedRows);
        else
            moveTo(m_fixedCols, m_row);
        break;
    case VK_END:
        if (rowSelect || shift.testFlag(ssCtrl))
            moveTo(m_col, m_rowCount - 1);
        else
            moveTo(m_colCount - 1, m_row);
        break;
    default:
        return;
    }
    key = 0;
}

void TStringGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && !shift.testFlag(ssDouble)) {
        if (CanFocus() && !Focused())
            SetFocus();
        int col = -1, row = -1;
        if (MouseToCell(x, y, col, row) && row >= m_fixedRows && col >= m_fixedCols)
            moveTo(col, row);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

bool TStringGrid::WidgetEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        auto *we = static_cast<QWheelEvent *>(event);
        const int steps = we->angleDelta().y() / 120;
        if (steps)
            SetTopRow(m_topRow - steps * 3);
        return true;
    }
    case QEvent::FocusIn: case QEvent::FocusOut:
        Invalidate();
        break;
    default:
        break;
    }
    return TCustomControl::WidgetEvent(event);
}

} // namespace vcl
