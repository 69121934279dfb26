#pragma once
// The program's mutable state in one object: the databases and their
// components, the folders and file names of the start-up configuration,
// the command line's and the start-up's flags, the shared work data, the
// log-in and the settings records, the change poll's lists, the rule,
// notification and trace objects and the well-known windows.
//
// The program has exactly one (programState()). The headers that always
// declared these names (StartupGlobals.h, Globals.h, StartupConfig.h,
// ShellState.h, ...) keep them as references onto its members, so the code
// reads and writes them as before while the state lives here. The objects
// whose types belong to the layers above this one are held by their own
// owners (programOwned below), freed by the same reset.
//
// resetProgramState() puts every member back to how a program starts: it
// runs the closers that the upper layers registered (objects of types this
// layer cannot see, such as the field rules), frees the owned objects in
// an order that lets each close cleanly (the work data before the tables'
// databases), then assigns a default-made state. It is registered with the
// program's seam resets, so a test run resets it before and after each case.

#include "data/services/QuorPermission.h"
#include "data/settings/ProgramRecords.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <memory>

class QWidget;
class TDatabase;
class TDetailTreeForm;
class TIniMemo;
class TQuorNotifications;
class TQuorNotify;
class TQuorNotifyList;
class TQuorSQLConnect;
class TRuleControl;
class TRules;
class TTraceForm;
class TWorkData;

struct TProgramState {
    TProgramState();
    ~TProgramState();
    TProgramState(const TProgramState&) = delete;
    TProgramState& operator=(const TProgramState&) = delete;
    TProgramState& operator=(TProgramState&&) noexcept;

    // ---- where the server and its database are (StartupGlobals.h) ----------
    QString ServerDir;
    QString SettingsFileName;
    bool SQLMode = false;
    QString DatabaseDir;
    QStringList DefaultColumnList;
    int DatabaseLevel = 0;
    quint8 InstallMode = 0;

    // ---- the client's start-up configuration (StartupConfig.h) -------------
    bool MailEnabled = true;
    bool FieldRenames = false;
    QString PrintTemplateDir;
    QString DefaultTabFile;
    QString LogDir;
    QString LookupsDir;
    QString TempDir;
    QString NetControlDir;
    std::unique_ptr<TDatabase> MainDatabase;
    std::unique_ptr<TDatabase> LookupsDatabase;
    QString LookupsDatabaseName;
    std::unique_ptr<TQuorSQLConnect> SQLConnection;
    bool SQLDataLoaded = false;   // QuorSQLConnect.h

    // ---- the shell's command line and progress (ShellState.h) --------------
    bool TraceEnabled = false;
    int HaltStage = 0;
    bool ForceSQL = false;
    bool ServerPathGiven = false;
    QString ProgramDir;
    QString ProgramFile;
    qint64 LastChangeID = 0;
    bool StartupComplete = false;
    bool Terminating = false;     // kest::isTerminating()
    bool IntroAtStartup = true;   // IntroForm.h

    // ---- the program-wide records and lists (Globals.h) --------------------
    loginInformation LoginInfo;
    appInformation AppInfo;
    MailInfoType MailInfo;
    TemplateInfoType TemplateInfo;
    std::unique_ptr<TIniMemo> SystemSettings;
    std::unique_ptr<QList<int>> ChangedRecordIDs;
    std::unique_ptr<QStringList> RecordSetCaptions;
    std::unique_ptr<QStringList> RecordSetHints;
    bool ChangesTakenByViews = true;
    bool ChangesTakenByDetail = true;
    kest::ApplicationHints appHints;
    QPointer<const QObject> mainForm;

    // ---- shared work data and caches ---------------------------------------
    // The client's data module (WorkData.h); shared ownership only so that
    // this layer can free it without seeing its type.
    std::shared_ptr<TWorkData> WorkData;
    TQuorPermission Permissions;                         // QuorPermission.h
    QStringList PersonFields;                            // AppUtils.h
    QStringList LookupSnapshot;                          // LookupUtil.h
    bool LockRetryDone = false;                          // CheckedOpen.h

    // ---- rules, notifications and the trace (not owned here) ---------------
    // The field rules belong to the application object; their closer (added
    // by the rules) frees them before a reset.
    TRuleControl* RuleControl = nullptr;   // Rules.h
    TRules* LogRules = nullptr;
    TQuorNotifications* Notifications = nullptr;   // QuorNotify.h
    TQuorNotify* CurrentNotify = nullptr;
    TQuorNotifyList* NotifyList = nullptr;         // QuorNotifyList.h
    TTraceForm* TraceForm = nullptr;               // TraceForm.h

    // ---- the user's hint and colour choices (QuorHints.h, ModeColors.h) ----
    bool ToolBarHints = true;
    bool FieldHints = true;
    bool LongHints = true;
    std::array<quint32, 6> ModeColors = {0x00FFFFEE, 0x00FFFFEE, 0x00D5FFFF, 0x00A2FFA2, 0x00A2FFA2, 0x00C6FFFF};
    std::array<quint32, 5> StatusModeColors = {0x00FFFF00, 0x0000FFFF, 0x00008000, 0x0000FFFF, 0x0000FFFF};

    // ---- the well-known windows (ShellWindows.h, DetailTreeForm.h) ---------
    QPointer<QWidget> PevForm;
    QPointer<QWidget> ProbForm;
    QPointer<TDetailTreeForm> DetailTreeForm;
};

// The program's one state.
TProgramState& programState();

// Puts the program state back to how a program starts (see above).
void resetProgramState();

// Adds a routine that frees an object of the state that this layer cannot
// free itself (once per routine); resetProgramState runs them first.
void addProgramStateCloser(void (*close)());

// The client's one permission object.
inline TQuorPermission& Permissions = programState().Permissions;

// The program's one object of type T, for the objects of the state whose
// types belong to the layers above this one (the lookup cache, the revision
// stamps, the name mapper): their owner is made on first use and emptied by
// resetProgramState, before the databases are freed.
template <class T>
std::unique_ptr<T>& programOwned()
{
    static std::unique_ptr<T> owned;
    static const bool registered = [] {
        addProgramStateCloser([] { programOwned<T>().reset(); });
        return true;
    }();
    (void)registered;
    return owned;
}
