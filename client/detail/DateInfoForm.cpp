/*
 * Builds a fixed-size dialog of five rows bound to one record and settles, as it opens, which of
 * them can be typed in. The first showEvent runs FormShow, which takes the captions from the
 * fields, lets logic_ note the record's state and dates, and sets each edit writable or read-only.
 * OK leaves through TryClose, which checks the texts; Cancel and Esc leave through
 * CancelButtonClick, which has logic_ undo what was typed into the record. ShowDateInfo places the
 * dialog under a control and runs it modally.
 */
#include "DateInfoForm.h"

#include "controls/bars/DlgButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestImage.h"
#include "controls/edits/KestLabel.h"
#include "controls/forms/CalendarForm.h"
#include "data/gui/ControlUtils.h"
#include "data/services/MsgBox.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <QFontMetrics>
#include <QEvent>
#include <QKeyEvent>
#include <QIcon>
#include <QPushButton>

namespace {

// Pixel measures of the rows. A label of 15 starts at the row's top and an edit of 21 starts 16
// below it, so a row uses 37 of its 40 and leaves 3 before the next.
constexpr int kLeft = 8;
constexpr int kEditWidth = 180;
constexpr int kEditHeight = 21;
constexpr int kRow = 40;

// Falls back to another icon theme when none is set or only the bare "hicolor" one. setThemeName
// works for the whole application, so icons looked up later come from that theme too; a theme
// chosen otherwise is kept.
QPixmap calendarGlyph()
{
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("breeze"));
    }
    return QIcon::fromTheme(QStringLiteral("view-calendar")).pixmap(16, 16);
}

} // namespace

