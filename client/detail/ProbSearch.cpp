/*
 * Runs the detail window's searches through one search dialog that is created on first use and
 * kept for later commands. A command hands the dialog the last active control; the dialog calls
 * back through the hooks set in EnsureDialog, among them OnReplace, which leads to SearchField.
 * SearchField usually takes two passes over a match: the first selects it, a later call for the
 * same record replaces the value and saves through the window. The find commands are off while a
 * command runs and come back according to the window's mode.
 */
#include "ProbSearch.h"

#include "ProbForm.h"
#include "SearchDialog.h"

#include "client/app/EditUtil.h"
#include "client/app/QuorFormSetup.h"
#include "client/app/WindowMessages.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/dialogs/ErrorForm.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/forms/FormList.h"
#include "controls/tabs/ExtPageControl.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/routines/AppUtils.h"
#include "platform/db/Field.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <QApplication>
#include <QLineEdit>

TProbSearch::TProbSearch(TProbForm& Form) : form_(Form) {}

TProbSearch::~TProbSearch()
{
    // The dialog has no parent and its hooks capture this object and the form, so it must not
    // outlive them. If it is already gone, the QPointer is null and the delete does nothing.
    delete dialog_.data();
}

TProbSearch::Disabled::Disabled(TProbForm& f) : form(f)
{
    form.setFindCommands(false);
}

TProbSearch::Disabled::~Disabled()
{
    // The state is worked out from the mode at this moment, not restored from before the search,
    // because the mode may have changed meanwhile.
    form.setFindCommands(form.Mode() != TProbMode::New);
}

QWidget* TProbSearch::lastActiveControl() const
{
    // The form's recorded edit control comes first, then the focused widget; the title field is
    // the last resort, so a search has a starting control even when nothing has the focus.
    if (form_.FormInfo.ActiveEditControl) {
        return form_.FormInfo.ActiveEditControl;
    }
    return form_.focusWidget() != nullptr ? form_.focusWidget() : form_.Log_TITLE;
}

TSearchDialog& TProbSearch::EnsureDialog()
{
    if (dialog_) {
        return *dialog_;
    }
    // The dialog belongs to the application: it has a taskbar button of its own.
    dialog_ = new TSearchDialog(nullptr);
    // Closing then merely hides the dialog, so the next command finds the same object with its
    // hooks and search state.
    dialog_->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog_->DetailWindow = &form_;
    dialog_->Master = &form_.TabLog;
    dialog_->Rules = form_.FormInfo.Rules;
    dialog_->FindNextButton = form_.FindNextButton;
    dialog_->FindPriorButton = form_.FindPriorButton;
    dialog_->NotesField = form_.TabComments.FindField(fld_Comments);
    dialog_->NoteAuthorField = form_.TabComments.FindField(fldLogCmt_UPDATED_BY);
    dialog_->OnBeforeSearch = [this] { form_.setFindCommands(false); };
    dialog_->OnAfterSearch = [this] { form_.setFindCommands(form_.Mode() != TProbMode::New); };
    dialog_->Prepare = [this](TDataSet& DataSet) { form_.AppUtils->PrepareDataSet(DataSet); };
    dialog_->GotoNote = [this](int NoteID) {
        // sendEvent returns after the event is handled and takes no ownership, so an event on the
        // stack is fine here; postEvent would need one on the heap.
        TAppNotifyEvent e(anGotoNote, NoteID);
        QApplication::sendEvent(&form_, &e);
    };
    dialog_->OnReplace = [this](TField* Field, const QString& SearchText, const QString& ReplaceText,
                                const QString& FieldLabel, QWidget* Control, bool& ConfirmEach, int& Outcome) {
        SearchField(Field, SearchText, ReplaceText, FieldLabel, Control, ConfirmEach, Outcome);
    };
    return *dialog_;
}

void TProbSearch::Find1Click(bool Replace)
{
    if (!form_.Find1->isEnabled()) {
        return;
    }
    // The guard needs a name: an unnamed temporary would be destroyed at the end of this statement
    // and switch the commands on before the search starts.
    Disabled off(form_);
    EnsureDialog().ShowFor(lastActiveControl(), form_.FindButton, Replace);
}

void TProbSearch::FindNext1Click()
{
    if (!form_.Find1->isEnabled()) {
        return;
    }
    Disabled off(form_);
    EnsureDialog().FindNextFrom(lastActiveControl(), form_.FindNextButton);
}

void TProbSearch::FindPrior1Click()
{
    if (!form_.Find1->isEnabled()) {
        return;
    }
    Disabled off(form_);
    EnsureDialog().FindPriorFrom(lastActiveControl(), form_.FindPriorButton);
}

