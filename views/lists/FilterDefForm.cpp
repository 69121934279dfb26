/*
 * Shows one filter condition for editing and hands back the edited copy when the user presses OK.
 * EditFilterItem starts state_ on a condition, fills the controls with loadControls, places them
 * with arrange and runs the dialog modally. While it is open, the handlers write the user's
 * choices into state_ and then call EnableControls, which reads its answers from state_ and not
 * from the controls. Anything that rebuilds the controls must therefore call saveControls first,
 * or typed input is lost. OK ends in state_.Apply, whose failure keeps the dialog open.
 */
#include "FilterDefForm.h"

#include "controls/bars/DlgButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/forms/CalendarForm.h"
#include "data/services/MsgBox.h"
#include "platform/ui/Dialogs.h"
#include "views/lists/KestDBList.h"
#include "controls/combos/KestLookupList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QFrame>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Pixel grid shared by the constructor and arrange. The range edits end at 245 + 195 = 440 and the
// rules at 16 + 425 = 441, so a change to one column or width needs the others checked against
// FormWidth.
constexpr int RowHeight = 20;
constexpr int LeftColumn = 16;
constexpr int MiddleColumn = 150;
constexpr int RightColumn = 245;
constexpr int RangeEditWidth = 195;
constexpr int RuleWidth = 425;
constexpr int FormWidth = 460;

