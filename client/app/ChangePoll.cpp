#include "ChangePoll.h"

void TChangePoll::Start(TFilterTable& LogTable)
{
    mark_ = TChangeMark{};
    LogTable.GetChangedIDs(ChangedRecordIDs, mark_);
    LastChange = mark_.LastChange;
}

bool TChangePoll::Poll(TFilterTable* LogTable, bool Skip, const Listeners& Tell)
{
    return poll(LogTable, Skip, false, Tell);
}

void TChangePoll::OwnChange(TFilterTable* LogTable, bool Skip, bool RelationsChanged, const Listeners& Tell)
{
    if (RelationsChanged && Tell.NotifyEveryView) {
        Tell.NotifyEveryView();
    }
    if (!poll(LogTable, Skip, true, Tell) && Tell.NotifyDetail) {
        // Nothing new for the lists; the window still takes its own change
        // (and any it held back) as seen.
        Tell.NotifyDetail(true);
    }
}

bool TChangePoll::poll(TFilterTable* LogTable, bool Skip, bool OwnSave, const Listeners& Tell)
{
    if (Skip || LogTable == nullptr) {
        return false;
    }
    if (ChangesTakenByViews && ChangesTakenByDetail) {
        ChangedRecordIDs.clear();
    }
    LogTable->GetChangedIDs(ChangedRecordIDs, mark_);
    LastChange = mark_.LastChange;
    if (ChangedRecordIDs.isEmpty()) {
        return false;
    }
    if (Tell.NotifyDetail) {
        // The detail window takes every notice at once: it reads the
        // request, or notes the change to read it when the user is done;
        // taken even when reading it failed.
        struct Taken {
            bool& flag;
            ~Taken() { flag = true; }
        } taken{ChangesTakenByDetail};
        ChangesTakenByDetail = false;
        Tell.NotifyDetail(OwnSave);
    }
    if (Tell.NotifyViews) {
        ChangesTakenByViews = false;
        if (!Tell.NotifyViews()) {
            ChangesTakenByViews = true;
        }
    }
    return true;
}
