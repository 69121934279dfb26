#pragma once
// A month calendar drawn as a 7 by 7 grid: a header row of short day names
// and six rows of day numbers, today's date framed in a sunken box in its
// own font. Only day cells can be selected or clicked: a click on the
// header or on a blank cell does nothing.

#include <QColor>
#include <QDate>
#include <QFont>
#include <QWidget>
#include <functional>

class TKestCalendar : public QWidget {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    enum DatePart { dpYear = 1, dpMonth = 2, dpDay = 3 };

    explicit TKestCalendar(QWidget* parent = nullptr);

    // The calendar date and its parts; Day, Month and Year set through
    // SetDatePart, so impossible values are ignored.
    QDate CalendarDate() const { return date_; }
    void SetCalendarDate(const QDate& Value);
    int Day() const { return GetDatePart(dpDay); }
    void SetDay(int Value) { SetDatePart(dpDay, Value); }
    int Month() const { return GetDatePart(dpMonth); }
    void SetMonth(int Value) { SetDatePart(dpMonth, Value); }
    int Year() const { return GetDatePart(dpYear); }
    void SetYear(int Value) { SetDatePart(dpYear, Value); }
    // Which piece of the date: 1 year, 2 month, 3 day; -1 for anything else.
    int GetDatePart(int Part) const;
    // Ignores values below 1, a month above 12, a day beyond the month and
    // an unchanged value; a new month or year that is shorter than the day
    // moves the day to its last day. Fires OnChange after refilling.
    void SetDatePart(int Part, int Value);
    // The same day one month earlier or later (the month's last day when
    // that month is shorter).
    void PrevMonth() { ChangeMonth(-1); }
    void NextMonth() { ChangeMonth(1); }

    // The day shown in the first column, 0 = Sunday ... 6 = Saturday.
    int StartOfWeek() const { return startOfWeek_; }
    void SetStartOfWeek(int Value);
    // Cleared when a date part is set; nothing reads it.
    bool UseCurrentDate() const { return useCurrentDate_; }
    void SetUseCurrentDate(bool Value) { useCurrentDate_ = Value; }
    // The user cannot move the selection (SetCalendarDate still does).
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value) { readOnly_ = Value; }
    // Font and colour of today's cell.
    QFont DayFont() const { return dayFont_; }
    void SetDayFont(const QFont& Value);
    QColor DayFontColor() const { return dayFontColor_; }
    void SetDayFontColor(const QColor& Value);
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int Value);

    static bool IsLeapYear(int Year);
    static int DaysPerMonth(int Year, int Month);
    int DaysThisMonth() const { return DaysPerMonth(date_.year(), date_.month()); }

    // The header's short day name (row 0) or the day number; empty for a
    // cell outside the month.
    QString CellText(int Col, int Row) const;
    // The day number of a day cell; 0 for the header and blank cells.
    int DayAt(int Col, int Row) const;
    // The selected cell (the calendar day's).
    int Col() const { return col_; }
    int Row() const { return row_; }
    QRect CellRect(int Col, int Row) const;
    // The cell under Pos; false outside the grid.
    bool CellAt(const QPoint& Pos, int& Col, int& Row) const;
    // Whether today's frame is drawn in that cell.
    bool IsTodayCell(int Col, int Row) const;

    TNotifyEvent OnChange;
    // A day cell was clicked (after the day was taken).
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateCalendar();
    void ChangeMonth(int Delta);
    void Change();
    // The selection may move to a day cell, and only when not read-only.
    bool SelectCell(int Col, int Row) const;
    void DrawCell(QPainter& Painter, int Col, int Row);

    QDate date_;
    int startOfWeek_ = 0;
    bool useCurrentDate_ = true;
    bool readOnly_ = false;
    QFont dayFont_;
    QColor dayFontColor_;
    int gridLineWidth_ = 1;
    int monthOffset_ = 1;   // the day number shown in column 0 of row 1
    int col_ = 0;
    int row_ = 1;
    int pressedDay_ = 0;
};
