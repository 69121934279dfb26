#pragma once
// The shell's change poll: which work requests other users changed since
// the last poll, kept in ChangedRecordIDs until both the record lists and
// the detail window have taken them. Plain bookkeeping; the shell tells the
// windows.

#include "data/views/FilterTable.h"

class TChangePoll {
public:
    // Who is told about changed IDs. Each returns whether its window exists
    // (and so was told); that window's taken flag is then cleared.
    struct Listeners {
        std::function<bool()> NotifyDetail;
        std::function<bool()> NotifyViews;
    };

    // Marks the change table's present end: later polls report only changes
    // made after this (the work-request table's after-open step).
    void Start(TFilterTable& LogTable);
    // One poll. Nothing when Skip (the program is ending or a shutdown
    // holds) or there is no table. The list is emptied first only when both
    // windows took the earlier IDs; otherwise new IDs join the old ones.
    // True when the list holds IDs after the poll (the listeners were called).
    bool Poll(TFilterTable* LogTable, bool Skip, const Listeners& Tell);

private:
    TChangeMark mark_;
};
