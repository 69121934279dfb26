#include "ChangePoll.h"

#include "ShellState.h"

#include "data/settings/Globals.h"

void TChangePoll::Start(TFilterTable& LogTable)
{
    mark_ = TChangeMark{};
    LogTable.GetChangedIDs(*ChangedRecordIDs, mark_);
    LastChangeID = mark_.LastChange;
}

bool TChangePoll::Poll(TFilterTable* LogTable, bool Skip, const Listeners& Tell)
{
    if (Skip || LogTable == nullptr || !ChangedRecordIDs) {
        return false;
    }
    if (ChangesTakenByViews && ChangesTakenByDetail) {
        ChangedRecordIDs->clear();
    }
    LogTable->GetChangedIDs(*ChangedRecordIDs, mark_);
    LastChangeID = mark_.LastChange;
    if (ChangedRecordIDs->isEmpty()) {
        return false;
    }
    if (Tell.NotifyDetail) {
        ChangesTakenByDetail = false;
        if (!Tell.NotifyDetail()) {
            ChangesTakenByDetail = true;
        }
    }
    if (Tell.NotifyViews) {
        ChangesTakenByViews = false;
        if (!Tell.NotifyViews()) {
            ChangesTakenByViews = true;
        }
    }
    return true;
}
