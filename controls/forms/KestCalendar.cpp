/*
 * Draws and runs a month grid: a heading row of weekday names over six week rows. SetDatePart and
 * ChangeMonth both end in SetCalendarDate, which stores the date, has UpdateCalendar work out the
 * grid position again, and then reports the change. DayAt turns a cell into a day, or 0 for a
 * blank one, and painting, mouse and keys all rely on it. A press selects a day, while OnClick
 * waits for the release.
 */
#include "KestCalendar.h"

#include "platform/sys/Seams.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kCols = 7;
constexpr int kRows = 7;
} // namespace

TKestCalendar::TKestCalendar(QWidget* parent) : QWidget(parent), date_(kest::now().date())
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    // Sets the offset and the selected cell before the first paint, without reporting a change.
    UpdateCalendar();
}

bool TKestCalendar::IsLeapYear(int Year)
{
    // Century years need to divide by 400: 2000 is a leap year, 1900 is not.
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

int TKestCalendar::DaysPerMonth(int Year, int Month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Month < 1 || Month > 12) {
        return 0;
    }
    return days[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
}

int TKestCalendar::GetDatePart(int Part) const
{
    switch (Part) {
    case dpYear:
        return date_.year();
    case dpMonth:
        return date_.month();
    case dpDay:
        return date_.day();
    default:
        return -1;
    }
}

void TKestCalendar::SetDatePart(int Part, int Value)
{
    // Setting the value already held ends here, so OnChange is not called for it.
    if (Value < 1 || Value == GetDatePart(Part)) {
        return;
    }
    int year = date_.year();
    int month = date_.month();
    int day = date_.day();
    switch (Part) {
    case dpYear:
        year = Value;
        break;
    case dpMonth:
        if (Value > 12) {
            return;
        }
        month = Value;
        break;
    case dpDay:
        if (Value > DaysThisMonth()) {
            return;
        }
        day = Value;
        break;
    default:
        return;
    }
    // Keeps the date real: 31 March set to month 2 becomes 28 or 29 February. Unclamped, the date
    // would be invalid and SetCalendarDate would ignore it.
    day = std::min(day, DaysPerMonth(year, month));
    useCurrentDate_ = false;
    SetCalendarDate(QDate(year, month, day));
}

void TKestCalendar::SetCalendarDate(const QDate& Value)
{
    if (!Value.isValid()) {
        return;
    }
    date_ = Value;
    // The grid is brought up to date before Change, so a handler sees cells that match the new
    // date.
    UpdateCalendar();
    Change();
}

void TKestCalendar::ChangeMonth(int Delta)
{
    const int day = date_.day();
    // Delta is counted in days from the month's first or last day, so -1 and 1 just cross into the
    // neighbouring month. From 31 January 2023 with 1, the edge is 31 January, the day reached is
    // 1 February, and the old day is cut to 28.
    const QDate edge = Delta <= 0 ? QDate(date_.year(), date_.month(), 1)
                                  : QDate(date_.year(), date_.month(), DaysThisMonth());
    const QDate reached = edge.addDays(Delta);
    SetCalendarDate(QDate(reached.year(), reached.month(),
                          std::min(day, DaysPerMonth(reached.year(), reached.month()))));
}

void TKestCalendar::Change()
{
    if (OnChange) {
        OnChange(this);
    }
}

void TKestCalendar::SetStartOfWeek(int Value)
{
    // Weekdays count from 0 for Sunday to 6 for Saturday.
    if (Value < 0 || Value > 6 || Value == startOfWeek_) {
        return;
    }
    startOfWeek_ = Value;
    UpdateCalendar();
}

void TKestCalendar::SetDayFont(const QFont& Value)
{
    dayFont_ = Value;
    UpdateCalendar();
}

void TKestCalendar::SetDayFontColor(const QColor& Value)
{
    dayFontColor_ = Value;
    update();
}

void TKestCalendar::SetGridLineWidth(int Value)
{
    gridLineWidth_ = std::max(0, Value);
    update();
}

void TKestCalendar::UpdateCalendar()
{
    // The weekday of the 1st counted from StartOfWeek: 1 puts it in column
    // 0; 0 (the 1st on the last column) would leave row 1 empty, so the
    // month starts a week later in the grid.
    const int firstWeekday = QDate(date_.year(), date_.month(), 1).dayOfWeek() % 7 + 1;   // Sunday = 1
    const int w = (firstWeekday - startOfWeek_ + 7) % 7;
    // monthOffset_ is the day number that column 0 of row 1 would hold, often zero or negative.
    // With weeks starting on Monday (1) and the 1st a Wednesday, firstWeekday is 4, w is 3 and the
    // offset -1; day 1 then has index 2, which is column 2 of row 1. With the 1st a Sunday, w is 0
    // and the offset -5, giving column 6 of row 1. Even then day 31 has index 36 and fits in row
    // 6.
    monthOffset_ = w == 0 ? -5 : 2 - w;
    const int index = date_.day() - monthOffset_;
    col_ = index % kCols;
    row_ = index / kCols + 1;
    update();
}

QString TKestCalendar::CellText(int Col, int Row) const
{
    if (Col < 0 || Col >= kCols || Row < 0 || Row >= kRows) {
        return {};
    }
    if (Row == 0) {
        const int sundayBased = (Col + startOfWeek_) % 7;   // 0 = Sunday
        // QLocale numbers Monday 1 to Sunday 7, so Sunday's 0 has to become 7.
        return QLocale().dayName(sundayBased == 0 ? 7 : sundayBased, QLocale::ShortFormat);
    }
    const int day = DayAt(Col, Row);
    return day > 0 ? QString::number(day) : QString();
}

int TKestCalendar::DayAt(int Col, int Row) const
{
    if (Col < 0 || Col >= kCols || Row < 1 || Row >= kRows) {
        return 0;
    }
    // The reverse of the index sum in UpdateCalendar; the two must change together.
    const int d = monthOffset_ + Col + (Row - 1) * kCols;
    return d >= 1 && d <= DaysThisMonth() ? d : 0;
}

bool TKestCalendar::IsTodayCell(int Col, int Row) const
{
    const QDate today = kest::now().date();
    // Blank and heading cells give day 0, which can never equal today's day.
    return today.year() == date_.year() && today.month() == date_.month() && DayAt(Col, Row) == today.day();
}

bool TKestCalendar::SelectCell(int Col, int Row) const
{
    return !readOnly_ && DayAt(Col, Row) > 0;
}

QRect TKestCalendar::CellRect(int Col, int Row) const
{
    // Seven cells have six lines between them. The division rounds down: a width of 200 with lines
    // of 1 gives cells of 27 and leaves 5 pixels at the right that belong to no cell.
    const int w = (width() - 6 * gridLineWidth_) / kCols;
    const int h = (height() - 6 * gridLineWidth_) / kRows;
    return {Col * (w + gridLineWidth_), Row * (h + gridLineWidth_), w, h};
}

// Col and Row are written just when a cell is hit; on a grid line or in the left-over edge they
// keep the caller's values.
bool TKestCalendar::CellAt(const QPoint& Pos, int& Col, int& Row) const
{
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            if (CellRect(c, r).contains(Pos)) {
                Col = c;
                Row = r;
                return true;
            }
        }
    }
    return false;
}

