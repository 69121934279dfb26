#pragma once
// The client's program-wide state: what the shell's command line asked for,
// the start-up configuration's folders and database components, the data
// module and the well-known windows. The program has one (clientState()).
//
// Its reset runs within the program state's reset, after the objects that
// read the databases (the lookup cache, the rules) are gone and before the
// data layer's own members go back: the data module first, which still
// writes by the site's names as it closes, then the databases.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class TDatabase;
class TDetailTreeForm;
class TQuorSQLConnect;
class TWorkData;

struct TClientState {
    TClientState();
    ~TClientState();
    TClientState(const TClientState&) = delete;
    TClientState& operator=(const TClientState&) = delete;
    TClientState& operator=(TClientState&&) noexcept;

    // ---- the shell's command line and progress ----------------------------
    // "/Trace" or "/T" was given.
    bool TraceEnabled = false;
    // The number after "/Halt" (0 when absent or not a number): start-up stops
    // at stage 3 or 4 inside the main window's creation, at 5 or 6 after it.
    int HaltStage = 0;
    // "/Sql" was given.
    bool ForceSQL = false;
    // "/P" or "/Path" gave a non-empty server path.
    bool ServerPathGiven = false;
    // The folder of the running program.
    QString ProgramDir;
    // The running program's file (its name is checked, its version shown and
    // compared with the server's copy).
    QString ProgramFile;
    // Set by the main window at the end of its creation.
    bool StartupComplete = false;
    // Whether the welcome window opens at start-up ([Settings] ShowIntro of
    // the per-user settings, default true); the main window reads it then.
    bool IntroAtStartup = true;

    // ---- the start-up configuration (StartupConfig.h) ---------------------
    // [Settings] MailEnabled: the mail commands are available.
    bool MailEnabled = true;
    // [Settings] FieldRenames: the site's table and field renames apply.
    bool FieldRenames = false;
    // The server's print templates: ServerDir + "/Template/Print".
    QString PrintTemplateDir;
    // The default tab profile (Default.qkp in the server directory); empty when missing.
    QString DefaultTabFile;
    // The folders of the two old-layout databases (DatabaseLevel <= 0).
    QString LogDir;
    QString LookupsDir;
    // The user's private temporary folder.
    QString TempDir;
    // The folder where the running sessions register (shared-directory mode).
    QString NetControlDir;
    // The database components: the work-request database, and the lookups
    // database of the old layout (none otherwise).
    std::unique_ptr<TDatabase> MainDatabase;
    std::unique_ptr<TDatabase> LookupsDatabase;
    QString LookupsDatabaseName;
    // SQL mode's connection settings, bound to MainDatabase.
    std::unique_ptr<TQuorSQLConnect> SQLConnection;

    // ---- the data module and the windows -----------------------------------
    // The program's data module.
    std::unique_ptr<TWorkData> WorkData;
    // Field name=text of every lookup combo of the window that showed the
    // current record, taken by SnapshotLookupValues (empty texts left out).
    QStringList LookupSnapshot;
    // The main window of tabbed views; none before the log-in and after it closes.
    QPointer<QWidget> PevForm;
    // The detail window; none until a work request is first opened.
    QPointer<QWidget> ProbForm;
    // The program's project-tree window (none until first shown).
    QPointer<TDetailTreeForm> DetailTreeForm;
};

// The client's one state.
TClientState& clientState();

// Puts the client's state back to how a program starts (see above).
void resetClientState();