void TProbSearch::SearchField(TField* Field, const QString& SearchText, const QString& ReplaceText,
                              const QString& FieldLabel, QWidget* Control, bool& ConfirmEach, int& Outcome)
{
    if (!form_.isVisible() || !dialog_ || !dialog_->isVisible() || Field == nullptr) {
        Outcome = 3;
        return;
    }
    TSearchDialog& dialog = *dialog_;
    // Must be read before the focus moves below; compared with the editor later, it tells whether
    // the user was already on the matching control.
    QWidget* before = form_.focusWidget();
    // The caller's control counts only if it really edits Field; otherwise the editor is found
    // through the focus.
    QWidget* editor = Control != nullptr && TSearchDialog::GetSearchField(Control) == Field ? Control : nullptr;
    if (Field->DataSet() == &form_.TabComments) {
        form_.Notebook->SetActivePage(form_.NotesPage);
        editor = Field->FieldName().compare(fld_Comments, Qt::CaseInsensitive) == 0 ? form_.Com_COMMENT : editor;
    } else {
        form_.FocusFieldEditor(Field->FieldName());
    }
    if (editor == nullptr) {
        editor = form_.focusWidget();
    }
    if (editor != nullptr && form_.isVisible()) {
        editor->setFocus();
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    auto* memo = qobject_cast<TKestDBMemo*>(editor);
    // Only line edits and memos can show a match. For other editors Outcome keeps the value the
    // caller passed in.
    if (line == nullptr && memo == nullptr) {
        return;
    }
    const QString searchText = dialog.State.MatchCase ? SearchText : SearchText.toUpper();
    QString fieldText;
    int position = 0;
    const bool match = dialog.State.Matches(searchText, fieldText, position, *Field);
    // 0 stands for no record, and the test below excludes it, so an empty table never counts as
    // the record last shown.
    const int shownID = form_.TabLog.IsEmpty() ? 0 : form_.TabLog.FieldByName(fld_ID)->AsInteger();
    // The dialog calls again on a match it has shown: then it replaces.
    const bool shown = before == editor || (shownID != 0 && dialog.State.LastMasterID == shownID) || dialog.ReplaceAll;
    if (match && shown) {
        // Rights and protection are checked again: they may have changed
        // since the dialog enabled its buttons.
        if ((programState().Permissions.Rights() & TQuorPermission::EditTables) == 0
            || form_.IsFieldProtected(Field->FieldName()) || Field->DataSet() != &form_.TabLog
            || form_.TabLog.ReadOnly()) {
            // Fields of the notes table end up here too: they can be found and selected, but only
            // TabLog fields can be replaced.
            ShowMsgBox(QStringLiteral("Cannot Replace"),
                       QStringLiteral("You cannot change the '") + FieldLabel + QStringLiteral("' field."), mtError, 0,
                       mbOK);
            Outcome = 3;
            return;
        }
        // A replacement that leaves the value as it is replaces nothing:
        // no question, no save; the dialog moves on as after a No.
        if (TSearchState::LeavesValue(*Field, ReplaceText)) {
            return;
        }
        if (ConfirmEach) {
            // An empty replacement is spelled out, so the question for record 57 could read:
            // Replace Title 'abc' with BLANK?
            const QString replacement =
                ReplaceText.isEmpty() ? QStringLiteral("BLANK") : QStringLiteral("'") + ReplaceText + QStringLiteral("'");
            // Lowered, not hidden: the dialog stays open for the next match.
            SetTopMost(dialog, false);
            const int answer = ShowConfirmBox(
                QStringLiteral("Confirm Replace"),
                QStringLiteral("Found in record ") + QString::number(shownID) + QStringLiteral(".") +
                    QStringLiteral("\r\r") + QStringLiteral("Replace ") + FieldLabel + QStringLiteral(" '") +
                    Field->Text() + QStringLiteral("' with ") + replacement + QStringLiteral("?"),
                QString(), QString(), QStringLiteral("Confirm Each Replacement"), 0, ConfirmEach, 0);
            // No skips just this match and leaves Outcome alone; an answer other than Yes or No
            // ends the run with 3.
            if (answer == kest::IdNo) {
                return;
            }
            if (answer != kest::IdYes) {
                Outcome = 3;
                return;
            }
        }
        if (!IsEditing(&form_.TabLog)) {
            form_.TabLog.Edit();
        }
        Field->SetText(ReplaceText);
        // Set before the save, so when SaveButtonClick throws, the message is shown and Outcome is
        // still 2.
        Outcome = 2;
        // The window's own save: its checks, stamps, history and notices.
        try {
            form_.SaveButtonClick();
        } catch (const Exception& e) {
            ShowMsgBox(QStringLiteral("Cannot Replace"), e.Message, mtError, 0, mbOK);
        }
        return;
    }
    // First pass: the whole text is selected, not just the part at position, and Outcome 1 lets a
    // later call replace it.
    if (match) {
        if (line != nullptr) {
            line->selectAll();
        } else {
            memo->selectAll();
        }
        Outcome = 1;
        return;
    }
    Outcome = 0;
}
