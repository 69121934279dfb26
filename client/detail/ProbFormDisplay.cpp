// What the detail window shows about its request besides the editors.

#include "ProbForm.h"
#include "ProbNotes.h"
#include "ProbSatellites.h"

#include "client/app/PersonHints.h"
#include "client/app/ClientState.h"
#include "client/lookups/LookupUtil.h"
#include "controls/bars/QuorStatus.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/edits/QuorDBText.h"
#include "controls/tabs/ExtPageControl.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/routines/AppUtils.h"
#include "platform/db/Field.h"

#include <QAction>

using namespace kest::detail;

// Builds the window title text from the table's state, the shown request's ID, any pending
// relation and a title. An ID of 0 means no request and goes in as empty text, not as "0". An
// empty Title is replaced by the pending relation's SourceTitle, but only while that relation is
// set; a Title the caller passes always wins.
QString TProbForm::GetCaptionText(const QString& Title) const
{
    const TPendingRelation& pending = SaveRules ? SaveRules->PendingRelation() : TPendingRelation();
    // From the record, not the ID editor: a refresh made while a move is
    // still being told to the editors would otherwise name the request
    // the window left.
    const int id = ShownRequestID();
    return CaptionText(TabLog.Active(), ProbModeOf(TabLog.State()), id != 0 ? QString::number(id) : QString(), pending,
                       Title.isEmpty() && pending.IsSet() ? pending.SourceTitle : Title);
}

// A closed table, an unknown field and a null value all read as 0, so the marker methods below can
// call this in any table state.
int TProbForm::intField(const QString& Name) const
{
    TField* f = TabLog.Active() ? TabLog.FindField(Name) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

QString TProbForm::fullNameOf(const QString& FieldName) const
{
    TField* f = TabLog.Active() ? TabLog.FindField(FieldName) : nullptr;
    return f ? PersonNameOf(f) : QString();
}

void TProbForm::ShowFlags()
{
    // The status panels are addressed by position: 0 holds the flag, 1 the clock, 2 the discuss
    // marker. Only the hint is set here; RefreshDisplay asks for the repaint.
    const TMarker m = FlagMarker(intField(fld_Flag), fullNameOf(fld_Flagged_By));
    StatusPanel->SetPanelHint(0, m.Hint);
}

void TProbForm::CheckClock()
{
    const TMarker m = ClockMarker(intField(fld_OVERDUE), intField(fld_Days_Overdue));
    StatusPanel->SetPanelHint(1, m.Hint);
}

void TProbForm::ShowDiscuss()
{
    const TMarker m = DiscussMarker(intField(fld_Discuss), fullNameOf(fld_DISCUSS_BY));
    StatusPanel->SetPanelHint(2, m.Hint);
}

void TProbForm::UpdateDaysOpenHint()
{
    QList<QPair<QString, QString>> lines;
    // Null dates are skipped, so a request with open and update dates but no close date gives two
    // lines, in this order.
    for (const QString& name : {fld_OPEN_DATE, fld_CLOSE_DATE, fld_UPDATED}) {
        TField* f = TabLog.Active() ? TabLog.FindField(name) : nullptr;
        if (f && !f->IsNull()) {
            lines.append({f->DisplayLabel(), f->AsString()});
        }
    }
    Log_Days_Open->setToolTip(DaysOpenHint(lines));
}

void TProbForm::RefreshTabCaptions()
{
    // One flag serves all windows of this class. It stops a caption change that leads back here
    // from starting a second pass.
    static bool busy = false;
    if (busy) {
        return;
    }
    busy = true;
    // Clears the flag and repaints the pages on every way out, exceptions included. The struct can
    // name busy only because busy is static; the pages have to be handed in.
    struct Leave {
        TExtPageControl* pages;
        ~Leave()
        {
            busy = false;
            pages->update();
        }
    } leave{Notebook};
    const int resIndex = Notebook->indexOf(ResPage);
    TField* resolution = TabLog.Active() ? TabLog.FindField(fld_Resolution) : nullptr;
    const QString label = resolution ? resolution->DisplayLabel() : QStringLiteral("Resolution");
    Notebook->SetTabCaption(
        resIndex, ResolutionCaption(Notebook->tabText(resIndex), label, !Log_RESOLUTION->toPlainText().isEmpty()));

    // Stored rows alone don't settle the number: a note being inserted, a request in edit and a
    // memo with focus or text are weighed too.
    const int stored = TabComments.Active() ? TabComments.RecordCount() : 0;
    const bool noteInserting = TabComments.State() == dsInsert;
    const bool memoUsed = Com_COMMENT->hasFocus() || !Com_COMMENT->toPlainText().isEmpty();
    const int notes = ShownNoteCount(stored, noteInserting, TabLog.State() == dsEdit, memoUsed);
    Notebook->SetTabCaption(Notebook->indexOf(NotesPage), NotesCaption(notes));
    if (Notes) {
        Notes->RefreshNoteTabs();
    }
    // Both conditions must hold: three notes without the EditRecords bit still leave the button
    // disabled.
    DeleteMemoButton->setEnabled(notes > 0
                                 && (programState().Permissions.Rights() & TQuorPermission::EditRecords) != 0);

    const int attachments = TabAttach.Active() ? TabAttach.RecordCount() : 0;
    Notebook->SetTabCaption(Notebook->indexOf(AttPage), AttachmentsCaption(attachments));
}

void TProbForm::RefreshDisplay()
{
    // Reloading waits until the request is in browse state, and must come before
    // RefreshTabCaptions, which reads the record count.
    if (TabLog.Active() && TabLog.State() == dsBrowse && !TabComments.isSQLBased() && TabComments.Active()) {
        TabComments.Refresh();
        TabComments.ClearCountCache();
    }
    setWindowTitle(GetCaptionText({}));
    RefreshTabCaptions();
    if (Satellites) {
        Satellites->RecordShown();
    }
    ShowFlags();
    // Until this line displayedID_ keeps its earlier value, also while Satellites->RecordShown()
    // is called above.
    displayedID_ = ShownRequestID();
    UpdateFieldHints(*this);
    CheckClock();
    ShowDiscuss();
    UpdateDaysOpenHint();
    // A retired lookup value the shown record already holds may be saved again.
    if (TabLog.State() == dsBrowse) {
        SnapshotLookupValues(*this);
    }
    if (Notes) {
        Notes->UpdateClearMarkButton();
    }
    StatusPanel->update();
}
