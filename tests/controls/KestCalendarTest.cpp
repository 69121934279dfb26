// The month calendar and the date picker: month arithmetic and the grid,
// stepping between months, which clicks choose a day, and what the picker
// writes back into the edit it serves.

#include "controls/bars/SpeedBtn.h"
#include "controls/bars/Win97Button.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/forms/CalendarForm.h"
#include "controls/forms/FormButtons.h"
#include "controls/forms/KestCalendar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TestSeams.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTest>

using namespace kest::test;

namespace {

// Where day 1 stands in the grid.
QPoint cellOfFirst(const TKestCalendar& cal)
{
    // Row 0 holds the weekday names, so days are looked for in rows 1 to 6. The result is column
    // first, then row; (-1, -1) matches no expected cell and makes the comparison fail.
    for (int r = 1; r < 7; ++r) {
        for (int c = 0; c < 7; ++c) {
            if (cal.DayAt(c, r) == 1) {
                return {c, r};
            }
        }
    }
    return {-1, -1};
}

void clickCell(TKestCalendar& cal, int col, int row)
{
    // The click goes through the widget's own mouse handling at the centre of the cell, so the
    // calendar needs a usable size first.
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.CellRect(col, row).center());
}

// A step that presses Key on the calendar.
std::function<void(TKestCalendar&)> pressing(Qt::Key Key)
{
    // Key is captured by value because the returned step runs after this function has ended.
    return [Key](TKestCalendar& c) { QTest::keyClick(&c, Key); };
}

