#pragma once
// The client's seams: the routines its windows call to reach windows that
// live elsewhere (the main window, which the shell does not link; the
// dialogs and administrators' windows above the client's base; the view,
// report, chart, detail-view, mail and options windows of the views
// library above the client). The program installs them once at start
// (kest::program::assembleClient, the main window and the program body);
// each is skipped, or its command stays off, while empty. Tests replace a
// single member after assembly. Every member is emptied with the program's
// seams (kest::resetSeams), so nothing one test case installs reaches the next.

#include "platform/sys/Seams.h"

#include <QString>
#include <QStringList>
#include <functional>

class LoginLogic;
class QUrl;
class QWidget;
class TDataSet;
class TFilterTable;
class TQuorTableCache;
class TSpeedBtn;
class TTable;

namespace kest {

struct ClientSeams {
    // ---- the main window -------------------------------------------------
    // Makes and shows the main window after a successful log-in; its window
    // is the main window of the run. Empty: the program starts without one.
    std::function<QWidget*()> CreateMainWindow;
    // Whether the main window has finished its first screen (the shell hides
    // itself then).
    std::function<bool(QWidget* MainWindow)> MainWindowFirstScreenDone;
    // The main window reads the logged-in user's tab settings again (after
    // the lookup editor saved that user's options). Empty: the tabs stay.
    std::function<void(QWidget* MainWindow)> ReloadMainWindowTabs;

    // ---- the dialogs and administrators' windows of the base -------------
    // The log-in dialog on Logic, proposing ProposedUserID; true when it
    // refused the user (too many failed attempts). Empty: no dialog can be
    // shown, and a log-in that needs one ends as cancelled.
    std::function<bool(LoginLogic& Logic, const QString& ProposedUserID)> ShowLoginDialog;
    // The structure check of the work-request database when People is
    // opened (a kest::DatabaseUpgradeAnswer). Empty: nothing is checked.
    std::function<int(TTable* Log, TTable* LogAtt, TTable& People)> CheckDatabaseUpgrade;
    // Starts the updater (or set-up) when the server holds a newer client.
    // Empty: the client runs on without updating.
    std::function<StartResult()> RunInstaller;
    // The Help menu's welcome window (over Owner), read-me, System
    // Information and About box, and the Admin menu's Backup Reminder.
    // Empty: the item does nothing.
    std::function<void(QWidget* Owner)> ShowWelcome;
    std::function<void()> ShowReadme;
    std::function<void()> ShowSystemInformation;
    std::function<void()> ShowAbout;
    std::function<void()> ShowBackupReminder;

    // ---- the windows a view is handed to ---------------------------------
    // A list window on View under Title; Button is held down meanwhile.
    std::function<QWidget*(TFilterTable& View, const QString& Title, TSpeedBtn* Button)> OpenList;
    // A crosstab window summarising View.
    std::function<QWidget*(TFilterTable& View, TSpeedBtn* Button)> OpenCrosstab;
    // Asks for a view file and opens it; Kind 0 list, 1 crosstab.
    std::function<QWidget*(TSpeedBtn* Button, TFilterTable* View, int Kind)> OpenViewFile;
    // The Find dialog; the result window or null.
    std::function<QWidget*()> QuickFind;
    // Save As: asks for a file and writes View as a list file, CSV, text,
    // RTF or HTML; true when a file was written.
    std::function<bool(TFilterTable& View, TSpeedBtn* Button)> SaveViewAs;
    // A report window on View under Title (Design), or the default report
    // printed at once; Portrait is the page orientation it starts with.
    std::function<QWidget*(TFilterTable& View, const QString& Title, TSpeedBtn* Button, bool Portrait, bool Design)>
        OpenReport;
    // A chart window summarising View.
    std::function<QWidget*(TFilterTable& View, TSpeedBtn* Button)> OpenChart;
    // The Data Properties dialog for Owner, under Title, on View at Page (0
    // sorts, 1 filters, 2 columns, 3 records, -1 reload keeping the page).
    std::function<void(QWidget* Owner, const QString& Title, TFilterTable& View, int Page)> ShowDataProperties;
    // Disables (or enables again) the Data Properties dialog while it is
    // shown for Owner, which is reading its rows meanwhile.
    std::function<void(QWidget* Owner, bool Enabled)> EnableDataProperties;
    // Closes the Data Properties dialog when it is shown, whoever it is
    // shown for (its field names may be stale after a rules change).
    std::function<void()> CloseDataProperties;
    // The condition dialog for a quick filter on FieldName of View: true
    // when a condition was added.
    std::function<bool(TFilterTable& View, const QString& FieldName)> AddQuickFilter;

    // ---- the detail view and saved requests ------------------------------
    // Renders DataSet (RecordKey's record) through the detail view and acts
    // on it; the parameters are those of ShowDetailView. Empty: the detail
    // view's commands stay off.
    std::function<void(TDataSet& DataSet, const QString& RecordKey, const QString& FileName, int Action, int Layout,
                       std::function<void(TDataSet&, TQuorTableCache*)> EditCallback, const QString& Caption)>
        OpenDetailView;
    // After a work request is saved, the notification rules mail the people
    // the save concerns. TabLog stands on the saved request; Caption is the
    // detail window's caption. Empty: nobody is mailed.
    std::function<void(TFilterTable& TabLog, const QString& Caption)> CheckNotifications;
    // Sends the detail view's mail through SMTP: with ShowDialog the mail
    // window opens filled in; without, the message goes straight out and a
    // failure throws with the text the user should see. Empty: the detail
    // view's SMTP mail fails as not available.
    std::function<void(const QString& To, const QString& Subject, const QString& Body, bool ShowDialog,
                       const QStringList* Attachments)>
        SendSmtpMail;
    // Tells the main window and the list windows that records changed
    // (window code 6, anRecordsChanged, sent to the views). The program body
    // sets it to its broadcast routine; while it is empty nobody is told.
    std::function<void()> BroadcastRecordsChanged;

    // ---- lookups and options ---------------------------------------------
    // Opens the lookup-table editor on TableName positioned on Value (empty:
    // the first row). Empty: the user is told the editor is not available,
    // and the About box hides its People button.
    std::function<void(const QString& TableName, const QString& Value)> OpenLookupEditor;
    // Shows the options of UserID on People (positioned on that row and left
    // in edit mode for the caller to post). True when the dialog was
    // confirmed; TabProfileChanged tells that the logged-in user's tab
    // profile changed.
    std::function<bool(TDataSet& People, const QString& UserID, bool& TabProfileChanged)> ShowPersonOptions;
    // The user options dialog. Empty: the user is told it is not available.
    std::function<void()> ShowUserOptions;
    // Opens a web address; true when it was opened. Empty: the desktop's browser.
    std::function<bool(const QUrl& Address)> OpenWebAddress;
};

// The seams in force.
const ClientSeams& clientSeams();
// The seams, to install or replace one.
ClientSeams& changeClientSeams();
// Empties every seam of the client.
void resetClientSeams();

} // namespace kest
