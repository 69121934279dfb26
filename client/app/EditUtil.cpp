/*
 * Moves a window's data sets between viewing, editing and inserting, and keeps the status bar,
 * focus colour and focus in step with them. The functions share the window's FormInfo, which holds
 * the data sets, the controls and the busy and refresh counters. When an edit starts or ends, the
 * data set changes state before the mode is shown, so an exception leaves the old mode standing.
 * CancelEdit finishes through EndFormEdit, so both return to viewing the same way. Busy and
 * refreshing are counted separately but use the same status bar and cursor stack.
 */
#include "EditUtil.h"

#include "CommandTable.h"
#include "QuorFormSetup.h"
#include "controls/bars/QuorStatus.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/forms/ModeColors.h"
#include "controls/forms/QuorForm.h"
#include "controls/grid/MyStringGrid.h"
#include "data/gui/ControlUtils.h"
#include "data/gui/Rules.h"
#include "data/services/MsgBox.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/WinColors.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// The numbers go to TQuorStatus::SetMode as they are, so they must keep agreeing with it.
enum StatusMode { ModeView = 0, ModeEdit = 1, ModeNew = 2, ModeWorking = 3, ModeRefresh = 4 };
// Compared with the result of ShowMsgBox; any other result counts as a refusal, so nothing is
// cancelled or deleted.
constexpr int AnswerYes = 6;

// A window without a status bar is passed over. repaintNow draws the bar at once, for work that
// keeps the event loop from running.
void showMode(TQuorForm& form, int mode, bool repaintNow = false)
{
    if (TQuorStatus* status = form.StatusBar()) {
        status->SetMode(mode);
        if (repaintNow) {
            status->repaint();
        }
    }
}

// Holds a data set's controls for as long as it lives.
class ControlsHeld {
public:
    explicit ControlsHeld(TDataSet& ds) : ds_(ds) { ds_.DisableControls(); }
    // Runs on an early return or an exception too, so the controls are not left disabled.
    ~ControlsHeld() { ds_.EnableControls(); }
    ControlsHeld(const ControlsHeld&) = delete;
    ControlsHeld& operator=(const ControlsHeld&) = delete;

private:
    TDataSet& ds_;
};

// Whether Control lies on a tab page that is not the one shown.
bool onHiddenPage(const QWidget* control)
{
    // Climbs from the control to its window and tests each ancestor, so a control on the shown
    // page of an inner tab widget still counts as hidden when the outer page is not shown.
    for (const QWidget* w = control; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (auto* stack = qobject_cast<const QStackedWidget*>(parent)) {
            // The pages of a QTabWidget sit in a QStackedWidget inside it; a stacked widget used
            // on its own does not count as tab pages.
            if (qobject_cast<const QTabWidget*>(stack->parentWidget()) != nullptr && stack->currentWidget() != w) {
                return true;
            }
        }
    }
    return false;
}

// IsEdit tells an empty edit control from a control that is no edit at all; the other flags are
// false for both.
struct EditState {
    bool CanUndo = false;
    bool HasSelection = false;
    bool HasText = false;
    bool IsEdit = false;
};

// A null control fails all three casts and gives the default state, with IsEdit false.
EditState editStateOf(const QWidget* control)
{
    EditState s;
    if (auto* line = qobject_cast<const QLineEdit*>(control)) {
        s = {line->isUndoAvailable(), line->hasSelectedText(), !line->text().isEmpty(), true};
    } else if (auto* text = qobject_cast<const QTextEdit*>(control)) {
        s = {text->document()->isUndoAvailable(), text->textCursor().hasSelection(),
             !text->document()->isEmpty(), true};
    } else if (auto* plain = qobject_cast<const QPlainTextEdit*>(control)) {
        s = {plain->document()->isUndoAvailable(), plain->textCursor().hasSelection(),
             !plain->document()->isEmpty(), true};
    }
    return s;
}

} // namespace