TEST(KestCalendar, MonthLengthsAndTheGrid)
{
    // The years cover the century rule: 1900 divides by 100 but not by 400 and has no leap day,
    // while 2000 has one.
    const struct { int year, month, days; } lengths[] = {
        {1900, 2, 28}, {2000, 2, 29}, {2023, 2, 28}, {2024, 2, 29}, {2024, 4, 30}, {2024, 12, 31},
    };
    for (const auto& c : lengths) {
        EXPECT_EQ(TKestCalendar::DaysPerMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    }

    TKestCalendar cal;
    cal.resize(210, 140);
    // The column of day 1 is its weekday counted from the start of the week, modulo 7. 1 October
    // 2023 is a Sunday: column 0 when weeks start on Sunday, but (0 - 1 + 7) mod 7 = 6 when they
    // start on Monday. Row 1 then shows 7 minus that column days, here 7 and 1.
    const struct {
        const char* name;
        QDate date;
        int startOfWeek;
        QPoint first;      // column and row of day 1
        int daysInRow1;
    } grids[] = {
        {"Sunday 1st, weeks from Sunday", {2023, 10, 15}, 0, {0, 1}, 7},
        {"Saturday 1st, weeks from Sunday", {2023, 7, 4}, 0, {6, 1}, 1},
        {"Sunday 1st, weeks from Monday", {2023, 10, 15}, 1, {6, 1}, 1},
        {"Monday 1st, weeks from Monday", {2024, 1, 20}, 1, {0, 1}, 7},
    };
    for (const auto& g : grids) {
        SCOPED_TRACE(g.name);
        cal.SetStartOfWeek(g.startOfWeek);
        cal.SetCalendarDate(g.date);
        EXPECT_EQ(cellOfFirst(cal), g.first);
        int shown = 0;
        for (int c = 0; c < 7; ++c) {
            shown += cal.CellText(c, 1).isEmpty() ? 0 : 1;
        }
        EXPECT_EQ(shown, g.daysInRow1);
        // The selection is the calendar day's cell.
        EXPECT_EQ(cal.DayAt(cal.Col(), cal.Row()), g.date.day());
        // The header names the weekday of each column.
        EXPECT_EQ(cal.CellText(0, 0), QLocale().dayName(g.startOfWeek == 0 ? 7 : g.startOfWeek, QLocale::ShortFormat));
        // A header cell holds no day and answers 0, which callers can tell from a real day number.
        EXPECT_EQ(cal.DayAt(3, 0), 0);
    }
}

TEST(KestCalendar, StepsAndPartsKeepTheDayInsideTheMonth)
{
    TKestCalendar cal;
    int changes = 0;
    cal.OnChange = [&](QObject*) { ++changes; };
    // A step into a shorter month lands on its last day, so 31 January becomes 28 or 29 February.
    // Parts set out of range are ignored, not clamped: day 30 in February leaves the 10th. Arrow
    // keys stop at the month's ends, but Page Up and Page Down go on into the neighbouring month
    // or year.
    const struct {
        const char* name;
        QDate from;
        std::function<void(TKestCalendar&)> step;
        QDate to;
    } cases[] = {
        {"next from Jan 31", {2023, 1, 31}, [](TKestCalendar& c) { c.NextMonth(); }, {2023, 2, 28}},
        {"next from Jan 31, leap year", {2024, 1, 31}, [](TKestCalendar& c) { c.NextMonth(); }, {2024, 2, 29}},
        {"prev from Mar 31", {2023, 3, 31}, [](TKestCalendar& c) { c.PrevMonth(); }, {2023, 2, 28}},
        {"next over the year", {2023, 12, 15}, [](TKestCalendar& c) { c.NextMonth(); }, {2024, 1, 15}},
        {"prev over the year", {2024, 1, 10}, [](TKestCalendar& c) { c.PrevMonth(); }, {2023, 12, 10}},
        {"February from the 30th", {2024, 3, 30}, [](TKestCalendar& c) { c.SetMonth(2); }, {2024, 2, 29}},
        {"leap day into a plain year", {2024, 2, 29}, [](TKestCalendar& c) { c.SetYear(2023); }, {2023, 2, 28}},
        {"day beyond the month ignored", {2024, 2, 10}, [](TKestCalendar& c) { c.SetDay(30); }, {2024, 2, 10}},
        {"month 13 ignored", {2024, 2, 10}, [](TKestCalendar& c) { c.SetMonth(13); }, {2024, 2, 10}},
        {"zero ignored", {2024, 2, 10}, [](TKestCalendar& c) { c.SetYear(0); }, {2024, 2, 10}},
        // The keys of the open picker.
        {"Page Down from Jan 31", {2024, 1, 31}, pressing(Qt::Key_PageDown), {2024, 2, 29}},
        {"Page Up from Mar 31", {2023, 3, 31}, pressing(Qt::Key_PageUp), {2023, 2, 28}},
        {"Page Up over the year", {2024, 1, 10}, pressing(Qt::Key_PageUp), {2023, 12, 10}},
        {"Home", {2024, 5, 14}, pressing(Qt::Key_Home), {2024, 5, 1}},
        {"End of a leap February", {2024, 2, 10}, pressing(Qt::Key_End), {2024, 2, 29}},
        {"Right", {2024, 5, 14}, pressing(Qt::Key_Right), {2024, 5, 15}},
        {"Down a week", {2024, 5, 14}, pressing(Qt::Key_Down), {2024, 5, 21}},
        {"Up a week", {2024, 5, 14}, pressing(Qt::Key_Up), {2024, 5, 7}},
        {"Right stops at the month's end", {2024, 5, 31}, pressing(Qt::Key_Right), {2024, 5, 31}},
        // Whichever day starts the week, one of these crosses a row.
        {"Left from a Sunday to the Saturday before", {2024, 5, 12}, pressing(Qt::Key_Left), {2024, 5, 11}},
        {"Left from a Monday to the Sunday before", {2024, 5, 13}, pressing(Qt::Key_Left), {2024, 5, 12}},
        {"Right from a Saturday to the Sunday after", {2024, 5, 11}, pressing(Qt::Key_Right), {2024, 5, 12}},
        {"Left stops at the month's start", {2024, 5, 1}, pressing(Qt::Key_Left), {2024, 5, 1}},
        {"Down stops in the last week", {2024, 5, 28}, pressing(Qt::Key_Down), {2024, 5, 28}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cal.SetCalendarDate(c.from);
        // The counter is cleared after the start date is set, so only the step itself is counted.
        // One step must notify once even when day, month and year all change, and a step that
        // changes nothing must stay silent.
        changes = 0;
        c.step(cal);
        EXPECT_EQ(cal.CalendarDate(), c.to);
        EXPECT_EQ(changes, c.from == c.to ? 0 : 1);
    }
    // 7 names no part of a date, and the answer is -1.
    EXPECT_EQ(cal.GetDatePart(7), -1);
    EXPECT_FALSE(cal.UseCurrentDate());
}

TEST(KestCalendar, OnlyDayCellsTakeClicks)
{
    FakeClock clock(QDateTime(QDate(2024, 5, 14), QTime(9, 0)));
    TKestCalendar cal;
    cal.resize(210, 140);
    cal.show();
    cal.SetCalendarDate(QDate(2024, 5, 14));   // May 2024 starts on a Wednesday (column 3)
    int clicks = 0;
    cal.OnClick = [&](QObject*) { ++clicks; };

    // With day 1 in column 3, a cell holds day (row - 1) * 7 + col - 2. Cell (5, 2) gives 7 + 5 -
    // 2 = 10, (1, 1) gives -1 and (6, 6) gives 39, so the last two are blank. The click count runs
    // on across the cases, and a refused click must leave both it and the day alone.
    const struct {
        const char* name;
        int col, row;
        int day;     // the day after the click
        int clicks;  // clicks counted so far
    } cases[] = {
        {"a day", 5, 2, 10, 1},
        {"the header", 5, 0, 10, 1},
        {"a blank cell before the 1st", 1, 1, 10, 1},
        {"a blank cell after the 31st", 6, 6, 10, 1},
        {"another day", 3, 1, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clickCell(cal, c.col, c.row);
        EXPECT_EQ(cal.Day(), c.day);
        EXPECT_EQ(clicks, c.clicks);
    }

    // Arrow keys move between days only.
    QTest::keyClick(&cal, Qt::Key_Down);
    EXPECT_EQ(cal.Day(), 8);
    QTest::keyClick(&cal, Qt::Key_Left);
    EXPECT_EQ(cal.Day(), 7);
    cal.SetDay(1);
    QTest::keyClick(&cal, Qt::Key_Left);   // left of the 1st is blank
    EXPECT_EQ(cal.Day(), 1);

    // Read-only: clicks and keys do nothing, the program still moves it.
    cal.SetReadOnly(true);
    clickCell(cal, 5, 2);
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_End, Qt::Key_PageDown}) {
        QTest::keyClick(&cal, k);
    }
    EXPECT_EQ(cal.CalendarDate(), QDate(2024, 5, 1));
    // The count is still 2, so the key moves above did not raise OnClick either.
    EXPECT_EQ(clicks, 2);
    cal.SetCalendarDate(QDate(2024, 5, 20));
    EXPECT_EQ(cal.Day(), 20);

    // Today's frame only while today's month is shown.
    EXPECT_TRUE(cal.IsTodayCell(2, 3));   // the 14th
    // June has a 14th as well, so comparing the day number alone would frame the wrong cell.
    cal.NextMonth();
    for (int r = 1; r < 7; ++r) {
        for (int c = 0; c < 7; ++c) {
            EXPECT_FALSE(cal.IsTodayCell(c, r));
        }
    }
}

class DatePicker : public ScratchDatabase {
protected:
    DatePicker()
    {
        // Member initialisers run before this body, so req is already bound when the table is
        // created. Open has to wait until the table exists and holds its row.
        createTable("Req", {{"ID", ftInteger}, {"Opened", ftDateTime}, {"Due", ftDate}, {"Target", ftString, 20}},
                    {{"", "ID", ixPrimary}});
        fill("Req", {{1, QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)), QDate(2024, 3, 5), "Spring"}});
        req.Open();
        form.resize(300, 200);
        form.show();
    }
    ~DatePicker() override
    {
        // The picker is hidden while the form, the edits on it and the data source still exist,
        // since members are destroyed only after this body. It is not deleted here.
        if (picker != nullptr) {
            picker->hide();
        }
    }
    TKestDBEdit* edit(const QString& field)
    {
        // The form owns the edit, so a test need not delete it.
        auto* e = new TKestDBEdit(&form);
        e->setGeometry(10, 10, 150, 21);
        e->SetDataSource(&source);
        e->SetDataField(field);
        return e;
    }
    // Opens the picker for Edit and clicks the cell of Day.
    void pick(QWidget* edit, int day)
    {
        // This opens the picker itself, so a test may call it with the picker already open. The
        // picker member is updated too, for checks after the click.
        picker = ShowCalendar(edit);
        TKestCalendar& cal = *picker->Calendar();
        for (int r = 1; r < 7; ++r) {
            for (int c = 0; c < 7; ++c) {
                if (cal.DayAt(c, r) == day) {
                    clickCell(cal, c, r);
                    // The search must end here, because the click may already have closed the
                    // picker.
                    return;
                }
            }
        }
        // FAIL returns from this function only, which is why it has to be void; the calling test
        // carries on.
        FAIL() << "no cell for day " << day;
    }

    // The fixed clock makes 20 June 2024 today, the date expected wherever an edit holds no
    // readable date.
    FakeClock clock{QDateTime(QDate(2024, 6, 20), QTime(9, 0))};
    TTable& req = table("Req");
    // The source takes the address of req, so it must stay declared after it.
    TDataSource source{&req};
    QWidget form;
    TCalendarForm* picker = nullptr;
};

