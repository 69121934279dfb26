#pragma once
// Mail through SMTP: the "Mail Message" window for a prepared message, a
// direct send without a window (notifications), and the address routines
// that turn user IDs into the people's mail addresses.

#include "platform/mail/MimeBuilder.h"
#include "platform/mail/SmtpClient.h"

#include <QString>
#include <QStringList>

class TTable;

// With ShowDialog the "Mail Message" window opens with the message filled
// in (modal); without, the message goes straight to the SMTP server of the
// mail settings and a failure throws kest::mail::EMailError with the text
// the user should see (the caller reports it; nothing is logged as sent).
void SendMailSMTP(const QString& To, const QString& Subject, const QString& Body, bool ShowDialog,
                  const QStringList* Attachments);

// Builds one message (sender from the logged-in user, recipients split from
// the three texts, subject cut to 255 characters, encoding and server from
// the mail settings) and sends it through SMTP. Attachments, when given,
// replace the single Attachment. Throws EMailError before connecting when
// the message cannot be built (no sender address, unreadable attachment).
kest::mail::SmtpResult SendSMTPMessage(kest::mail::TSmtpClient& SMTP, const QString& To, const QString& CC,
                                       const QStringList* Attachments, const QString& Attachment,
                                       const QString& Body, const QString& Subject, const QString& BCC);

// The text the user sees for a failed send: the server's refusal of a
// recipient with its reply, or what went wrong.
QString SmtpFailureText(const kest::mail::SmtpResult& Result);

// The value of a People field for a user (empty when the table has no such
// field or no such user). Leaves People on the index "_ALL_IDX" without a
// range when it had to search.
void GetPersonField(TTable& People, const QString& UserID, const QString& FieldName, QString& Value);

// Replaces each entry of Text that holds no "@" by that user's mail address
// when the user has one; the entries joined by "; ".
void ResolveAddresses(const QString& Text, QString& Result);

// The addresses of Text (split at ";" and line breaks, as SplitAddresses does).
void SetAddressList(QStringList& AddressList, const QString& Text);
