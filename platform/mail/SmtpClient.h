#pragma once
// Sends one message to an SMTP server through libcurl. The send is
// synchronous for its caller but runs the dialogue on a worker thread and
// keeps the caller's event loop turning, so a window stays responsive and
// Cancel works. Every send of the program goes through SmtpSend, which
// tests may replace.

#include "MailMessage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

namespace kest::mail {

struct SmtpRequest {
    QString Server;               // "host" or "host:port" (port 25 when none)
    int TimeoutSeconds = 120;     // connecting, and waiting for each reply
    QString From;                 // envelope sender
    QStringList Recipients;       // envelope recipients (Bcc included)
    QByteArray Data;              // the message's bytes, CR LF line ends
    std::shared_ptr<std::atomic_bool> CancelFlag;   // set to stop the transfer; may be none
    std::function<void(int Percent)> OnProgress;    // on the caller's thread
};

struct SmtpResult {
    enum Outcome { Sent, Cancelled, Rejected, Failed };
    Outcome Status = Failed;
    QString Message;           // what went wrong (empty when sent)
    QString RejectedAddress;   // with Rejected: the recipient the server refused
    QString ServerReply;       // the server's last reply text, when it gave one
    bool ok() const { return Status == Sent; }
};

// Sends through the installed sender (libcurl unless replaced).
SmtpResult SmtpSend(const SmtpRequest& Request);
// The libcurl sender itself.
SmtpResult CurlSmtpSend(const SmtpRequest& Request);
using SmtpSender = std::function<SmtpResult(const SmtpRequest&)>;
// Replaces how mail goes out; an empty function restores libcurl. Reset
// with the other seams.
void setSmtpSender(SmtpSender Sender);

// A reusable client with the window's settings and events: server,
// time-out, cancel, and progress.
class TSmtpClient {
public:
    TSmtpClient();
    QString Server;
    int Timeout = 120;   // seconds
    std::function<void(int Percent)> OnProgress;

    // Sends the message (MIME built from Message); true when the server took it.
    // Throws EMailError when the message cannot be built (an unreadable attachment).
    SmtpResult Send(const TMailMessage& Message);
    // Stops the transfer in progress (from an event handler during Send).
    void Cancel();
    bool Busy() const { return busy_; }

private:
    std::shared_ptr<std::atomic_bool> cancel_;
    bool busy_ = false;
};

} // namespace kest::mail
