#pragma once
// The drop-down date picker: a borderless window under a date edit that
// shows the edit's date in a month calendar, steps or jumps between months,
// returns to today, and writes the chosen day back into the edit (or its
// field) when a day is clicked or Enter pressed. The keys move the day
// while it is open (arrows, Page Up and Down, Home and End). Esc or a click
// elsewhere closes it and leaves the edit alone. One picker serves the
// whole program.

#include <QWidget>
#include <memory>

class QKeyEvent;
class QMenu;
class TButtonPanel;
class TCalendarPick;
class TKestCalendar;
class TSpeedBtn;

class TCalendarForm : public QWidget {
    Q_OBJECT
public:
    explicit TCalendarForm(QWidget* parent = nullptr);
    ~TCalendarForm() override;

    // Opens under Edit (a button stands for the edit it sits in) on the
    // edit's date, the calendar taking the keys. Nothing without an edit,
    // nor for one that cannot take a date (read-only, or its record).
    void ShowFor(QWidget* Edit);

    TKestCalendar* Calendar() const { return calendar_; }
    TSpeedBtn* DateButton() const { return dateButton_; }
    QMenu* MonthPop() const { return monthPop_; }
    // QDialog::Accepted once a day was chosen, Rejected while open.
    int ModalResult() const { return modalResult_; }

    // Chooses the calendar's day and closes the picker (which writes it).
    void SelectDay();
    // The month button's caption: the month shown and its year.
    void UpdateMonthCaption();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The window's parts, top to bottom.
    void buildMonthBar(QWidget* calFrame);
    // The month button's menu of the twelve months.
    void buildMonthMenu();
    void buildCalendar(QWidget* calFrame);
    QWidget* buildTodayPanel(QWidget* calFrame);
    void MonthPopPopup();
    void SetMonth(int Month);
    void CalendarChange();

    TButtonPanel* buttonPanel_;
    TSpeedBtn* priorButton_;
    TSpeedBtn* dateButton_;
    TSpeedBtn* nextButton_;
    TKestCalendar* calendar_;
    TSpeedBtn* todayButton_;
    QMenu* monthPop_;
    std::unique_ptr<TCalendarPick> pick_;
    bool closing_ = false;
    int modalResult_ = 0;
};

// Opens the program's one date picker for Edit, making it on first use;
// returns it.
TCalendarForm* ShowCalendar(QWidget* Edit);

// Whether Event is the key that drops a date edit's picker down (Alt+Down,
// as on any drop-down control). F4 is left to the windows, whose menus
// give it a command of their own.
bool IsCalendarKey(const QKeyEvent& Event);
