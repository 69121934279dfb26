#pragma once
// Builds the bytes of a message (RFC 5322 with CR LF line ends) with GMime:
// headers encoded per RFC 2047, a text/plain body in UTF-8, every attachment
// byte for byte (base64, or x-uuencode when asked) under its content type and,
// for a text document, its character set. Bcc is not written.
//
// A message without text shows its first attachment, the rendered document,
// as the message itself: an HTML document becomes the HTML body, with the
// local pictures its img elements show (found among the other attachments)
// as related parts, the img sources alone changed to point at them by
// content ID (a document beyond the HTML parser's limits goes as written,
// its pictures as attachments); a plain text becomes the text;
// another document is shown inline under its file name. The remaining
// attachments stay attachments. A text of one blank keeps every file an
// attachment.

#include "MailMessage.h"

#include <QByteArray>
#include <stdexcept>

namespace kest::mail {

// An attachment that cannot be read, or a message that cannot be built.
class EMailError : public std::runtime_error {
public:
    explicit EMailError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// The content type a file is sent as, from its name: the program's
// documents (text/html, text/plain, application/rtf) and pictures by their
// extension, others as the system's MIME database knows them, else
// application/octet-stream.
QString AttachmentContentType(const QString& Path);
// The character set of a text document (text/* and application/rtf):
// "utf-8" when Data is valid UTF-8, else "windows-1252"; empty for other types.
QString AttachmentCharset(const QString& ContentType, const QByteArray& Data);

// The message's bytes. Throws EMailError when an attachment cannot be read.
QByteArray BuildMimeMessage(const TMailMessage& Message);

} // namespace kest::mail
