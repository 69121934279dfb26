// The detail window's deleting, find-and-replace, change-history and
// memo-viewer commands.

#include "ProbForm.h"
#include "ProbSearch.h"
#include "RequestDelete.h"
#include "ChangeInfoForm.h"

#include "client/dialogs/ViewMemoForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/edits/QuorDBText.h"
#include "data/tables/KestDB.h"
#include "platform/ui/Beep.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>

// Search is made first, as every find handler here goes through it. The two QShortcuts copy the
// keys of FindNext1 and FindPrior1 once, so a later change to an item's shortcut would not reach
// them. Were those items visible, the same key would be claimed twice and Qt would treat it as
// ambiguous.
void TProbForm::buildToolCommands()
{
    Search = std::make_unique<TProbSearch>(*this);
    // Hidden items take no shortcuts: the window holds F3 and F4 itself.
    connect(new QShortcut(FindNext1->shortcut(), this), &QShortcut::activated, this, [this] { Search->FindNext1Click(); });
    connect(new QShortcut(FindPrior1->shortcut(), this), &QShortcut::activated, this,
            [this] { Search->FindPrior1Click(); });
    connect(Find1, &QAction::triggered, this, [this] { Search->Find1Click(false); });
    connect(Replace1, &QAction::triggered, this, [this] { Search->Find1Click(true); });
    connect(FindNext1, &QAction::triggered, this, [this] { Search->FindNext1Click(); });
    connect(FindPrior1, &QAction::triggered, this, [this] { Search->FindPrior1Click(); });
    FindButton->OnClick = [this](TWin97Button&) { Search->Find1Click(false); };
    FindNextButton->OnClick = [this](TWin97Button&) { Search->FindNext1Click(); };
    FindPriorButton->OnClick = [this](TWin97Button&) { Search->FindPrior1Click(); };

    connect(Delete1, &QAction::triggered, this, &TProbForm::Delete1Click);
    connect(ChangeHistory1, &QAction::triggered, this, &TProbForm::ChangeHistory1Click);
    ChangeButton->OnClick = [this](TWin97Button&) { ChangeHistory1Click(); };

    // A double click on a memo opens its viewer; the memo's text area gets it.
    for (TKestDBMemo* memo : {Log_DESCRIPT, Com_COMMENT, Log_RESOLUTION}) {
        memo->viewport()->installEventFilter(this);
    }
}

bool TProbForm::toolEventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonDblClick) {
        return false;
    }
    for (TKestDBMemo* memo : {Log_DESCRIPT, Com_COMMENT, Log_RESOLUTION}) {
        if (memo != nullptr && watched == memo->viewport()) {
            viewMemoShow(memo);
            // Returning true ends the event here, so the memo does not also handle the double
            // click, for instance by selecting a word.
            return true;
        }
    }
    return false;
}

void TProbForm::Delete1Click()
{
    TRequestDelete deletion(TabLog);
    // Every outcome but a declined deletion redisplays the request.
    if (deletion.Run() != TDeleteOutcome::Declined) {
        RefreshDisplay();
    }
}

void TProbForm::ChangeHistory1Click()
{
    // A request being entered has no history yet.
    if (Mode() == TProbMode::New) {
        return;
    }
    ShowChangeHistoryWindow(log_ID->text(), true);
}

void TProbForm::viewMemoShow(TKestDBMemo* Memo)
{
    // As with the change history, a request still being entered has no notes to show, but here the
    // user hears a beep.
    if (Memo == Com_COMMENT && Mode() == TProbMode::New) {
        kest::beep();
        return;
    }
    // Each memo has its own slot in MemoViewers: 0 for the description, 1 for the notes, 2 for the
    // resolution. Any other memo would land in slot 2.
    const int index = Memo == Log_DESCRIPT ? 0 : Memo == Com_COMMENT ? 1 : 2;
    ShowMemoWindow(MemoViewers[index], Memo, TabLog.FieldByName(fld_ID));
}

void TProbForm::FreeMemoViewers()
{
    for (QPointer<TViewMemoForm>& viewer : MemoViewers) {
        // A viewer that is already gone reads as null, and a hidden one is left alone. Deleting
        // clears the QPointer, so calling this again does no harm.
        if (viewer && viewer->isVisible()) {
            delete viewer.data();
        }
    }
}
