#pragma once
// The mutable state of the data layer, program-wide: where the server and
// its database are, the log-in and the settings records, the record sets'
// captions, the permissions and the flags the table routines read. The
// program has exactly one (programState()); the layers above keep their own
// state beside its users (the client's in client/app/ClientState.h, the
// controls' choices in controls/bars/ControlChoices.h, the rules' and the
// notifications' with their types) and register its reset here.
//
// resetProgramState() puts every member back to how a program starts: it
// runs the closers that the upper layers registered (objects of types this
// layer cannot see, such as the field rules and the lookup cache, which
// read the databases), then the upper layers' state resets (the client's,
// which frees the data module and the databases), then assigns a
// default-made state. It is registered with the program's seam resets, so a
// test run resets it before and after each case.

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

class TIniMemo;

struct TProgramState {
    TProgramState();
    ~TProgramState();
    TProgramState(const TProgramState&) = delete;
    TProgramState& operator=(const TProgramState&) = delete;
    TProgramState& operator=(TProgramState&&) noexcept;

    // ---- where the server and its database are ------------------------------
    // The server directory (holds KestSys.ini and the database utility).
    QString ServerDir;
    // The path of the shared settings file.
    QString SettingsFileName;
    // True when the tables live on an SQL server.
    bool SQLMode = false;
    // The directory of the shared-directory database.
    QString DatabaseDir;
    // Column names shown when a view has no column list of its own.
    QStringList DefaultColumnList;
    // The structure level of the database ([Settings] DatabaseLevel of
    // KestSys.ini, 0 when missing); 0 means the structure has not been
    // checked for an upgrade yet.
    int DatabaseLevel = 0;
    // What the installer routine starts when the program must end to be
    // installed or updated: 1 the client updater, 2 setup with "/Auto", 3
    // setup without parameters, 4 the SQL client installer; 0 (nothing
    // decided) counts as 3. Set by the start-up decisions and the
    // installation dialogs just before they run the installer.
    quint8 InstallMode = 0;
    // True when the settings say the data has been loaded into the SQL
    // database ("SQLLoaded" of "Settings"); set by TQuorSQLConnect::LoadSettings.
    bool SQLDataLoaded = false;
    // Whether the program is ending (kest::isTerminating()).
    bool Terminating = false;

    // ---- the program-wide records and lists --------------------------------
    // The log-in session, the application's identity, the mail and template settings.
    loginInformation LoginInfo;
    appInformation AppInfo;
    MailInfoType MailInfo;
    TemplateInfoType TemplateInfo;
    // The shared settings document (KestSys.ini), made by the start-up configuration.
    std::unique_ptr<TIniMemo> SystemSettings;
    // Captions and descriptions of the built-in record sets, filled by the shell.
    std::unique_ptr<QStringList> RecordSetCaptions;
    std::unique_ptr<QStringList> RecordSetHints;
    kest::ApplicationHints appHints;
    // The application's main form (the shell window) as a plain object, for
    // the routines here that route by window; set by the shell. Windows reach
    // the shell itself through its typed interface, never through this pointer.
    QPointer<const QObject> mainForm;

    // ---- what the table routines share -------------------------------------
    // The client's one permission object.
    TQuorPermission Permissions;
    // The work-request fields whose values are user IDs (filled by the shell).
    QStringList PersonFields;
    // Set once the stale-lock clean-up was tried (or an index repair was
    // offered); lock errors are not cleaned up again in this run.
    bool LockRetryDone = false;
};

// The program's one state.
TProgramState& programState();

// Puts the program state back to how a program starts (see above).
void resetProgramState();

// Adds a routine that frees an object of the state that this layer cannot
// free itself (once per routine); resetProgramState runs them first.
void addProgramStateCloser(void (*close)());
// Adds the reset of an upper layer's own state (once per routine);
// resetProgramState runs them after the closers, before its own members.
void addProgramStateReset(void (*reset)());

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
