#pragma once
// TStringGrid: a grid of text cells with fixed heading rows and columns,
// a current cell, whole-row selection and keyboard and mouse movement.
#include "Controls.h"
#include "qvglobal.h"

#include <QHash>
#include <QStringList>
#include <functional>

class QScrollBar;

namespace vcl {

class TStringGrid;
/// Asked before a cell becomes the current one; clearing canSelect keeps the old one.
using TSelectCellEvent = std::function<void(classes::TComponent *sender, int aCol, int aRow, bool &canSelect)>;

/// Text cells in columns and rows. Rows and columns count from 0, fixed
/// ones first. The current cell (Col, Row) is always a non-fixed one while
/// the grid has any; moving it asks OnSelectCell first, also when it moves
/// onto the cell it already is on. Cells of any index hold text; those
/// outside the grid read as empty until set.
class QVUTEIS_EXPORT TStringGrid : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE SetFixedCols)
    Q_PROPERTY(int FixedRows READ FixedRows WRITE SetFixedRows)
    Q_PROPERTY(int DefaultColWidth READ DefaultColWidth WRITE SetDefaultColWidth)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)
    Q_PROPERTY(int GridLineWidth READ GridLineWidth WRITE SetGridLineWidth)
    Q_PROPERTY(QStringList ColWidths READ ColWidthsList WRITE SetColWidthsList)
    Q_PROPERTY(vcl::TStringGrid::TGridOptions Options READ Options WRITE SetOptions)
    Q_CLASSINFO("Default.ColCount", "5")
    Q_CLASSINFO("Default.RowCount", "5")
    Q_CLASSINFO("Default.FixedCols", "1")
    Q_CLASSINFO("Default.FixedRows", "1")
    Q_CLASSINFO("Default.DefaultColWidth", "64")
    Q_CLASSINFO("Default.DefaultRowHeight", "24")
    Q_CLASSINFO("Default.GridLineWidth", "1")
    Q_CLASSINFO("Default.Color", "clWindow")
    Q_CLASSINFO("Default.ParentColor", "False")
    Q_CLASSINFO("Event.OnSelectCell", "TSelectCellEvent")

public:
    enum TGridOption {
        goFixedVertLine = 0x1, goFixedHorzLine = 0x2, goVertLine = 0x4, goHorzLine = 0x8, goRangeSelect = 0x10,
        goDrawFocusSelected = 0x20, goRowSizing = 0x40, goColSizing = 0x80, goRowMoving = 0x100,
        goColMoving = 0x200, goEditing = 0x400, goTabs = 0x800, goRowSelect = 0x1000,
        goAlwaysShowEditor = 0x2000, goThumbTracking = 0x4000
    };
    Q_DECLARE_FLAGS(TGridOptions, TGridOption)
    Q_FLAG(TGridOptions)

    Q_INVOKABLE explicit TStringGrid(classes::TComponent *owner = nullptr);
    ~TStringGrid() override;

    int ColCount() const { return m_colCount; }
    void SetColCount(int count);
    /// Row count; at least 1. Fixed rows stay fixed even when no other row is
    /// left (the grid then has no current row to show).
    int RowCount() const { return m_rowCount; }
    void SetRowCount(int count);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int count);
    int FixedRows() const { return m_fixedRows; }
    /// Changing FixedCols or FixedRows puts the current cell on the first non-fixed one.
    void SetFixedRows(int count);
    int DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int height);
    int GridLineWidth() const { return m_gridLineWidth; }
    void SetGridLineWidth(int width);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    QStringList ColWidthsList() const;
    void SetColWidthsList(const QStringList &widths);
    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions options);

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);
    /// Empties every cell of a column.
    void ClearCol(int col);
    /// The cells of a column from row 0 to RowCount - 1.
    QStringList Cols(int col) const;

    int Col() const { return m_col; }
    void SetCol(int col);
    int Row() const { return m_row; }
    void SetRow(int row);
    /// First non-fixed row shown.
    int TopRow() const { return m_topRow; }
    void SetTopRow(int row);
    /// Non-fixed rows that fit wholly in the view.
    int VisibleRowCount() const;
    /// Cell under a point of the client area; false outside the cells.
    bool MouseToCell(int x, int y, int &col, int &row) const;
    /// Rectangle of a cell in the client area (empty when not shown).
    TRect CellRect(int col, int row) const;

    TSelectCellEvent OnSelectCell;
    bool BindEvent(const QString &event, QObject *target, const QByteArray &method) override;
    int ClientWidth() const override;
    int ClientHeight() const override;

protected:
    /// Fires OnSelectCell; true when the cell may become current.
    virtual bool SelectCell(int col, int row);
    void Paint() override;
    void KeyDown(word &key, TShiftState shift) override;
    bool WantsKey(word key, TShiftState shift) const override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    bool WidgetEvent(QEvent *event) override;
    void BoundsChanged(bool sized) override;

private:
    void moveTo(int col, int row);
    void clampCurrent();
    void updateScrollBar();
    void makeVisible(int row);
    int rowTop(int row) const;
    int colLeft(int col) const;
    int maxTopRow() const;
    static constexpr int Border = 2;

    int m_colCount = 5;
    int m_rowCount = 5;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    int m_gridLineWidth = 1;
    QHash<int, int> m_colWidths;
    TGridOptions m_options = TGridOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine
                                          | goRangeSelect);
    QHash<quint64, QString> m_cells;
    int m_col = 1;
    int m_row = 1;
    int m_topRow = 1;
    QScrollBar *m_scrollBar = nullptr;
    bool m_syncingScroll = false;
};

using TGridOption = TStringGrid::TGridOption;
using TGridOptions = TStringGrid::TGridOptions;

} // namespace vcl

Q_DECLARE_OPERATORS_FOR_FLAGS(vcl::TStringGrid::TGridOptions)
