#pragma once
// The shell's change poll: which work requests other users changed since
// the last poll, kept in ChangedRecordIDs until both the record lists and
// the detail window have taken them, and who is told. The windows read the
// results through TChangeReader. The notice goes one
// way: a save tells the poll, the poll tells the windows through the
// listeners the shell gives it, and no window calls back into a running poll.

#include "client/app/ChangeReader.h"
#include "data/views/FilterTable.h"

#include <functional>

class TChangePoll final : public TChangeReader {
public:
    // Who is told about changed IDs.
    struct Listeners {
        // The detail window, if any; OwnSave: the change is the window's
        // own save, which it takes as seen without reading the request again.
        std::function<void(bool OwnSave)> NotifyDetail;
        // The main window and the record lists; false when there is no main
        // window (and so nobody was told).
        std::function<bool()> NotifyViews;
        // The main window, if any, and every record list.
        std::function<void()> NotifyEveryView;
    };

    // Marks the change table's present end: later polls report only changes
    // made after this (the work-request table's after-open step).
    void Start(TFilterTable& LogTable);
    // One poll. Nothing when Skip (the program is ending or a shutdown
    // holds) or there is no table. The list is emptied first only when both
    // windows took the earlier IDs; otherwise new IDs join the old ones.
    // True when the list holds IDs after the poll (the listeners were called).
    bool Poll(TFilterTable* LogTable, bool Skip, const Listeners& Tell);
    // The detail window's own save or delete. RelationsChanged: every view
    // is told first, held poll or not. Then a poll as above, in which the
    // detail window is told the change is its own; it is told so also when
    // the poll found nothing or did not run.
    void OwnChange(TFilterTable* LogTable, bool Skip, bool RelationsChanged, const Listeners& Tell);

    const QList<int>& ChangedIDs() const override { return ChangedRecordIDs; }
    qint64 LastChangeID() const override { return LastChange; }
    void ViewsTookChanges() override { ChangesTakenByViews = true; }

    // Work-request IDs changed by other users, gathered by the polls.
    QList<int> ChangedRecordIDs;
    // The poll empties ChangedRecordIDs only when both windows have taken the
    // IDs; it clears the flag of each window it notifies. The detail window
    // takes every notice at once (the poll sets its flag again); the main
    // window sets its own when its poll has read the IDs or when it goes.
    bool ChangesTakenByViews = true;
    bool ChangesTakenByDetail = true;
    // The change-table position reached by the last poll; 0 before the first.
    qint64 LastChange = 0;

private:
    bool poll(TFilterTable* LogTable, bool Skip, bool OwnSave, const Listeners& Tell);

    TChangeMark mark_;
};
