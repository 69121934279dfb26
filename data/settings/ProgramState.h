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

    // ---- where the server and its database are (StartupGlobals.h) ----------
    QString ServerDir;
    QString SettingsFileName;
    bool SQLMode = false;
    QString DatabaseDir;
    QStringList DefaultColumnList;
    int DatabaseLevel = 0;
    quint8 InstallMode = 0;
    bool SQLDataLoaded = false;   // QuorSQLConnect.h
    bool Terminating = false;     // kest::isTerminating()

    // ---- the program-wide records and lists (Globals.h) --------------------
    loginInformation LoginInfo;
    appInformation AppInfo;
    MailInfoType MailInfo;
    TemplateInfoType TemplateInfo;
    std::unique_ptr<TIniMemo> SystemSettings;
    std::unique_ptr<QStringList> RecordSetCaptions;
    std::unique_ptr<QStringList> RecordSetHints;
    kest::ApplicationHints appHints;
    QPointer<const QObject> mainForm;

    // ---- what the table routines share -------------------------------------
    TQuorPermission Permissions;                         // QuorPermission.h
    QStringList PersonFields;                            // AppUtils.h
    bool LockRetryDone = false;                          // CheckedOpen.h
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
