#pragma once
// Reads what the loopback SMTP server of the test run stored, through
// Python's mail parser: envelope, decoded headers, body and attachments.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace kest::test {

struct ReceivedMail {
    QString envelopeFrom;
    QStringList envelopeTo;
    QList<QPair<QString, QString>> headers;   // name, decoded value, in order
    QString body;   // the text/plain part without a file name
    QString html;   // the text/html part without a file name
    QList<QPair<QString, QByteArray>> attachments;   // each other leaf part: file name, bytes
    struct Part {
        int depth = 0;
        QString type, charset, disposition, filename, contentId;
    };
    QList<Part> parts;   // the part tree in reading order, the message first
    QByteArray raw;

    // The part tree, one line per part: indented by depth, the content type,
    // then "charset=", the disposition, the file name and "cid" (a content
    // ID) when the part has them, e.g. "multipart/mixed\n  text/plain charset=utf-8".
    QString structure() const;

    QStringList headerNames() const;
    // The value of the first header of that name (case-insensitive), or empty.
    QString header(const QString& name) const;
};

// "host:port" of the loopback SMTP server, empty when the test run has none.
QString smtpServer();
// Waits up to Seconds for a stored message whose raw bytes contain Marker.
std::optional<ReceivedMail> receivedWith(const QByteArray& marker, int seconds = 60);

} // namespace kest::test
