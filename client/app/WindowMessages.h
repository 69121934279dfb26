#pragma once
// The codes of the private window message and the routines that route it:
// to the main window and the list windows, to the windows that show a
// table, or to every base window. Every message is sent, not posted: the
// receiver has acted when the routine goes on. The walks go over a snapshot
// of guarded pointers, so a window that a receiver closes (destroys) on the
// way is skipped, never touched.

#include <QtGlobal>

class QWidget;
class TDataSet;

// The message's codes; the long parameter is 0 except for anGotoNote and
// the detail window's anRecordsChanged (anOwnSave).
enum TAppNotifyCode {
    anColumns = 0,             // a view's columns or a report's layout changed
    anSort = 1,                // a view's sort order changed
    anCrosstab = 2,            // a crosstab definition or a view's record set changed
    anFilter = 3,              // a view's filter changed
    anRules = 4,               // field rules, the work-request layout or table properties changed
    anLogin = 5,               // another user logged in in this program
    anRecordsChanged = 6,      // work requests or their related records changed
    anTargets = 7,             // the Target lookup table changed
    anGotoNote = 8,            // show the note whose ID is the long parameter
    anRefreshRecord = 9,       // refresh the shown record when browsing
    anTableChanged = 10,       // the work-request table changed underneath
    anHints = 11,              // the user's hint options changed
    anTableLabel = 12,         // a lookup table's label changed
    anReopenChangeTable = 13,  // the change table must be reopened
};

// anRecordsChanged's parameter to the detail window when the change is its
// own save: the window takes it as seen and does not read the request again.
constexpr qint64 anOwnSave = 1;

// Sends Code to the main window (unless it is Sender), then to every list
// window other than Sender in creation order, and, for anReopenChangeTable,
// to the change-history windows too. Crosstab, chart and report windows and
// the detail window get nothing.
void BroadcastToViews(QWidget* Sender, int Code, qint64 Param = 0);

// Sends Code to the windows that show DataSet's table: for the work-request
// table the detail window first, then the main, report, list and chart
// windows; for any other table the lookup editor and the report windows.
// The window that owns DataSet (a view's owner) is left out.
void NotifyTableWindows(TDataSet* DataSet, int Code);

// Whether DataSet is a table on the work-request table (names compared
// without regard to case); false for none or a data set that is no table.
bool IsLogTable(const TDataSet* DataSet);

// Sends Code to every base window, in creation order.
void NotifyQuorForms(int Code, qint64 Param = 0);
