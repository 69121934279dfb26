/*
 * Shows a pop-up month calendar under an edit and writes the chosen day back to it. ShowFor wraps
 * the edit in a TCalendarPick, loads its start date and shows the form. Clicks and Enter meet in
 * SelectDay, which marks the result as accepted and closes; closeEvent then does the writing.
 * Closing without a choice leaves the result rejected and writes nothing. ShowCalendar reuses one
 * form, so ShowFor has to reset the state of the previous showing.
 */
#include "CalendarForm.h"

#include "CalendarPick.h"
#include "KestCalendar.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "platform/sys/Seams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPolygonF>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// A small filled triangle pointing left, right or down, for a desktop
// whose icon theme cannot draw the arrow.
QPixmap drawnArrow(Qt::ArrowType arrow)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x40, 0x40, 0x40));
    const QPolygonF shapes[] = {
        QPolygonF({QPointF(10, 3), QPointF(10, 13), QPointF(5, 8)}),   // left
        QPolygonF({QPointF(6, 3), QPointF(6, 13), QPointF(11, 8)}),    // right
        QPolygonF({QPointF(4, 6), QPointF(12, 6), QPointF(8, 11)}),    // down
    };
    // Any direction other than left or right falls through to the down triangle.
    painter.drawPolygon(shapes[arrow == Qt::LeftArrow ? 0 : arrow == Qt::RightArrow ? 1 : 2]);
    return pixmap;
}

QPixmap arrowGlyph(const QString& name, Qt::ArrowType arrow)
{
    // An empty theme name or the bare fallback theme is replaced, which changes the icon theme for
    // the whole application. If the icon is still not found, the pixmap is null and the drawn
    // arrow is used.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("breeze"));
    }
    const QPixmap themed = QIcon::fromTheme(name).pixmap(16, 16);
    return themed.isNull() ? drawnArrow(arrow) : themed;
}

// The next button's position follows from this width: the prior button covers 0 to 22, the month
// button 24 to 143, and the next button starts at 25 + 120 = 145, leaving one pixel between
// neighbours.
constexpr int kDateButtonWidth = 120;

} // namespace

// As a Qt::Popup the form is closed by a click outside it; that close also passes through
// closeEvent, with the result still rejected.
TCalendarForm::TCalendarForm(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CalendarForm"));
    QFont arial(QStringLiteral("Liberation Sans"));
    arial.setPointSize(8);
    setFont(arial);
    resize(207, 175);

    auto* frame1 = new QFrame(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame1->setLineWidth(2);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame1);

    auto* calFrame = new QFrame(frame1);
    calFrame->setObjectName(QStringLiteral("CalFrame"));
    calFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    calFrame->setLineWidth(1);
    auto* frameLayout = new QVBoxLayout(frame1);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->addWidget(calFrame);

    // The month bar comes first because the calendar's OnChange updates the caption on
    // dateButton_. The caption can be filled in only once both exist, so UpdateMonthCaption ends
    // the constructor.
    buildMonthBar(calFrame);
    buildCalendar(calFrame);
    QWidget* todayPanel = buildTodayPanel(calFrame);

    auto* calLayout = new QVBoxLayout(calFrame);
    calLayout->setContentsMargins(1, 1, 1, 1);
    calLayout->setSpacing(0);
    buttonPanel_->setFixedHeight(22);
    calLayout->addWidget(buttonPanel_);
    calLayout->addWidget(calendar_, 1);
    calLayout->addWidget(todayPanel);
    UpdateMonthCaption();
}