void TKestCalendar::mousePressEvent(QMouseEvent* event)
{
    // Forgets an earlier press, so a press on a blank cell or with another button cannot complete
    // a click.
    pressedDay_ = 0;
    int c = 0;
    int r = 0;
    if (event->button() == Qt::LeftButton && CellAt(event->position().toPoint(), c, r) && SelectCell(c, r)) {
        pressedDay_ = DayAt(c, r);
        setFocus(Qt::MouseFocusReason);
        SetDay(pressedDay_);
    }
    event->accept();
}

void TKestCalendar::mouseReleaseEvent(QMouseEvent* event)
{
    int c = 0;
    int r = 0;
    // A click is a press and a release on the same day cell.
    const bool click = pressedDay_ > 0 && event->button() == Qt::LeftButton &&
                       CellAt(event->position().toPoint(), c, r) && DayAt(c, r) == pressedDay_;
    // Cleared before OnClick runs, as the handler may close the window; nothing here is touched
    // after it.
    pressedDay_ = 0;
    event->accept();
    if (click && OnClick) {
        OnClick(this);
    }
}

void TKestCalendar::mouseDoubleClickEvent(QMouseEvent* event)
{
    int c = 0;
    int r = 0;
    // Qt sends this event in place of the second press. pressedDay_ therefore stays 0 from the
    // first release, and the release that follows does not raise OnClick again.
    event->accept();
    if (event->button() == Qt::LeftButton && CellAt(event->position().toPoint(), c, r) && SelectCell(c, r) &&
        OnDblClick) {
        OnDblClick(this);
    }
}

