#pragma once
// Builds the bytes of a message (RFC 5322 with CR LF line ends) with GMime:
// headers encoded per RFC 2047, a text/plain body in UTF-8, every attachment
// byte for byte (base64, or x-uuencode when asked). Bcc is not written.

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

// The message's bytes. Throws EMailError when an attachment cannot be read.
QByteArray BuildMimeMessage(const TMailMessage& Message);

} // namespace kest::mail
