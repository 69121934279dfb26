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
    QString body;
    QList<QPair<QString, QByteArray>> attachments;   // file name, bytes
    QByteArray raw;

    QStringList headerNames() const;
    // The value of the first header of that name (case-insensitive), or empty.
    QString header(const QString& name) const;
};

// "host:port" of the loopback SMTP server, empty when the test run has none.
QString smtpServer();
// Waits up to Seconds for a stored message whose raw bytes contain Marker.
std::optional<ReceivedMail> receivedWith(const QByteArray& marker, int seconds = 10);

} // namespace kest::test
