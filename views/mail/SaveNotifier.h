#pragma once
// Notification on save: after the detail window has saved a work request,
// the notification rules that match it mail the people they name. A rule's
// recipient entries are mail addresses, user IDs or "[field]" references to
// the saved request; each matching rule's mail goes through the detail view
// as its notification mail. A rule that fails does not stop the others, and
// the user is told which ones failed; the request stays saved whatever
// happens here.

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

// Sends Rule's mail for TabLog's current request through the detail view
// (notification mail, rendered with the notification template, sent without
// a window); CurrentNotify is the rule while it is sent. Throws what the
// send throws, after the view has shown "Mail Not Sent".
void SendNotification(TFilterTable& TabLog, TQuorNotify& Rule);

// Makes the detail window's saves run CheckNotifications.
void InstallSaveNotifier();