// Null counts as not editing, so an unset SecondDataSet can be passed without a check.
bool IsEditing(const TDataSet* DataSet)
{
    return DataSet != nullptr && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

void FocusFirstControl(TQuorForm& Form)
{
    const FormInfoType& info = Form.FormInfo;
    if (!Form.isActiveWindow() || !info.ActiveEditControl || !info.ActiveEditControl->isVisible()) {
        return;
    }
    QWidget* target = info.ActiveEditControl;
    if (onHiddenPage(target)) {
        return;
    }
    // FirstControl is tried only when the active control is visible but disabled or takes no
    // focus.
    if (target->isEnabled() && target->focusPolicy() != Qt::NoFocus) {
        target->setFocus();
    } else if (info.FirstControl && info.FirstControl->isEnabled()) {
        info.FirstControl->setFocus();
    }
}

void BeginFormEdit(TQuorForm& Form)
{
    FormInfoType& info = Form.FormInfo;
    if (info.DataSet == nullptr) {
        return;
    }
    // Into edit first: a record locked by another user must not leave
    // "Edit" showing over a record that is not being edited.
    info.DataSet->Edit();
    if (info.SecondDataSet != nullptr) {
        try {
            info.SecondDataSet->Edit();
        } catch (...) {
            // DataSet is already in edit here; cancelling it keeps the pair together, and the
            // rethrow skips the mode and colour below.
            info.DataSet->Cancel();
            throw;
        }
    }
    showMode(Form, ModeEdit);
    // Set before UpdateActiveControl and the focus change, so that code reacting to either finds
    // the edit colour in place.
    info.FocusColor = kest::winColor(controlChoices().ModeColors[mcEdit]);
    UpdateActiveControl(Form);
    FocusFirstControl(Form);
}

bool BeginFormInsert(TQuorForm& Form)
{
    FormInfoType& info = Form.FormInfo;
    if (info.DataSet == nullptr) {
        return false;
    }
    TDataSet& ds = *info.DataSet;
    {
        // Held only for this block: the early return below releases the controls as well, and
        // UpdateActiveControl runs after they are live again.
        ControlsHeld held(ds);
        if (ds.State() != dsInsert) {
            ds.Insert();
        }
        // Insert can come back without an insert under way; the mode, colour and focus then stay
        // as they were.
        if (ds.State() != dsInsert) {
            return false;
        }
        if (info.Rules != nullptr) {
            info.Rules->ApplyDefaults(ds);
        }
        showMode(Form, ModeNew);
        info.FocusColor = kest::winColor(controlChoices().ModeColors[mcEdit]);
        if (Form.isVisible()) {
            // Without a FirstControl the last active control is tried; a disabled FirstControl
            // leaves the focus where it is.
            if (!info.FirstControl) {
                FocusFirstControl(Form);
            } else if (info.FirstControl->isEnabled()) {
                info.FirstControl->setFocus();
            }
        }
    }
    UpdateActiveControl(Form);
    return true;
}

bool EndFormEdit(TQuorForm& Form)
{
    FormInfoType& info = Form.FormInfo;
    if (info.DataSet == nullptr) {
        return false;
    }
    // DataSet goes first: if its Post throws, SecondDataSet is not posted and the mode stays. With
    // nothing pending, neither is posted and the window just goes to viewing.
    if (IsEditing(info.DataSet)) {
        info.DataSet->Post();
    }
    if (IsEditing(info.SecondDataSet)) {
        info.SecondDataSet->Post();
    }
    // Post may return with the record still in edit; the focus then goes back to the control so
    // the user can carry on.
    if (info.DataSet->State() != dsBrowse) {
        FocusFirstControl(Form);
        return false;
    }
    info.FocusColor = kest::winColor(controlChoices().ModeColors[mcView]);
    showMode(Form, ModeView);
    UpdateActiveControl(Form);
    FocusFirstControl(Form);
    return true;
}

bool CancelEdit(TQuorForm& Form)
{
    FormInfoType& info = Form.FormInfo;
    if (info.DataSet == nullptr) {
        return false;
    }
    // The question depends on DataSet alone; when it is not being edited, control goes straight to
    // EndFormEdit.
    if (IsEditing(info.DataSet)) {
        const int answer = ShowMsgBox(QStringLiteral("Confirm Cancel Changes"),
                                      QStringLiteral("Cancel changes to this record?"), mtConfirmation, 0, mbYes | mbNo);
        if (answer != AnswerYes) {
            return false;
        }
        // A new record that was never posted is simply dropped by Cancel.
        if (IsEditing(info.SecondDataSet)) {
            info.SecondDataSet->Cancel();
        }
        info.DataSet->Cancel();
    }
    // After a cancel neither data set is in edit, so EndFormEdit posts nothing and only restores
    // the viewing mode, colour and focus.
    return EndFormEdit(Form);
}

bool ConfirmDelete(TQuorForm& Form)
{
    FormInfoType& info = Form.FormInfo;
    if (info.DataSet == nullptr) {
        return false;
    }
    const int answer = ShowMsgBox(QStringLiteral("Confirm Delete"),
                                  QStringLiteral("Are you sure you want to delete this record?"), mtConfirmation, 0,
                                  mbYes | mbNo);
    if (answer != AnswerYes) {
        return false;
    }
    // An exception from Delete goes to the caller, so true is returned only after Delete has come
    // back normally.
    info.DataSet->Delete();
    return true;
}

EditMenuState EditMenuFor(const QWidget* Control, bool CanModify, bool ClipboardHasText)
{
    // Tested before the edit controls, because a grid is none of them and would otherwise get an
    // empty menu.
    if (auto* grid = dynamic_cast<const TMyStringGrid*>(Control)) {
        // A list copies its current cell, and takes nothing else.
        EditMenuState m;
        m.Copy = grid->currentIndex().isValid();
        return m;
    }
    const EditState s = editStateOf(Control);
    if (!s.IsEdit) {
        return {};
    }
    EditMenuState m;
    // With CanModify false, text selected and text on the clipboard, Cut and Paste are off while
    // Copy and SelectAll are on.
    m.Cut = CanModify && s.HasSelection;
    m.Paste = CanModify && ClipboardHasText;
    m.Copy = s.HasSelection;
    m.Undo = s.CanUndo;
    m.SelectAll = s.HasText;
    return m;
}

void UpdateEditMenu(TQuorForm& Form, bool CanModify)
{
    QWidget* focused = QApplication::focusWidget();
    const bool hasEditMenu =
        Form.findChild<QMenu*>(QStringLiteral("Edit1")) != nullptr || Form.findChild<QAction*>(QStringLiteral("Edit1")) != nullptr;
    // When the focus is in another window, or on the form itself, the commands keep their last
    // state.
    if (!hasEditMenu || focused == nullptr || !Form.isAncestorOf(focused)) {
        return;
    }
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const bool clipText = clipboard != nullptr && !clipboard->text().isEmpty();
    const EditMenuState m = EditMenuFor(focused, CanModify, clipText);
    using kest::commands::Cmd;
    const std::pair<Cmd, bool> items[] = {
        {Cmd::Cut, m.Cut}, {Cmd::Paste, m.Paste}, {Cmd::Copy, m.Copy}, {Cmd::Undo, m.Undo}, {Cmd::SelectAll, m.SelectAll}};
    // decided gets all five commands and on only the enabled ones, so a command that is off is
    // still passed on and not left out.
    std::set<Cmd> decided;
    std::set<Cmd> on;
    for (const auto& [command, enabled] : items) {
        decided.insert(command);
        if (enabled) {
            on.insert(command);
        }
    }
    kest::commands::EnableCommands(Form, decided, on);
}

void SetControlEditColour(QWidget* Control)
{
    if (Control == nullptr) {
        return;
    }
    const QColor buttonFace = kest::winColor(kest::clBtnFace);
    const QColor window = kest::winColor(kest::clWindow);
    TField* field = GetControlField(Control);
    // A control without a field, or whose field has no data set, counts as not writable.
    const bool tableWritable = field != nullptr && field->DataSet() != nullptr && field->DataSet()->CanModify();
    QColor colour = (IsControlReadOnly(Control) || !tableWritable) ? buttonFace : window;
    const auto* dbEdit = dynamic_cast<const TKestDBEdit*>(Control);
    // WindowColor overrides read-only but not an unwritable table: a read-only edit with it set
    // over a writable table gets the window colour.
    if (dbEdit != nullptr && dbEdit->WindowColor() && tableWritable) {
        colour = window;
    }
    // Comes last, so a check box gets the button face whatever was chosen above.
    if (qobject_cast<const QCheckBox*>(Control) != nullptr) {
        colour = buttonFace;
    }
    SetControlColor(Control, colour);
}

void PlaceButtonInEdit(QAbstractButton& Button, QWidget& Edit)
{
    Button.setParent(&Edit);
    const QRect inside = Edit.contentsRect();
    // QRect::right() is the last pixel inside, hence the + 1. With contents from x 2 and 100 wide,
    // right() is 101, and a button 20 wide starts at 82.
    Button.setGeometry(inside.right() + 1 - Button.width(), inside.top(), Button.width(), inside.height());
    // setParent hides a widget, so the button has to be shown again.
    Button.show();
}

void SetFormBusy(TQuorForm& Form, bool Busy)
{
    FormInfoType& info = Form.FormInfo;
    if (Busy) {
        // Only the step from 0 to 1 changes the window; nested calls just count.
        if (info.BusyDepth++ > 0) {
            return;
        }
        // Read before the window is disabled, so a window that was already disabled stays so
        // afterwards.
        info.EnabledBeforeBusy = Form.isEnabled();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        showMode(Form, ModeWorking, true);
        Form.setEnabled(false);
        return;
    }
    // An off without an on is ignored. From depth 2 the first off leaves 1 and returns; the second
    // reaches 0 and restores the window.
    if (info.BusyDepth == 0 || --info.BusyDepth > 0) {
        return;
    }
    Form.setEnabled(info.EnabledBeforeBusy);
    QApplication::restoreOverrideCursor();
    showMode(Form, ModeView);
}

void SetFormRefreshing(TQuorForm& Form, bool On)
{
    FormInfoType& info = Form.FormInfo;
    if (On) {
        // Counted apart from BusyDepth; each counter pushes one cursor and pops one, so the two
        // can overlap.
        if (info.RefreshDepth++ > 0) {
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        showMode(Form, ModeRefresh, true);
        return;
    }
    if (info.RefreshDepth == 0 || --info.RefreshDepth > 0) {
        return;
    }
    QApplication::restoreOverrideCursor();
    // Back to viewing, the event loop draws the bar with whatever the
    // refresh changed; a repaint now would draw the whole window once more.
    // Busy work that goes on without the event loop shows its mode at once.
    const bool busy = info.BusyDepth > 0;
    showMode(Form, busy ? ModeWorking : ModeView, busy);
}
