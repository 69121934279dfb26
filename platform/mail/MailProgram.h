#pragma once
// The hand-off to the desktop's mail program: an interactive send opens a
// new message in the user's mail program through xdg-email; a silent send
// gives the finished message to the sendmail interface. Both get argument
// lists (never a shell line), and no recipient can be read as an option.
// The result codes are those the program has always used for mail.

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace kest::mail {

// Result codes of TEmail.
enum MailResult {
    SUCCESS_SUCCESS = 0,
    MAPI_E_FAILURE = 2,
    MAPI_E_LOGIN_FAILURE = 3,
    MAPI_E_TOO_MANY_FILES = 9,
    MAPI_E_TOO_MANY_RECIPIENTS = 10,
    MAPI_E_ATTACHMENT_NOT_FOUND = 11,
};

// The mail program hand-off cannot be used on this system.
class EMAPIunavailable : public std::runtime_error {
public:
    EMAPIunavailable() : std::runtime_error("MAPI services are not available on this system") {}
};

// The program that opens a new message for the user (empty when none).
QString InteractiveMailProgram();
// The sendmail interface (empty when none): PATH first, then the usual places.
QString SilentMailProgram();
// Whether mail can be handed to the desktop's mail program: the answer
// last found for the current PATH (PATH is searched again when it changes,
// and by every send).
bool MAPIAvailable();

class TEmail {
public:
    QStringList Recipient;
    QStringList CC;
    QStringList Bcc;
    QStringList Attachment;   // full paths
    QString Subject;          // cut to 255 characters
    QString Text;
    bool ShowDialog = false;
    bool Acknowledge = false;
    bool UseDefProfile = false;
    QString Profile;
    QString Password;
    bool DownLoadFirst = false;
    bool UnreadOnly = false;
    // Seconds a silent send may take before it counts as failed.
    int Timeout = 60;
    // Called once for every Send that returned SUCCESS_SUCCESS, when the
    // mail program is done with the message and its files: before Send
    // returns for a silent send, on the event loop once the user's mail
    // program has ended for an interactive one (its files must stay until
    // then). Reason is empty when the program took the message, else why
    // not (its exit status and what it wrote to standard error). Never
    // called when this process ends first.
    std::function<void(const QString& Reason)> OnProgramEnd;

    bool MAPIavail() const { return MAPIAvailable(); }
    // Throws EMAPIunavailable when no mail program can be used.
    void CheckMAPI() const;
    // There are no profiles to log on to: success once the hand-off is there.
    int Logon();
    int Logoff();
    // Hands the message over; a MailResult code. Nothing is handed over when
    // an attachment is missing or a list is too long.
    int Send();
    // Why the last Send failed, for the user; empty after a success.
    QString errorString() const { return error_; }

    // The argument lists the two programs get (for the message as it stands).
    QStringList InteractiveArguments() const;
    QStringList SilentArguments() const;
    // The recipients of one list as handed over: empty lines dropped, a
    // bracketed literal address "[a@b.c]" unwrapped.
    static QStringList Recipients(const QStringList& Lines);

private:
    int sendSilent(const QString& program);
    int sendInteractive(const QString& program);
    int fail(int result, const QString& reason);
    QString error_;
};

} // namespace kest::mail