TDateInfoForm::TDateInfoForm(TDataSource* LogSource, QWidget* parent) : QDialog(parent), logSource_(LogSource)
{
    setObjectName(QStringLiteral("DateInfoForm"));
    setWindowTitle(QStringLiteral("Date Information"));
    // The title bar also holds the window's icon and buttons.
    QFont titleFont = font();
    titleFont.setBold(true);
    // Makes the window, which is 2 * kLeft wider than the edits, at least 120 pixels wider than
    // its title. A title of 150 gives 150 + 120 - 16 = 254 for the edits and 270 for the window;
    // up to a title of 76 the minimum of 180 holds. Must be set before the rows are added, as
    // addDateRow uses it.
    editWidth_ = std::max(kEditWidth, QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 120 - 2 * kLeft);

    // One image shared by the five edits; it has to exist before addDateRow hands it to them.
    cursorImage_ = new TKestImage(this);
    cursorImage_->setObjectName(QStringLiteral("CursorImage"));
    cursorImage_->setAutoFillBackground(true);
    cursorImage_->setBackgroundRole(QPalette::Button);
    cursorImage_->hide();

    // One button shared by the writable date edits; FormShow gives it to them.
    dateButton_ = new TSpeedBtn(this);
    dateButton_->setObjectName(QStringLiteral("DateButton"));
    dateButton_->SetGlyph(calendarGlyph());
    dateButton_->resize(18, kEditHeight);
    dateButton_->hide();
    dateButton_->OnClick = [](TWin97Button& Sender) { ShowCalendar(&Sender); };

    daysOpen_ = addDateRow(QStringLiteral("Log_Days_Open"), QStringLiteral("OpenLabel"), QStringLiteral("Days Open"),
                           fld_Days_Open, 0);
    createDate_ = addDateRow(QStringLiteral("Log_Create_Date"), QStringLiteral("Create_Label"),
                             QStringLiteral("Create Date"), fld_CREATE_DATE, 1);
    openDate_ = addDateRow(QStringLiteral("Log_Open_Date"), QStringLiteral("Open_DateLabel"),
                           QStringLiteral("Open Date"), fld_OPEN_DATE, 2);
    closeDate_ = addDateRow(QStringLiteral("Log_Close_Date"), QStringLiteral("Closed_DateLabel"),
                            QStringLiteral("Closed Date"), fld_CLOSE_DATE, 3);
    lastUpdate_ = addDateRow(QStringLiteral("Log_LastUpdate"), QStringLiteral("UpdatedLabel"),
                             QStringLiteral("Last Update"), fld_UPDATED, 4);

    auto* buttons = new TDlgButtonPanel(this);
    buttons->setObjectName(QStringLiteral("DlgButtonPanel"));
    buttons->SetButtonsAlign(CenterButtons);
    buttons->SetButtonWidth(55);
    buttons->SetButtonSpacer(10);
    closeButton_ = new QPushButton(QStringLiteral("OK"), buttons);
    closeButton_->setObjectName(QStringLiteral("Closebutton"));
    closeButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), buttons);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    helpButton_ = new QPushButton(QStringLiteral("Help"), buttons);
    helpButton_->setObjectName(QStringLiteral("HelpButton"));
    connect(closeButton_, &QPushButton::clicked, this, [this] { TryClose(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    // Help ends the dialog as OK does, with the same checks: a refused date brings up its message
    // and keeps the popup open.
    connect(helpButton_, &QPushButton::clicked, this, [this] {
        ShowWhatsThisHelp(159);
        TryClose();
    });

    const int width = editWidth_ + 2 * kLeft;
    // The fifth row's edit ends at 4 + 4 * 40 + 16 + 21 = 201, so the buttons start 3 pixels below
    // it, at 204. Another row needs this factor raised.
    const int top = 5 * kRow + 4;
    buttons->setGeometry(0, top, width, TDlgButtonPanel::ButtonTop * 2 + TDlgButtonPanel::ButtonHeight);
    buttons->ArrangeButtons();
    // QRect::bottom() is the last pixel inside the rectangle, so 1 is added to get a height.
    setFixedSize(width, buttons->geometry().bottom() + 1);
}

TDateInfoForm::~TDateInfoForm() = default;

// Makes one label and its bound edit. The row counts from 0: row 2 has its label at 4 + 80 = 84
// and its edit at 100. The event filter set here is what brings double-clicks and the calendar key
// to eventFilter.
TKestDBEdit* TDateInfoForm::addDateRow(const QString& editName, const QString& labelName, const QString& caption,
                                       const QString& field, int row)
{
    const int top = 4 + row * kRow;
    auto* label = new TKestLabel(this);
    label->setObjectName(labelName);
    label->setText(caption);
    label->setGeometry(kLeft, top, editWidth_, 15);
    auto* edit = new TKestDBEdit(this);
    edit->setObjectName(editName);
    edit->setGeometry(kLeft, top + 16, editWidth_, kEditHeight);
    edit->SetDisplayLabel(label);
    edit->SetCursorImage(cursorImage_);
    edit->SetDataField(field);
    edit->SetDataSource(logSource_);
    edit->installEventFilter(this);
    return edit;
}

void TDateInfoForm::showEvent(QShowEvent* event)
{
    // Show events can come more than once, for instance after the window was minimized. Running
    // FormShow again would make logic_ note the typed dates as the old ones, and Cancel could no
    // longer undo them.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TDateInfoForm::FormShow()
{
    for (TKestDBEdit* edit : {daysOpen_, createDate_, openDate_, closeDate_, lastUpdate_}) {
        // A field without a label of its own keeps the popup's caption.
        TField* field = edit->Field();
        if (field != nullptr && edit->DisplayLabel() != nullptr && field->DisplayLabel() != field->FieldName()) {
            edit->DisplayLabel()->setText(field->DisplayLabel());
        }
    }
    // Has to happen before the user can type. Without a data set logic_ is never begun and its
    // Cancel does nothing.
    if (TDataSet* log = logSource_ != nullptr ? logSource_->DataSet() : nullptr) {
        logic_.Begin(*log, fld_OPEN_DATE, fld_CLOSE_DATE);
    }
    // Decided once, from the close date as the popup opens. A writable close date that the user
    // then empties stays writable, and TryClose refuses it as invalid.
    const TDateInfoLogic::Editable editable =
        TDateInfoLogic::EditableFor(programState().Permissions.Rights(), closeDate_->text());
    SetControlEditable(daysOpen_, false);
    SetControlEditable(createDate_, editable.CreateDate);
    SetControlEditable(openDate_, editable.OpenDate);
    SetControlEditable(closeDate_, editable.CloseDate);
    SetControlEditable(lastUpdate_, false);
    // The date button shows inside a writable date edit while it has the focus.
    for (TKestDBEdit* edit : {createDate_, openDate_, closeDate_}) {
        edit->SetExtraButton(edit->ReadOnly() ? nullptr : dateButton_);
    }
}

bool TDateInfoForm::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first because only then is the cast to QKeyEvent valid.
    const bool calendarKey = event->type() == QEvent::KeyPress && IsCalendarKey(*static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::MouseButtonDblClick || calendarKey) {
        auto* edit = qobject_cast<TKestDBEdit*>(watched);
        // Days open and last update never get the calendar, and neither does a date the user may
        // not change. Their events go on to the base class.
        if (edit != nullptr && edit != daysOpen_ && edit != lastUpdate_ && !edit->ReadOnly()) {
            ShowCalendar(edit);
            // Swallows the event, so the edit does not also act on the double-click or key.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Read-only states go along with the texts, since a date the user cannot correct must not keep the
// popup open for its format.
bool TDateInfoForm::TryClose()
{
    const TDateInfoLogic::Check result = TDateInfoLogic::CheckDates(openDate_->text(), openDate_->ReadOnly(),
                                                                    closeDate_->text(), closeDate_->ReadOnly());
    if (result != TDateInfoLogic::Accepted) {
        ShowMsgBox(TDateInfoLogic::CheckCaption(), TDateInfoLogic::CheckMessage(result), mtError, 0, mbOK);
        // A close date before the open date also sends the focus to the close date.
        TKestDBEdit* culprit = result == TDateInfoLogic::InvalidOpenDate ? openDate_ : closeDate_;
        culprit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    done(QDialog::Accepted);
    return true;
}

void TDateInfoForm::CancelButtonClick()
{
    try {
        logic_.Cancel();
    } catch (const std::exception& e) {
        // The typed dates are still in the record: say so rather than let
        // them be saved with the request unnoticed.
        ShowMsgBox(QStringLiteral("Date Information"),
                   QStringLiteral("The dates could not be put back:\r") + QString::fromUtf8(e.what()), mtError, 0,
                   mbOK);
        // Leaves the popup open, so the user can try again or correct the dates.
        return;
    }
    // The dates are as they were when the popup opened: nothing to check.
    done(QDialog::Rejected);
}

// QDialog also calls this when the window is closed from its title bar, so that way out undoes the
// dates too. If undoing fails, the window stays visible and QDialog ignores the close.
void TDateInfoForm::reject()
{
    CancelButtonClick();
}

int ShowDateInfo(QWidget* Edit, TDataSource* LogSource)
{
    TDateInfoForm form(LogSource, Edit != nullptr ? Edit->window() : nullptr);
    if (Edit != nullptr) {
        // The size is already fixed by the constructor, so the right edges can be lined up before
        // showing: for an Edit 100 wide and a popup of 270 the left edge lies at 100 - 270 = -170
        // from Edit's. Without an Edit the popup has no parent and is not moved.
        form.move(Edit->mapToGlobal(QPoint(Edit->width() - form.width(), Edit->height())));
    }
    return kest::execDialog(form);
}
