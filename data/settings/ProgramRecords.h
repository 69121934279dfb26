#pragma once
// The records that the program state holds: the log-in, the application's
// identity, the mail and template settings and the application's hint
// timing. Plain values; the one program state (ProgramState.h) owns them.

#include <QObject>
#include <QPointer>
#include <QString>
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
    // The application's title: the main window's caption and the caption
    // of the boxes that report a fault of the program.
    QString Title;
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

} // namespace kest
