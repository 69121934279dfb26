#pragma once
// Notification on save: after the detail window has saved a work request,
// the notification rules that match it mail the people they name. A rule's
// recipient entries are mail addresses, user IDs or "[field]" references to
// the saved request; each matching rule's mail is rendered through the
// notification template and sent without a window. A rule that fails does
// not stop the others, and the user is told which ones failed; the request
// stays saved whatever happens here.

#include <QString>

class TDataSet;
class TFilterTable;
class TQuorNotify;

// Runs the rules for TabLog's current (just saved) request: reloads them
// when they changed, stops when notification mail is switched off, sends
// every matching rule's mail and reports the failed rules in one box.
void CheckNotifications(TFilterTable& TabLog, const QString& Caption);

// Rewrites one recipient entry: Result := Address; an Address without "@"
// of the form "[field]" becomes that field's value in TabLog's record (the
// field name converted to the database's naming; an unknown field raises the
// data set's error); a Result still without "@" is a user ID and becomes that
// person's mail address (blank when there is none). A field value or stored
// address that holds more than one address (a line break, "," or ";") is
// refused with an Exception.
void ResolveRecipient(TDataSet& TabLog, QString& Address, QString& Result);

// Sends Rule's mail for TabLog's current request: CurrentNotify is the rule
// while it is sent. Throws what the send throws.
void SendNotification(TFilterTable& TabLog, TQuorNotify& Rule);

// Renders TabLog's current request through the notification template and
// mails it to CurrentNotify's recipients by the notification transport of
// the mail settings (SMTP or the desktop mail program), without a window.
// The rendered file is deleted after a successful send and kept after a failure.
void MailNotification(TFilterTable& TabLog, const QString& Caption);

// Makes the detail window's saves run CheckNotifications.
void InstallSaveNotifier();