// Gives back the same pointer, so a widget can be created, named and stored in one expression. The
// name is read as Latin-1.
template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// Creates the controls once and connects them, but loads no condition; sizes that depend on the
// mode are left to arrange. Each widget has the dialog or one of its panels as parent, so Qt
// deletes them with it.
TFilterDefForm::TFilterDefForm(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Filter"));
    ChangePanel = named(new QWidget(this), "ChangePanel");
    MatchBothButton = named(new QRadioButton(QStringLiteral("Match Condition and Changed "), ChangePanel), "MatchBothButton");
    MatchCondButton = named(new QRadioButton(QStringLiteral("Match Condition"), ChangePanel), "MatchCondButton");
    MatchChangedButton = named(new QRadioButton(QStringLiteral("Match Changed"), ChangePanel), "MatchChangedButton");
    // Side by side, each as wide as its caption in the font it shows.
    int changeX = 0;
    // With size hints of 180, 110 and 90 the widths become 180, 110 and 100, the buttons start at
    // 0, 185 and 300, and changeX ends at 405.
    for (QRadioButton* button : {MatchBothButton, MatchCondButton, MatchChangedButton}) {
        const int width = std::max(button->sizeHint().width(), 100);
        button->setGeometry(changeX, 0, width, RowHeight);
        changeX += width + 5;
    }
    // Subtracting 5 drops the gap after the last button. With changeX at 405 the row needs 400, so
    // the minimum of 435 wins; longer captions widen the panel and, through arrange, the whole
    // dialog.
    ChangePanel->setGeometry(LeftColumn, 12, std::max(RuleWidth + 10, changeX - 5), RowHeight);

    UseListButton = named(new QRadioButton(QStringLiteral(" Use &List:"), this), "UseListButton");
    ValueList = named(new TKestDBList(this), "ValueList");
    ValueList->setFrameShape(QFrame::Box);
    ValueLabel = named(new QLabel(QStringLiteral("Filter Value:"), this), "ValueLabel");
    ValueBox = named(new TKestLookupList(this), "ValueBox");
    ValueBox->SetOptions(tloUseHistory);
    Bevel1 = named(new QFrame(this), "Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    RangeButton = named(new QRadioButton(QStringLiteral(" Use &Range:"), this), "RangeButton");
    StartLabel = named(new QLabel(QStringLiteral("&Start Value:"), this), "StartLabel");
    StartEdit = named(new QLineEdit(this), "StartEdit");
    // The buddy makes the label's Alt key move the focus into the edit, which in turn selects the
    // range through eventFilter.
    StartLabel->setBuddy(StartEdit);
    ExcludeStartBox = named(new QCheckBox(QStringLiteral(" Exclude Star&t Value"), this), "ExcludeStartBox");
    EndLabel = named(new QLabel(QStringLiteral("&End Value:"), this), "EndLabel");
    EndEdit = named(new QLineEdit(this), "EndEdit");
    EndLabel->setBuddy(EndEdit);
    ExcludeEndBox = named(new QCheckBox(QStringLiteral(" Exclude En&d Value"), this), "ExcludeEndBox");
    Bevel2 = named(new QFrame(this), "Bevel2");
    Bevel2->setFrameShape(QFrame::HLine);
    Bevel2->setFrameShadow(QFrame::Sunken);
    // Radio buttons with the same parent exclude each other, so a panel of their own keeps AND and
    // OR apart from the list and range pair.
    AndOrPanel = named(new QWidget(this), "AndOrPanel");
    AndButton = named(new QRadioButton(QStringLiteral(" &AND with:"), AndOrPanel), "AndButton");
    OrButton = named(new QRadioButton(QStringLiteral(" &OR with:"), AndOrPanel), "OrButton");
    AndButton->setGeometry(0, 0, 100, RowHeight);
    OrButton->setGeometry(110, 0, 100, RowHeight);
    FilterBox = named(new QComboBox(this), "FilterBox");
    MatchCaseBox = named(new QCheckBox(QStringLiteral(" Match &Case"), this), "MatchCaseBox");
    MatchWholeBox = named(new QCheckBox(QStringLiteral(" Match Co&mplete String"), this), "MatchWholeBox");
    MatchNotBox = named(new QCheckBox(QStringLiteral(" Match &Not Equal To"), this), "MatchNotBox");
    DateButton = named(new QToolButton(this), "DateButton");
    DateButton->setText(QStringLiteral("..."));
    // A click must not take the focus from the edit: eventFilter hides this button as soon as its
    // edit loses the focus.
    DateButton->setFocusPolicy(Qt::NoFocus);
    DateButton->hide();
    SimpleButton = named(new QPushButton(this), "SimpleButton");

    ButtonPanel = named(new TDlgButtonPanel(this), "ButtonPanel");
    OKButton = named(new QPushButton(QStringLiteral("OK"), ButtonPanel), "OKButton");
    OKButton->setDefault(true);
    CancelButton = named(new QPushButton(QStringLiteral("Cancel"), ButtonPanel), "CancelButton");
    HelpButton = named(new QPushButton(QStringLiteral("Help"), ButtonPanel), "HelpButton");
    ButtonPanel->ArrangeButtons();

    // The radio pairs are groups of their own.
    auto* valueGroup = new QButtonGroup(this);
    valueGroup->addButton(UseListButton);
    valueGroup->addButton(RangeButton);

    const QFontMetrics metrics(font());
    ValueList->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);

    // The clicked signal comes from the user and not from setChecked, so loadControls can set
    // these buttons without starting a save halfway through loading. The new choice has to reach
    // state_ before EnableControls asks about it.
    for (QRadioButton* button : {MatchBothButton, MatchCondButton, MatchChangedButton}) {
        connect(button, &QRadioButton::clicked, this, [this] {
            saveControls();
            EnableControls();
        });
    }
    for (QRadioButton* button : {UseListButton, RangeButton}) {
        connect(button, &QRadioButton::clicked, this, [this] {
            state_.UseRange = RangeButton->isChecked();
            EnableControls();
        });
    }
    // Unlike clicked, this signal also fires when code changes the index, which is why
    // loadControls blocks it.
    connect(FilterBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        state_.FilterBoxIndex = index;
        EnableControls();
    });
    connect(SimpleButton, &QPushButton::clicked, this, [this] { SimpleButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [this] { ShowWhatsThisHelp(state_.HelpContext()); });
    connect(DateButton, &QToolButton::clicked, this, [this] {
        showCalendar(StartEdit->hasFocus() || DateButton->parentWidget() == StartEdit ? StartEdit : EndEdit);
    });
    for (QWidget* w : {static_cast<QWidget*>(ValueList), static_cast<QWidget*>(StartEdit),
                       static_cast<QWidget*>(EndEdit)}) {
        w->installEventFilter(this);
    }
}

TFilterDefForm::~TFilterDefForm() = default;

// Both accept and reject end here, so the editor is hidden whichever way the dialog closes.
void TFilterDefForm::done(int Result)
{
    // The value grid's floating editor goes with the dialog.
    ValueList->LookupList()->hide();
    QDialog::done(Result);
}