TEST_F(DatePicker, ADayIsWrittenIntoTheField)
{
    const struct {
        const char* field;
        QVariant written;
    } cases[] = {
        // A date and time keeps its time of day.
        {"Opened", QDateTime(QDate(2024, 3, 12), QTime(14, 30, 15))},
        {"Due", QDate(2024, 3, 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        TKestDBEdit* e = edit(c.field);
        picker = ShowCalendar(e);
        EXPECT_EQ(picker->Calendar()->CalendarDate(), QDate(2024, 3, 5));
        // The picker's top left corner meets the edit's bottom left corner on the screen.
        EXPECT_EQ(picker->pos(), e->mapToGlobal(QPoint(0, e->height())));
        pick(e, 12);
        EXPECT_FALSE(picker->isVisible());
        // The day is only written into the record being edited, not posted. Cancel then restores
        // the 5th for the next case.
        EXPECT_EQ(req.State(), dsEdit);
        EXPECT_EQ(req.FieldByName(c.field)->Value(), c.written);
        req.Cancel();
        delete e;
    }

    // A text field gets the short date; the edit's button stands for it.
    TKestDBEdit* target = edit("Target");
    // The button is a child of the edit, which is how the picker can be asked for through the
    // button and still serve the edit.
    auto* button = new TSpeedBtn(target);
    picker = ShowCalendar(button);
    EXPECT_EQ(picker->Calendar()->CalendarDate(), QDate(2024, 6, 20));   // not a date: today
    pick(button, 3);
    EXPECT_EQ(req.FieldByName("Target")->AsString(), "6/3/2024");
}

TEST_F(DatePicker, LeavingWithoutADayChangesNothing)
{
    TKestDBEdit* e = edit("Due");
    picker = ShowCalendar(e);
    TKestCalendar& cal = *picker->Calendar();
    clickCell(cal, 2, 0);   // the header
    EXPECT_TRUE(picker->isVisible());
    // This moves only the calendar, to 5 April. Without the return to the edit's date, the
    // reopened picker would still show April.
    picker->Calendar()->NextMonth();
    QTest::keyClick(picker, Qt::Key_Escape);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(req.State(), dsBrowse);
    EXPECT_EQ(e->text(), "3/5/2024");

    // Reopened, it starts again from the edit's date.
    picker = ShowCalendar(e);
    EXPECT_EQ(picker->Calendar()->CalendarDate(), QDate(2024, 3, 5));
    // A fresh opening starts out as rejected, so closing it without a choice counts as leaving.
    EXPECT_EQ(picker->ModalResult(), QDialog::Rejected);
    picker->close();
}

TEST_F(DatePicker, TheKeysMoveAndChooseTheDay)
{
    TKestDBEdit* e = edit("Due"); // 3/5/2024
    // Where the window system delivers a key while the picker is open.
    const auto press = [this](Qt::Key k) {
        // Keys go to the focused child, as they would in use, and to the picker itself if nothing
        // has the focus. Sending them straight to the calendar would hide a picker that opens with
        // the focus elsewhere.
        QWidget* to = picker->focusWidget();
        QTest::keyClick(to != nullptr ? to : picker, k);
    };
    // All dates start from 5 March. Right and Down give the 6th and then the 13th; Page Down and
    // End give 5 and then 30 April; Home and Page Up give 1 March and then 1 February. The last
    // key either stores the date or drops it.
    const struct {
        const char* name;
        QList<Qt::Key> keys;
        QDate shownBeforeTheLast;
        QVariant stored; // invalid: the record was left alone
    } cases[] = {
        {"Right, Down, Enter", {Qt::Key_Right, Qt::Key_Down, Qt::Key_Enter}, {2024, 3, 13}, QDate(2024, 3, 13)},
        {"Page Down, End, Return", {Qt::Key_PageDown, Qt::Key_End, Qt::Key_Return}, {2024, 4, 30}, QDate(2024, 4, 30)},
        {"Home, Page Up, then Esc", {Qt::Key_Home, Qt::Key_PageUp, Qt::Key_Escape}, {2024, 2, 1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        picker = ShowCalendar(e);
        ASSERT_TRUE(picker->isVisible());
        EXPECT_EQ(picker->focusWidget(), picker->Calendar());
        // The last key closes the picker, so the date and the month caption are checked before it
        // is pressed.
        for (int i = 0; i < c.keys.size() - 1; ++i) {
            press(c.keys[i]);
        }
        EXPECT_EQ(picker->Calendar()->CalendarDate(), c.shownBeforeTheLast);
        EXPECT_EQ(picker->DateButton()->Caption(), QLocale().toString(c.shownBeforeTheLast, "MMMM yyyy"));
        press(c.keys.last());
        EXPECT_FALSE(picker->isVisible());
        if (c.stored.isValid()) {
            EXPECT_EQ(req.State(), dsEdit);
            EXPECT_EQ(req.FieldByName("Due")->Value(), c.stored);
            // Cancelling brings back 5 March and browse state, which the next case starts from.
            req.Cancel();
        } else {
            EXPECT_EQ(req.State(), dsBrowse);
            EXPECT_EQ(e->text(), "3/5/2024");
        }
    }

    // A blank date stays blank when the picker is left with Esc.
    req.Edit();
    req.FieldByName("Due")->Clear();
    // Posting stores the blank date and returns to browse state. Otherwise the later check could
    // not tell whether the picker had started an edit.
    req.Post();
    picker = ShowCalendar(e);
    EXPECT_EQ(picker->Calendar()->CalendarDate(), QDate(2024, 6, 20));
    // The move to 21 June makes sure that a date merely shown is not written on Esc.
    press(Qt::Key_Right);
    press(Qt::Key_Escape);
    EXPECT_EQ(req.State(), dsBrowse);
    EXPECT_TRUE(req.FieldByName("Due")->IsNull());
}

TEST_F(DatePicker, NothingOpensForAFieldThatCannotTakeADay)
{
    TKestDBEdit* e = edit("Due");
    e->SetReadOnly(true);
    // ShowCalendar returns the picker even when it refuses to open it, so visibility is what tells
    // the two apart.
    picker = ShowCalendar(e);
    EXPECT_FALSE(picker->isVisible()) << "a read-only edit";

    // A read-only record (a user without the right to edit).
    e->SetReadOnly(false);
    req.Close();
    req.SetReadOnly(true);
    req.Open();
    picker = ShowCalendar(e);
    EXPECT_FALSE(picker->isVisible()) << "a read-only table";
    EXPECT_EQ(req.State(), dsBrowse);
}

TEST_F(DatePicker, PlainEditsAndTheMonthMenu)
{
    // An invalid opensOn means that the picker must stay hidden. In the other cases the 9th of the
    // month shown is picked, so the text proves which month and year were read: 7/4/24 ends as
    // 7/9/2024.
    const struct {
        const char* text;
        bool readOnly;
        QDate opensOn;
        const char* after;
    } cases[] = {
        {"", false, {2024, 6, 20}, "6/9/2024"},
        {"7/4/24", false, {2024, 7, 4}, "7/9/2024"},      // two-digit year
        {"13/45/2024", false, {2024, 6, 20}, "6/9/2024"}, // unreadable: today
        {"7/4/2024", true, {}, "7/4/2024"},               // read-only: nothing opens
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QLineEdit line(&form);
        line.setText(c.text);
        line.setReadOnly(c.readOnly);
        picker = ShowCalendar(&line);
        EXPECT_EQ(picker->isVisible(), c.opensOn.isValid());
        if (c.opensOn.isValid()) {
            EXPECT_EQ(picker->Calendar()->CalendarDate(), c.opensOn);
            pick(&line, 9);
        }
        EXPECT_EQ(line.text(), c.after);
    }

    QLineEdit line(&form);
    line.setText("1/30/2024");
    picker = ShowCalendar(&line);
    EXPECT_EQ(picker->DateButton()->Caption(), QLocale().toString(QDate(2024, 1, 1), "MMMM yyyy"));
    QMenu* months = picker->MonthPop();
    // Emitting the signal by hand runs its handlers without popping up the menu, so the entries
    // can be read and triggered directly.
    emit months->aboutToShow();
    EXPECT_EQ(months->actions().at(1)->text(), QLocale().toString(QDate(2024, 2, 1), "MMMM  yyyy"));
    months->actions().at(1)->trigger();
    // Choosing February from 30 January clips the day to the 29th, as stepping does.
    EXPECT_EQ(picker->Calendar()->CalendarDate(), QDate(2024, 2, 29));
    EXPECT_EQ(picker->DateButton()->Caption(), QLocale().toString(QDate(2024, 2, 1), "MMMM yyyy"));
    picker->findChild<TSpeedBtn*>("nextMonthButton")->Click();
    // The day stays at 29 and does not go back to 30, so a clipped day is not remembered.
    EXPECT_EQ(picker->Calendar()->CalendarDate(), QDate(2024, 3, 29));
    picker->findChild<TSpeedBtn*>("TodayButton")->Click();
    EXPECT_EQ(picker->Calendar()->CalendarDate(), QDate(2024, 6, 20));
    picker->close();
    // The month menu, the step and the Today button only move the calendar; the edit keeps its
    // text until a day is chosen.
    EXPECT_EQ(line.text(), "1/30/2024");
}

TEST_F(DatePicker, DateButtonOfAWindow)
{
    FormInfoType info;
    TKestDBEdit* e = edit("Due");
    auto* button = new TSpeedBtn(e);
    AssignCalendarButton(info, button);
    EXPECT_EQ(info.CalendarButton, button);
    EXPECT_EQ(button->toolTip(), "Show calender");
    button->Click();
    // The click has already opened the picker, and this call, which names no edit, is how the test
    // gets hold of it. It still shows the date of the button's edit.
    picker = ShowCalendar(nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->Calendar()->CalendarDate(), QDate(2024, 3, 5));
    picker->close();
    // Passing no button clears the entry in info.
    AssignCalendarButton(info, nullptr);
    EXPECT_EQ(info.CalendarButton, nullptr);
}

TEST_F(DatePicker, EditButtonsFollowTheRecordState)
{
    QWidget bar;
    auto* newButton = new TWin97Button(&bar);
    auto* editButton = new TWin97Button(&bar);
    auto* saveButton = new TWin97Button(&bar);
    for (TWin97Button* b : {newButton, editButton}) {
        // New and Edit share group 1, and the save button is expected to join that group while a
        // record is being inserted or edited and to be in group 0 in browse state.
        b->SetGroupIndex(1);
    }
    // Inserting presses New if the window has such a button and Edit otherwise. The save button is
    // up in all four cases.
    const struct {
        const char* name;
        std::function<void()> state;
        bool withNew;
        bool newDown, editDown, saveDown;
        int saveGroup;
    } cases[] = {
        {"insert", [&] { req.Insert(); }, true, true, false, false, 1},
        {"insert without a New button", [&] { req.Insert(); }, false, false, true, false, 1},
        {"edit", [&] { req.Edit(); }, true, false, true, false, 1},
        {"browse", [] {}, true, false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case relies on this call: the first leaves New pressed, and the second never
        // hands New over, yet expects it to be up.
        UpdateEditButtons(&source, nullptr, nullptr, saveButton);   // all up first
        c.state();
        UpdateEditButtons(&source, c.withNew ? newButton : nullptr, editButton, saveButton);
        EXPECT_EQ(newButton->Down(), c.newDown);
        EXPECT_EQ(editButton->Down(), c.editDown);
        EXPECT_EQ(saveButton->Down(), c.saveDown);
        EXPECT_EQ(saveButton->GroupIndex(), c.saveGroup);
        // Cancelling an open insert or edit lets the next case start in browse state, which the
        // last case needs because its own step does nothing.
        if (req.State() != dsBrowse) {
            req.Cancel();
        }
    }
}

} // namespace