void TCalendarForm::buildMonthBar(QWidget* calFrame)
{
    buttonPanel_ = new TButtonPanel(calFrame);
    buttonPanel_->setObjectName(QStringLiteral("ButtonPanel"));
    buttonPanel_->SetOptions(BottomBevel);
    buttonPanel_->SetButtonTop(0);
    buttonPanel_->SetSmallWidth(23);
    buttonPanel_->SetSmallHeight(20);
    // The month button shows its caption, which the bar keeps only for big
    // buttons; every button has its own fixed size.
    buttonPanel_->SetBigButtons(true);

    // The prior and next month buttons repeat while held down.
    const auto stepButton = [this](const char* name, const QString& icon, Qt::ArrowType arrow, int left,
                                   bool leftBevel, void (TKestCalendar::*step)()) {
        auto* b = new TSpeedBtn(buttonPanel_);
        b->setObjectName(QLatin1String(name));
        b->SetGlyph(arrowGlyph(icon, arrow));
        b->SetRepeatInterval(200);
        b->SetWidthFixed(true);
        b->SetHeightFixed(true);
        if (leftBevel) {
            b->SetBevelOptions(bvoLeftBevel);
        }
        b->setGeometry(left, 0, 23, 20);
        // The calendar is not built yet when this handler is made, so calendar_ is read through
        // this at the click. The member pointer step selects PrevMonth or NextMonth.
        b->OnClick = [this, step](TWin97Button&) {
            (calendar_->*step)();
            UpdateMonthCaption();
        };
        return b;
    };
    priorButton_ = stepButton("SpeedBtn1", QStringLiteral("go-previous"), Qt::LeftArrow, 0, false,
                              &TKestCalendar::PrevMonth);
    // Creates monthPop_, which is handed to the month button below, so it has to run before that.
    buildMonthMenu();
    dateButton_ = new TSpeedBtn(buttonPanel_);
    dateButton_->setObjectName(QStringLiteral("DateButton"));
    // Stands in only until the constructor's last call puts the real month and year here.
    dateButton_->SetButtonCaption(QStringLiteral("January"));
    dateButton_->SetCaption(QStringLiteral("January"));
    dateButton_->SetGlyph(arrowGlyph(QStringLiteral("go-down"), Qt::DownArrow));
    dateButton_->SetLayout(blGlyphRight);
    dateButton_->SetGroupIndex(1);
    dateButton_->SetAllowAllUp(true);
    dateButton_->SetWidthFixed(true);
    dateButton_->SetHeightFixed(true);
    dateButton_->SetButtonPopupMenu(monthPop_);
    dateButton_->SetBevelOptions(bvoLeftBevel);
    dateButton_->setGeometry(24, 0, kDateButtonWidth, 20);

    nextButton_ = stepButton("nextMonthButton", QStringLiteral("go-next"), Qt::RightArrow, 25 + kDateButtonWidth,
                             true, &TKestCalendar::NextMonth);
}

void TCalendarForm::buildCalendar(QWidget* calFrame)
{
    calendar_ = new TKestCalendar(calFrame);
    calendar_->setObjectName(QStringLiteral("Calendar"));
    calendar_->SetGridLineWidth(0);
    calendar_->SetStartOfWeek(0);
    QFont dayFont(QStringLiteral("Liberation Sans"));
    dayFont.setPointSize(8);
    dayFont.setBold(true);
    calendar_->SetDayFont(dayFont);
    calendar_->SetDayFontColor(QColor(0x80, 0, 0));   // maroon
    // A click on a day chooses it; so does a double click.
    calendar_->OnClick = [this](QObject*) {
        closing_ = true;
        SelectDay();
    };
    calendar_->OnDblClick = [this](QObject*) { SelectDay(); };
    // Set after the calendar's other settings, so a change they might report does not reach the
    // form during construction.
    calendar_->OnChange = [this](QObject*) { CalendarChange(); };
}

QWidget* TCalendarForm::buildTodayPanel(QWidget* calFrame)
{
    auto* todayPanel = new QWidget(calFrame);
    todayPanel->setObjectName(QStringLiteral("TodayPanel"));
    todayPanel->setAutoFillBackground(true);
    todayPanel->setBackgroundRole(QPalette::Base);
    todayButton_ = new TSpeedBtn(todayPanel);
    todayButton_->setObjectName(QStringLiteral("TodayButton"));
    todayButton_->SetCaption(QStringLiteral("Today"));
    todayButton_->SetStyle(xOutlined);
    todayButton_->SetWidthFixed(true);
    todayButton_->SetBevelOptions(bvoLeftBevel);
    auto* todayLayout = new QHBoxLayout(todayPanel);
    todayLayout->setContentsMargins(0, 2, 0, 2);
    todayLayout->addStretch();
    todayLayout->addWidget(todayButton_);
    todayLayout->addStretch();
    todayButton_->setFixedSize(80, 20);
    // Moves the calendar to today but does not choose it: the form stays open and nothing is
    // written until a day is clicked or Enter is pressed.
    todayButton_->OnClick = [this](TWin97Button&) {
        calendar_->SetCalendarDate(kest::now().date());
        UpdateMonthCaption();
    };
    return todayPanel;
}

void TCalendarForm::buildMonthMenu()
{
    monthPop_ = new QMenu(this);
    monthPop_->setObjectName(QStringLiteral("MonthPop"));
    const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 1; m <= 12; ++m) {
        QAction* item = monthPop_->addAction(QString::fromLatin1(names[m - 1]));
        item->setObjectName(QString::fromLatin1(names[m - 1]) + QStringLiteral("1"));
        // MonthPopPopup reads this number back to rebuild the item's text, so the short names
        // above last only until the menu first opens.
        item->setData(m);
        connect(item, &QAction::triggered, this, [this, m] { SetMonth(m); });
    }
    connect(monthPop_, &QMenu::aboutToShow, this, [this] { MonthPopPopup(); });
}

TCalendarForm::~TCalendarForm() = default;

