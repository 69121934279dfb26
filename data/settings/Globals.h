#pragma once
// The program-wide records of the client: the log-in session, the
// application's identity, the mail and template settings, and the global
// lists and flags that the change poll and the record lists share.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class TFilterTable;
class TIniMemo;

// The log-in session, filled by the log-in.
struct loginInformation {
    QString UserID;           // the first field of the user's People record
    QString FullName;         // first and last name joined by a blank
    QString DefaultProject;
    QString NetUserName;      // the login name of the process
    bool LoginDone = false;   // the log-in dialog has finished
    bool LoggedIn = false;
    TFilterTable* PeopleTable = nullptr;   // opened once per run by the data module, which owns it
    QPointer<QObject> StatusControl;       // shows which table is being opened; may be none
    QString ProfileFile;      // the user's tab profile file
    int ProfileType = 1;      // 1 default profile, 2 private (People record), 3 profile file
    bool TabsChanged = false;
    bool PrivateTemplates = false;   // the user's own "Templates" settings replace the shared ones
    bool PrivateMail = false;        // the user's own "Mail" settings replace the shared ones
};

// The application's identity.
struct appInformation {
    QString CompanyName;
    QString ProductName;   // with its edition
    QString VersionText;
    // The per-user key Quorvin/Kest (placements, per-machine options): the
    // user's Kest.ini in the configuration folder, written through the INI layer.
    std::unique_ptr<TIniMemo> Registry;
};

// Section "Mail" of the settings.
struct MailInfoType {
    int MailType = 1;       // 0 off, 1 desktop mail program, 2 SMTP
    int NotifyType = 1;     // transport of notification mail: 1 desktop mail program, 2 SMTP
    QString SMTPServer;
    int SMTPEncoding = 0;   // 0 MIME, 1 UU-encoding
    int SMTPTimout = 120;   // seconds
};

// Section "Templates" of the settings.
struct TemplateInfoType {
    QString PrintTemplate = QStringLiteral("Default.htm");
    QString MailTemplate = QStringLiteral("Default.htm");
    bool MailImages = true;
    bool MailAttach = false;
    QString NotifyTemplate = QStringLiteral("Default.htm");
    bool NotifyImages = true;
    bool NotifyAttach = false;
    QString TextTemplate = QStringLiteral("Default.txt");
    QString RTFTemplate = QStringLiteral("Default.rtf");
    QString HTMLTemplate = QStringLiteral("Default.htm");
};

extern loginInformation LoginInfo;
extern appInformation AppInfo;
extern MailInfoType MailInfo;
extern TemplateInfoType TemplateInfo;

// The shared settings document (KestSys.ini), made by the start-up configuration.
extern std::unique_ptr<TIniMemo> SystemSettings;

// Work-request IDs changed by other users, filled by the change poll.
extern std::unique_ptr<QList<int>> ChangedRecordIDs;
// Captions and descriptions of the built-in record sets, filled by the shell.
extern std::unique_ptr<QStringList> RecordSetCaptions;
extern std::unique_ptr<QStringList> RecordSetHints;
// The poll empties ChangedRecordIDs only when both windows have taken the
// IDs; it clears the flag of each window it notifies. The detail window
// takes every notice at once (the poll sets its flag again); the main
// window sets its own when its poll has read the IDs or when it goes.
extern bool ChangesTakenByViews;
extern bool ChangesTakenByDetail;

// Hints of the record-list status panels (short text + "|").
extern const QString SortedHint, NotSortedHint, FilteredHint, NotFilteredHint, RecordCountHint,
    FilteredRecordCountHint;

// Start-up set-up of the globals, from the shell window's creation; true.
// Makes the per-user settings file (empty) when there is none; EFOpenError
// when it cannot be made.
bool InitGlobals();
// Frees the registry object, the settings document and the global lists,
// only when Form is the application's main form (the shell).
void FreeGlobals(const QObject* Form);
// Frees a list and leaves the variable empty.
template <class List>
void FreeAndNilList(std::unique_ptr<List>& list)
{
    list.reset();
}
// Ends the program at once (exit code 1) unless it is already terminating;
// used after fatal start-up and table-opening errors.
void HaltUnlessTerminated();

namespace kest {

// What the shell applies to the application object: title, the tool-bar
// size hint and the hint timing (milliseconds). Filled by InitGlobals.
struct ApplicationHints {
    QString Title;
    QString ToolbarSizeHint;
    int HintPause = 400;
    int HintShortPause = 0;
    int HintHidePause = 10000;
};
extern ApplicationHints appHints;

// The application's main form (the shell window) as a plain object, for the
// routines here that route by window; set by the shell. Windows reach the
// shell itself through its typed interface, never through this pointer.
extern QPointer<const QObject> mainForm;
// Whether the program is ending; set when the event loop is about to quit.
bool isTerminating();
void setTerminating(bool terminating);

// Section "Mail" (or "Templates") of a settings document with the defaults
// of the records; the shared settings or a user's own.
MailInfoType readMailInfo(TIniMemo& settings);
TemplateInfoType readTemplateInfo(TIniMemo& settings);

} // namespace kest
