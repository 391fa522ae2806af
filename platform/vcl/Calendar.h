#pragma once
// TCalendar: a month grid in the manner of the platform's sample calendar.
// The top row holds the short day names, the six rows below the days of the
// month, the week starting on StartOfWeek (0 = Sunday). The selected day is
// highlighted.
//
// Keys: Left/Right move by a day and Up/Down by a week (into the next or
// previous month as needed), PageUp/PageDown by a month, Ctrl+PageUp/PageDown
// by a year, Home/End to the first/last day of the month. A click on a day
// selects it; a double click fires OnDblClick.
#include "Controls.h"
#include "Types.h"
#include "qvglobal.h"

namespace vcl {

class QVUTEIS_EXPORT TCalendar : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(double CalendarDate READ CalendarDate WRITE SetCalendarDate)
    Q_PROPERTY(int Day READ Day WRITE SetDay STORED false)
    Q_PROPERTY(int Month READ Month WRITE SetMonth STORED false)
    Q_PROPERTY(int Year READ Year WRITE SetYear STORED false)
    Q_PROPERTY(int GridLineWidth READ GridLineWidth WRITE SetGridLineWidth)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int StartOfWeek READ StartOfWeek WRITE SetStartOfWeek)
    Q_PROPERTY(bool UseCurrentDate READ UseCurrentDate WRITE SetUseCurrentDate)
    Q_CLASSINFO("Stored.CalendarDate", "IsDateStored")
    Q_CLASSINFO("Default.Color", "clWindow")
    Q_CLASSINFO("Default.ParentColor", "False")
    Q_CLASSINFO("Default.GridLineWidth", "1")
    Q_CLASSINFO("Default.ReadOnly", "False")
    Q_CLASSINFO("Default.StartOfWeek", "1")
    Q_CLASSINFO("Default.UseCurrentDate", "True")
    Q_CLASSINFO("Event.OnChange", "TNotifyEvent")

public:
    Q_INVOKABLE explicit TCalendar(classes::TComponent *owner = nullptr);

    /// The selected date (whole days).
    rtl::TDateTime CalendarDate() const { return m_date; }
    void SetCalendarDate(rtl::TDateTime date);
    rtl::TDateTime Date() const { return m_date; }
    void SetDate(rtl::TDateTime date) { SetCalendarDate(date); }
    int Day() const;
    int Month() const;
    int Year() const;
    /// A day past the month's end becomes its last day.
    void SetDay(int day);
    void SetMonth(int month);
    void SetYear(int year);
    int GridLineWidth() const { return m_gridLineWidth; }
    void SetGridLineWidth(int width);
    /// Keys and clicks leave the date alone.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    /// First column's day of the week: 0 Sunday ... 6 Saturday.
    int StartOfWeek() const { return m_startOfWeek; }
    void SetStartOfWeek(int day);
    /// When on, the grid starts on today's date.
    bool UseCurrentDate() const { return m_useCurrentDate; }
    void SetUseCurrentDate(bool use);
    Q_INVOKABLE bool IsDateStored() const { return !m_useCurrentDate; }

    void PrevMonth();
    void NextMonth();
    void PrevYear();
    void NextYear();
    /// Back to today when UseCurrentDate is on; repaints.
    void UpdateCalendar();

    /// Day shown in a cell (row 0 is the header), 0 for an empty cell.
    int DayAt(int col, int row) const;
    /// Cell of a day of the shown month.
    void CellOfDay(int day, int &col, int &row) const;
    /// Rectangle of a cell in client coordinates.
    TRect CellRect(int col, int row) const;
    /// Text of a cell: the short day name in row 0, else the day or empty.
    QString CellText(int col, int row) const;

    TNotifyEvent OnChange;
    void Loaded() override;

protected:
    virtual void Change();
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(word &key, TShiftState shift) override;
    bool WantsKey(word key, TShiftState shift) const override;
    bool WidgetEvent(QEvent *event) override;

private:
    void moveTo(rtl::TDateTime date);
    void changeMonths(int months);
    int firstColumn() const;
    rtl::TDateTime m_date = 0;
    int m_gridLineWidth = 1;
    bool m_readOnly = false;
    int m_startOfWeek = 1;
    bool m_useCurrentDate = true;
};

} // namespace vcl