void TKestCalendar::keyPressEvent(QKeyEvent* event)
{
    // Pages step a month and the ends go to the month's first and last
    // day, as a drop-down date control's keys do; the arrows walk the grid
    // and stop at the month's edge, where the cells are blank.
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Accepted even when read-only, so the key does not travel on to the parent.
        event->accept();
        if (readOnly_) {
            return;
        }
        if (event->key() == Qt::Key_PageUp) {
            PrevMonth();
        } else if (event->key() == Qt::Key_PageDown) {
            NextMonth();
        } else {
            SetDay(event->key() == Qt::Key_Home ? 1 : DaysThisMonth());
        }
        return;
    default:
        break;
    }
    int c = col_;
    int r = row_;
    switch (event->key()) {
    // Left and Right step a day, also over the end of a week's row.
    case Qt::Key_Left:
        // From column 0 of row 2 this goes to column 6 of row 1; from row 1 it reaches the heading
        // row, which SelectCell refuses.
        if (--c < 0) {
            c = kCols - 1;
            --r;
        }
        break;
    case Qt::Key_Right:
        if (++c >= kCols) {
            c = 0;
            ++r;
        }
        break;
    case Qt::Key_Up:
        --r;
        break;
    case Qt::Key_Down:
        ++r;
        break;
    default:
        // The base class leaves keys it does not use unaccepted, so they can reach the parent
        // widget.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (SelectCell(c, r)) {
        SetDay(DayAt(c, r));
    }
}

void TKestCalendar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            DrawCell(painter, c, r);
        }
    }
}

void TKestCalendar::DrawCell(QPainter& Painter, int Col, int Row)
{
    const QRect cell = CellRect(Col, Row);
    const bool selected = Row == row_ && Col == col_;
    const QPalette& pal = palette();
    // The whole cell is filled first because today's cell gets a smaller inner area, and its rim
    // would otherwise stay unpainted.
    Painter.fillRect(cell, pal.color(QPalette::Button));
    const QColor brush = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
    QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText);
    QFont font = this->font();
    QRect area = cell;
    if (Row > 0 && IsTodayCell(Col, Row)) {
        area = cell.adjusted(1, 1, -1, -1);
        // A selected today takes just the style of the day font; its family, size and text colour
        // stay those of other selected cells, so the text still suits the highlight.
        if (selected) {
            font.setBold(dayFont_.bold());
            font.setItalic(dayFont_.italic());
            font.setUnderline(dayFont_.underline());
        } else {
            font = dayFont_;
            // Without a valid colour of its own, today keeps the palette's text colour.
            if (dayFontColor_.isValid()) {
                text = dayFontColor_;
            }
        }
    }
    Painter.fillRect(area, brush);
    if (area != cell) {
        // A sunken box: shadow on the left and top, highlight on the right and bottom.
        const QRect box = cell.adjusted(0, 0, -1, -1);
        Painter.setPen(pal.color(QPalette::Dark));
        Painter.drawLine(box.topLeft(), box.topRight());
        Painter.drawLine(box.topLeft(), box.bottomLeft());
        Painter.setPen(pal.color(QPalette::Light));
        Painter.drawLine(box.topRight(), box.bottomRight());
        Painter.drawLine(box.bottomLeft(), box.bottomRight());
    }
    Painter.setFont(font);
    Painter.setPen(text);
    Painter.drawText(area, Qt::AlignCenter, CellText(Col, Row));
}