void TCalendarForm::ShowFor(QWidget* Edit)
{
    if (Edit == nullptr) {
        return;
    }
    // Must be reset before the date is loaded below: closing_ is still true from the last close,
    // and a change reported by the calendar would then go straight to SelectDay.
    closing_ = false;
    // Clears an earlier acceptance; otherwise Escape in this showing would write a day.
    modalResult_ = QDialog::Rejected;
    pick_ = std::make_unique<TCalendarPick>(Edit);
    QWidget* edit = pick_->Edit();
    // A day chosen for a read-only edit would go nowhere: nothing opens.
    if (edit == nullptr || !pick_->Writable()) {
        pick_.reset();
        return;
    }
    // The point just below the edit's lower left corner: an edit 24 high at screen position (300,
    // 200) opens the form at (300, 224).
    move(edit->mapToGlobal(QPoint(0, edit->height())));
    calendar_->SetUseCurrentDate(false);
    calendar_->SetCalendarDate(pick_->StartDate().date());
    UpdateMonthCaption();
    // The calendar is the pop-up's focus, so that the keys move its day.
    calendar_->setFocus(Qt::PopupFocusReason);
    show();
    // Asked again now that the form is visible; the request before show() only names the widget to
    // be focused once the window is active.
    calendar_->setFocus(Qt::PopupFocusReason);
}

void TCalendarForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    buttonPanel_->ArrangeButtons();
    // The row of buttons, the two frames' edges and bevels, and one pixel.
    const int width = buttonPanel_->RowWidth() + 2 * (1 + 1) + 2 * 1 + 2 * 2 + 1;
    // The additions come to 4 + 2 + 4 + 1 = 11, so a row 168 wide needs a form 179 wide. The
    // buttons are arranged once to measure the row and again after a resize; a later showing with
    // the same width skips both steps.
    if (width > 0 && width != this->width()) {
        resize(width, height());
        buttonPanel_->ArrangeButtons();
    }
}

// Has to follow whatever moves the calendar, because the button holds a copy of the text. In an
// English locale a date in March 2024 gives "March 2024".
void TCalendarForm::UpdateMonthCaption()
{
    const QString caption = QLocale().toString(calendar_->CalendarDate(), QStringLiteral("MMMM yyyy"));
    dateButton_->SetButtonCaption(caption);
    dateButton_->SetCaption(caption);
}

void TCalendarForm::MonthPopPopup()
{
    for (QAction* item : monthPop_->actions()) {
        // Day 1 exists in every month, so the date is valid whichever day is selected. With the
        // calendar in 2024, the item holding 2 becomes "February  2024" in an English locale.
        const QDate first(calendar_->Year(), item->data().toInt(), 1);
        item->setText(QLocale().toString(first, QStringLiteral("MMMM  yyyy")));
    }
}

void TCalendarForm::SetMonth(int Month)
{
    calendar_->SetMonth(Month);
    UpdateMonthCaption();
}

void TCalendarForm::CalendarChange()
{
    // The keys change the month too.
    UpdateMonthCaption();
    // Once a day is being chosen, the day finally selected is the one written.
    if (closing_) {
        SelectDay();
    }
}

void TCalendarForm::SelectDay()
{
    closing_ = true;
    // Set before close(), which runs closeEvent at once and reads the result there.
    modalResult_ = QDialog::Accepted;
    close();
}

// Receives the keys that the focused calendar leaves unhandled. Escape closes with the rejected
// result set by ShowFor, while Return and the keypad's Enter accept the selected day.
void TCalendarForm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        SelectDay();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TCalendarForm::closeEvent(QCloseEvent* event)
{
    closing_ = true;
    QWidget::closeEvent(event);
    if (modalResult_ == QDialog::Accepted && pick_ != nullptr) {
        // Once only: a further close of the hidden picker writes nothing.
        const std::unique_ptr<TCalendarPick> pick = std::move(pick_);
        // By now pick_ is empty, so a second close, even one caused by this write, finds nothing
        // to do. The local pick is destroyed when the block ends.
        pick->Write(calendar_->CalendarDate());
    }
}

// Creates the form on the first call and hands the same one back later. The pointer is returned
// even when ShowFor opened nothing, as for a null or read-only edit, so a result does not prove
// that the calendar is visible.
TCalendarForm* ShowCalendar(QWidget* Edit)
{
    static QPointer<TCalendarForm> picker;
    // The QPointer turns null if the form is destroyed, and the next call then makes a new one.
    // The form has no parent, so its deletion is tied to the application's quitting.
    if (picker == nullptr) {
        picker = new TCalendarForm;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, picker, &QObject::deleteLater);
    }
    picker->ShowFor(Edit);
    return picker;
}

bool IsCalendarKey(const QKeyEvent& Event)
{
    // Masking out KeypadModifier lets the keypad's Down arrow count as well. The rest must be
    // exactly Alt: Alt+Down matches, Alt+Shift+Down does not.
    return Event.key() == Qt::Key_Down && (Event.modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}
