#pragma once
// The main window's state flags and the decisions made on them: whether a
// tab click may switch tabs, whether a change poll may run now, whether the
// current view must re-read its rows after a poll, the window caption for a
// tab, and which refresh a window message asks for. Plain, so it is tested
// without the window.

#include <QDateTime>
#include <QString>

class TPevState {
public:
    bool FirstScreenDone = false;   // the first screen is up
    bool Closing = false;           // the window agreed to close
    bool InTabChange = false;       // a tab switch or a window message is being handled
    bool TabsLocked = false;        // tab clicks are refused
    bool TabEditing = false;        // a tab is being added or changed
    bool Refreshing = false;        // a refresh is running
    bool Polling = false;           // a change poll is running
    bool ReopenChangeTable = false; // the change table is closed before the next poll

    // Whether a click on another tab may switch: always while a tab is
    // edited, else only in an enabled window whose tabs are not locked.
    bool CanChangeTab(bool WindowEnabled) const;

    // Why a poll does not run.
    enum class PollBlock {
        None,    // it runs
        Modal,   // the window is disabled or a modal dialog is up: the IDs wait
        Nested,  // a poll is already running: this call changes nothing
    };
    // Whether a poll may run; the modal check comes first, so a poll under
    // a dialog never marks the IDs taken.
    PollBlock PollBlocked(bool WindowEnabled, bool ModalOpen) const;

    // Whether the current view re-reads its rows after a poll: a view the
    // poll changed, or a plain view whose table changed after the grid
    // last read it.
    static bool RereadAfterPoll(bool ViewsChanged, bool SortOrFilter, const QDateTime& ChangeStamp,
                                const QDateTime& GridReadTime);

    // The window caption for a tab label: the label up to its first " - "
    // without one leading and one trailing blank, then " - " and Product.
    static QString WindowCaption(const QString& TabLabel, const QString& Product);

    // The refresh a window message asks for (1 refresh, 2 reload, 3
    // redisplay), 0 when the code asks for none of them.
    // UsesDueDate: the current view sorts or filters on a due-date field.
    static int RefreshModeFor(int Code, bool UsesDueDate);
};