// Watches the value list and the two range edits; edit is null when the event belongs to the list.
// Entering a control selects its radio button, so the user needn't click that first. Except for a
// calendar key, events continue to their widget as usual.
bool TFilterDefForm::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* edit = qobject_cast<QLineEdit*>(Watched);
    if (Event->type() == QEvent::FocusIn) {
        if (Watched == ValueList && !UseListButton->isChecked() && state_.ValueControlsEnabled()) {
            // setChecked does not emit clicked, so the handler that updates UseRange does not run
            // and the state is set by hand here.
            UseListButton->setChecked(true);
            state_.UseRange = false;
            EnableControls();
        } else if (edit && !RangeButton->isChecked() && state_.ValueControlsEnabled()) {
            RangeButton->setChecked(true);
            state_.UseRange = true;
            EnableControls();
        }
        if (edit && state_.IsDateField()) {
            // The calendar button sits inside the right end of the edit.
            DateButton->setParent(edit);
            // A square as high as the edit: for an edit 195 wide and 20 high it starts at 175 and
            // is 20 by 20.
            DateButton->setGeometry(edit->width() - edit->height(), 0, edit->height(), edit->height());
            // Changing a widget's parent hides it, so it has to be shown again each time.
            DateButton->show();
        }
    } else if (Event->type() == QEvent::FocusOut && edit && DateButton->parentWidget() == edit) {
        DateButton->hide();
        // Back under the dialog, the button no longer counts as belonging to this edit, which the
        // click handler and the test above rely on.
        DateButton->setParent(this);
    } else if (Event->type() == QEvent::MouseButtonDblClick && edit && state_.IsDateField()) {
        showCalendar(edit);
    } else if (Event->type() == QEvent::KeyPress && edit && state_.IsDateField() &&
               IsCalendarKey(*static_cast<QKeyEvent*>(Event))) {
        showCalendar(edit);
        // The key is used up here, so the edit does not act on it as well.
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TFilterDefForm::showCalendar(QLineEdit* Edit)
{
    ShowCalendar(Edit);
}

// Begin has to come first, since the options, cache, caption and control contents are all read
// from state_ afterwards. The result points to a copy the dialog keeps, so it must not outlive the
// dialog.
const TFilteritem* TFilterDefForm::EditFilterItem(const TFilterItems& Items, TField* Field, bool Simple, int Index,
                                                  TFilteritem*& Item)
{
    state_.Begin(Items, Field, Simple, Index, Item);
    const TKestLookupListOptions yesNo = state_.YesNo() ? TKestLookupListOptions(tloYesNo) : TKestLookupListOptions();
    // The old yes/no flag is cleared before the new one is added, because the dialog can be used
    // again for another field. Other options, such as the history set in the constructor, survive.
    ValueList->SetLookupOptions((ValueList->LookupOptions() & ~tloYesNo) | yesNo);
    ValueBox->SetOptions((ValueBox->Options() & ~tloYesNo) | yesNo);
    // Both boxes lose the last condition's cache first, which lets them take
    // free text: a condition may name a value the table lacks, and a word
    // typed past an entry's first letters stays as typed instead of
    // becoming that entry.
    ValueList->SetLookupCache(nullptr);
    ValueBox->SetLookupCache(nullptr);
    ValueList->SetLookupCache(state_.Cache());
    ValueBox->SetLookupCache(state_.Cache());
    setWindowTitle(state_.Caption());
    loadControls();
    arrange();
    EnableControls();
    // If the value controls are disabled, these calls do nothing, since Qt gives no focus to a
    // disabled widget, and the focus stays on Cancel where EnableControls put it.
    if (state_.Simple) {
        ValueBox->setFocus();
    } else if (state_.UseRange) {
        RangeButton->setFocus();
    } else {
        ValueList->setFocus();
    }
    if (kest::execDialog(*this) != QDialog::Accepted) {
        return nullptr;
    }
    return &state_.Copy();
}

// Copies state_ into the controls, the reverse of saveControls; a setting added to one needs its
// line in the other.
void TFilterDefForm::loadControls()
{
    // Clearing and refilling the box changes its index to -1 and then 0. Unblocked, the handler
    // would write those into state_.FilterBoxIndex before it is read below, and the stored choice
    // would be lost.
    const QSignalBlocker block(FilterBox);
    // Ordered by the number saveControls stores (0 condition, 1 both, 2 changed), not by screen
    // position. Values outside the range are clamped, so 5 selects the last.
    QRadioButton* changed[] = {MatchCondButton, MatchBothButton, MatchChangedButton};
    changed[qBound(0, state_.ChangedChoice, 2)]->setChecked(true);
    (state_.UseRange ? RangeButton : UseListButton)->setChecked(true);
    StartEdit->setText(state_.StartText);
    EndEdit->setText(state_.EndText);
    // Leaves out the last entry: a, b and c show as a and b. For an empty list the length is -1,
    // which mid takes as everything, so the result is still empty.
    ValueList->SetValues(state_.ListValues.mid(0, state_.ListValues.size() - 1));
    ValueBox->setText(state_.ValueText);
    MatchCaseBox->setChecked(state_.MatchCase);
    MatchWholeBox->setChecked(state_.MatchWhole);
    MatchNotBox->setChecked(state_.MatchNot);
    ExcludeStartBox->setChecked(state_.ExcludeStart);
    ExcludeEndBox->setChecked(state_.ExcludeEnd);
    FilterBox->clear();
    FilterBox->addItems(state_.FilterBoxTexts());
    FilterBox->setCurrentIndex(state_.FilterBoxIndex);
    (state_.AndChecked ? AndButton : OrButton)->setChecked(true);
}

void TFilterDefForm::saveControls()
{
    state_.ChangedChoice = MatchChangedButton->isChecked() ? 2 : MatchBothButton->isChecked() ? 1 : 0;
    state_.UseRange = RangeButton->isChecked();
    state_.StartText = StartEdit->text();
    state_.EndText = EndEdit->text();
    state_.ListValues = ValueList->Values();
    state_.ValueText = ValueBox->text();
    state_.MatchCase = MatchCaseBox->isChecked();
    state_.MatchWhole = MatchWholeBox->isChecked();
    state_.MatchNot = MatchNotBox->isChecked();
    state_.ExcludeStart = ExcludeStartBox->isChecked();
    state_.ExcludeEnd = ExcludeEndBox->isChecked();
    state_.FilterBoxIndex = FilterBox->currentIndex();
    state_.AndChecked = AndButton->isChecked();
}

// Reads state_ only, so a handler must store its change there before calling this.
void TFilterDefForm::EnableControls()
{
    const bool values = state_.ValueControlsEnabled();
    for (QWidget* w : {static_cast<QWidget*>(UseListButton), static_cast<QWidget*>(ValueBox),
                       static_cast<QWidget*>(RangeButton), static_cast<QWidget*>(MatchCaseBox),
                       static_cast<QWidget*>(MatchWholeBox), static_cast<QWidget*>(MatchNotBox)}) {
        w->setEnabled(values);
    }
    // The list and the range edits stay enterable while the other one is
    // chosen (entering one chooses it); they only refuse typing.
    ValueList->setEnabled(values);
    ValueList->setEditTriggers(state_.ListEnabled() ? QAbstractItemView::AllEditTriggers
                                                    : QAbstractItemView::NoEditTriggers);
    ValueList->PlaceEditor();
    for (QLineEdit* edit : {StartEdit, EndEdit}) {
        edit->setEnabled(values);
        edit->setReadOnly(!state_.RangeEnabled());
    }
    ExcludeStartBox->setEnabled(state_.RangeEnabled());
    ExcludeEndBox->setEnabled(state_.RangeEnabled());
    FilterBox->setEnabled(state_.FilterBoxEnabled());
    AndOrPanel->setEnabled(values);
    // A child of a disabled panel is disabled too, so these buttons need both the value controls
    // and AndOrEnabled to allow them.
    AndButton->setEnabled(state_.AndOrEnabled());
    OrButton->setEnabled(state_.AndOrEnabled());
    OKButton->setEnabled(state_.OkEnabled());
    if (!values) {
        CancelButton->setFocus();
    }
}

// Saving first carries typed input over the switch; ToggleSimple then changes the state, and the
// controls are reloaded, placed and enabled from the result.
void TFilterDefForm::SimpleButtonClick()
{
    saveControls();
    state_.ToggleSimple();
    loadControls();
    arrange();
    EnableControls();
}

// On failure the dialog stays open with the focus on the edit the result names (0 is the start,
// anything else the end), so the user can correct the entry.
void TFilterDefForm::OKButtonClick()
{
    saveControls();
    const FilterDefState::ApplyResult result = state_.Apply();
    if (!result.ok) {
        QLineEdit* edit = result.edit == 0 ? StartEdit : EndEdit;
        edit->setFocus();
        ShowMsgBox(result.title, result.text, mtError, 0, mbOK);
        return;
    }
    accept();
}

// Places everything anew from state_.Simple and state_.ChangeMode, so it can be called again after
// either changes. Hidden controls may keep old positions, as only the visible layout decides
// bottom.
void TFilterDefForm::arrange()
{
    const bool simple = state_.Simple;
    ChangePanel->setVisible(state_.ChangeMode);
    const int top = state_.ChangeMode ? 45 : 20;
    SimpleButton->setText(state_.SwitchCaption());
    UseListButton->setVisible(!simple);
    ValueList->SetShown(!simple);
    ValueLabel->setVisible(simple);
    ValueBox->setVisible(simple);
    for (QWidget* w : std::initializer_list<QWidget*>{Bevel1, RangeButton, StartLabel, StartEdit, ExcludeStartBox,
                                                       EndLabel, EndEdit, ExcludeEndBox, Bevel2, AndOrPanel,
                                                       FilterBox, MatchCaseBox, MatchWholeBox, MatchNotBox}) {
        w->setVisible(!simple);
    }
    const int listWidth = RightColumn + RangeEditWidth - MiddleColumn;
    ValueLabel->setGeometry(LeftColumn, top, MiddleColumn - LeftColumn, RowHeight);
    ValueBox->setGeometry(MiddleColumn, top, listWidth, RowHeight + 2);
    UseListButton->setGeometry(LeftColumn, top, MiddleColumn - LeftColumn, RowHeight);
    ValueList->setGeometry(MiddleColumn, top, listWidth, 105);
    int bottom;
    if (simple) {
        // QRect::bottom is one less than the true lower edge, hence the + 1. With top at 20 and a
        // height of 22 it gives 41, so bottom becomes 62.
        bottom = ValueBox->geometry().bottom() + 1 + 20;
    } else {
        // y runs down the form as each row is placed. From top 20 the first rule is at 135, the
        // start edit at 147, the end edit at 200, the second rule at 255 and the AND/OR row at
        // 267, which leaves bottom at 347; in change mode each is 25 lower.
        int y = top + 105 + 10;
        Bevel1->setGeometry(LeftColumn, y, RuleWidth, 2);
        y += 12;
        RangeButton->setGeometry(LeftColumn, y, MiddleColumn - LeftColumn, RowHeight);
        StartLabel->setGeometry(MiddleColumn, y, RightColumn - MiddleColumn, RowHeight);
        StartEdit->setGeometry(RightColumn, y, RangeEditWidth, RowHeight);
        y += RowHeight + 5;
        ExcludeStartBox->setGeometry(RightColumn, y, RangeEditWidth, RowHeight);
        y += RowHeight + 8;
        EndLabel->setGeometry(MiddleColumn, y, RightColumn - MiddleColumn, RowHeight);
        EndEdit->setGeometry(RightColumn, y, RangeEditWidth, RowHeight);
        y += RowHeight + 5;
        ExcludeEndBox->setGeometry(RightColumn, y, RangeEditWidth, RowHeight);
        y += RowHeight + 10;
        Bevel2->setGeometry(LeftColumn, y, RuleWidth, 2);
        y += 12;
        AndOrPanel->setGeometry(LeftColumn, y, RightColumn - LeftColumn - 10, RowHeight);
        MatchCaseBox->setGeometry(RightColumn, y, RangeEditWidth, RowHeight);
        y += RowHeight + 5;
        FilterBox->setGeometry(LeftColumn, y, RightColumn - LeftColumn - 10, RowHeight + 2);
        MatchWholeBox->setGeometry(RightColumn, y, RangeEditWidth, RowHeight);
        y += RowHeight + 5;
        MatchNotBox->setGeometry(RightColumn, y, RangeEditWidth, RowHeight);
        bottom = y + RowHeight + 10;
    }
    const int panelHeight = TDlgButtonPanel::ButtonHeight + 2 * TDlgButtonPanel::ButtonTop;
    SimpleButton->setGeometry(LeftColumn, bottom + TDlgButtonPanel::ButtonTop, 100, TDlgButtonPanel::ButtonHeight);
    // The change-mode row may be wider than the rules below it.
    const int formWidth = std::max(FormWidth, state_.ChangeMode ? ChangePanel->geometry().right() + 1 + LeftColumn : 0);
    // Starts at 130 to clear the switch button, which ends at 16 + 100 = 116. In change mode
    // formWidth is at least 16 + 435 + 16 = 467. The buttons are arranged again because the
    // panel's width may have changed.
    ButtonPanel->setGeometry(130, bottom, formWidth - 130, panelHeight);
    ButtonPanel->ArrangeButtons();
    // The user cannot resize the dialog, so each switch of layout has to set the new size here.
    setFixedSize(formWidth, bottom + panelHeight);
}

// The dialog gets no parent, so the returned pointer is its sole owner. Both values are set before
// EditFilterItem asks state_ for its cache and caption.
std::unique_ptr<TFilterDefForm> CreateFilterDialog(const QString& Caption, TFindFieldCacheEvent FindCache)
{
    auto form = std::make_unique<TFilterDefForm>();
    form->State().FindCache = std::move(FindCache);
    form->State().DialogCaption = Caption;
    return form;
}
