#pragma once
// The sender's side of the mail notifications: after a save, the rules that
// match the saved record, each rule's recipients, and one send per rule.

#include "data/routines/NotifyState.h"
#include "data/settings/ProgramState.h"
#include "data/routines/QuorNotify.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TFilterTable;

// A matching rule whose mail could not be worked out or sent.
struct TNotifyFailure {
    QString Subject;   // the rule's subject
    QString Message;   // what went wrong
};

class TQuorNotifyList {
public:
    TQuorNotifyList();
    ~TQuorNotifyList();
    TQuorNotifyList(const TQuorNotifyList&) = delete;
    TQuorNotifyList& operator=(const TQuorNotifyList&) = delete;

    TQuorNotifications* CommonNotify = nullptr;  // the rules (not owned)
    // Gets an entry in both parameters and may rewrite them: Name is the
    // user ID his opt-out is kept under, Address is where the mail goes.
    std::function<void(QString& Name, QString& Address)> OnAddAddress;
    // Sends one rule's mail to its Recipients.
    std::function<void(TQuorNotify& Rule)> SendMail;

    TFilterTable* Table = nullptr;  // the work-request table of the saved record (not owned)
    QString UserID;                 // the editing user, who gets no mail
    QList<TQuorNotify*> Matches;    // the rules that matched in the last send
    QStringList Addressed;          // the addresses mailed in the last send
    QList<TNotifyFailure> Failures; // the rules of the last send that failed
    TIniMemo UserSettings;          // memo mode: pointed at a user's settings field to read it

    // Mails the people concerned by the saved record: see the .cpp.
    void SendNotifications();
};
