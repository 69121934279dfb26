#pragma once
// One message as the program hands it to a transport: who sends it, the
// three recipient lists, subject, text and the files to attach.

#include <QString>
#include <QStringList>

namespace kest::mail {

// How attachments are encoded: MIME (base64 parts) or UU-encoding.
enum class Encoding { Mime = 0, UU = 1 };

struct TMailMessage {
    QString SenderName;
    QString SenderAddress;
    QStringList To;
    QStringList CC;
    QStringList BCC;   // delivered, never written into the message's headers
    QString Subject;
    QString Body;
    QStringList Attachments;   // full paths
    Encoding AttachEncoding = Encoding::Mime;

    // Every address the message is delivered to: To, CC, then BCC.
    QStringList Envelope() const { return To + CC + BCC; }
};

// Header fields are at most this long, counted in characters.
inline constexpr int MaxHeaderLength = 255;

// Text fit for a header field: every run of CR and LF becomes one blank,
// other control characters are dropped, and the text is cut to at most
// MaxLength characters without splitting a surrogate pair.
QString HeaderText(const QString& Text, int MaxLength = MaxHeaderLength);

} // namespace kest::mail
