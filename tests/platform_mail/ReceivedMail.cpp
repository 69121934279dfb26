/*
 * Finds a stored message by a marker in its bytes and turns it into a ReceivedMail for tests to
 * compare. receivedWith polls the folder named by KEST_TEST_SMTP_DIR and hands the first matching
 * .eml to parse. That merges three sources: the raw file, the .json beside it with the envelope,
 * and the JSON a Python script prints about the message. A source that cannot be read leaves its
 * fields empty and raises no error.
 */
#include "ReceivedMail.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

namespace kest::test {

QStringList ReceivedMail::headerNames() const
{
    QStringList names;
    for (const auto& h : headers) {
        names << h.first;
    }
    return names;
}

QString ReceivedMail::header(const QString& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return h.second;
        }
    }
    return {};
}

QString ReceivedMail::structure() const
{
    QStringList lines;
    for (const Part& p : parts) {
        // Two spaces a level: a part at depth 2 starts with four.
        QString line = QString(p.depth * 2, u' ') + p.type;
        if (!p.charset.isEmpty()) {
            line += QStringLiteral(" charset=") + p.charset.toLower();
        }
        for (const QString& extra : {p.disposition, p.filename}) {
            if (!extra.isEmpty()) {
                line += u' ' + extra;
            }
        }
        // The ID's value stays out, so the expected text can be a constant; a test that needs the
        // ID takes it from parts.
        if (!p.contentId.isEmpty()) {
            line += QStringLiteral(" cid");
        }
        lines << line;
    }
    return lines.join(u'\n');
}

QString smtpServer()
{
    return qEnvironmentVariable("KEST_TEST_SMTP");
}

namespace {

ReceivedMail parse(const QString& emlPath)
{
    ReceivedMail mail;
    QFile raw(emlPath);
    if (raw.open(QIODevice::ReadOnly)) {
        mail.raw = raw.readAll();
    }
    // Cuts the four characters of ".eml", so "a.eml" leads to "a.json"; the path must end in a
    // suffix of that length.
    QFile envelope(emlPath.left(emlPath.size() - 4) + QStringLiteral(".json"));
    if (envelope.open(QIODevice::ReadOnly)) {
        const QJsonObject e = QJsonDocument::fromJson(envelope.readAll()).object();
        mail.envelopeFrom = e.value(QStringLiteral("from")).toString();
        for (const auto& v : e.value(QStringLiteral("to")).toArray()) {
            mail.envelopeTo << v.toString();
        }
    }
    QProcess reader;
    reader.start(QStringLiteral("python3"), {QStringLiteral(KEST_READ_MESSAGE), emlPath});
    // The output is complete only once the script has ended. Without valid JSON the object is
    // empty and the loops below add nothing.
    reader.waitForFinished(kest::test::kPatientMs);
    const QJsonObject m = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    for (const auto& h : m.value(QStringLiteral("headers")).toArray()) {
        const QJsonArray pair = h.toArray();
        mail.headers.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    // The wire's CR LF line ends, read back as the program's "\n".
    mail.body = m.value(QStringLiteral("body")).toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    mail.html = m.value(QStringLiteral("html")).toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const auto& p : m.value(QStringLiteral("parts")).toArray()) {
        const QJsonObject o = p.toObject();
        // Filled by position, so the order must match the fields of Part: swapped strings would
        // still compile.
        mail.parts.append({o.value(QStringLiteral("depth")).toInt(), o.value(QStringLiteral("type")).toString(),
                           o.value(QStringLiteral("charset")).toString(),
                           o.value(QStringLiteral("disposition")).toString(),
                           o.value(QStringLiteral("filename")).toString(), o.value(QStringLiteral("cid")).toString()});
    }
    for (const auto& a : m.value(QStringLiteral("attachments")).toArray()) {
        const QJsonObject o = a.toObject();
        // Base64 carries arbitrary bytes through JSON; unlike the texts above, line ends stay
        // untouched.
        mail.attachments.append({o.value(QStringLiteral("name")).toString(),
                                 QByteArray::fromBase64(o.value(QStringLiteral("data")).toString().toLatin1())});
    }
    return mail;
}

} // namespace

// Looks at least once, even with 0 seconds.
std::optional<ReceivedMail> receivedWith(const QByteArray& marker, int seconds)
{
    const QDir dir(qEnvironmentVariable("KEST_TEST_SMTP_DIR"));
    QElapsedTimer timer;
    timer.start();
    do {
        for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files)) {
            QFile f(dir.filePath(name));
            // The search runs on the undecoded message, so the marker must be text that no
            // transfer encoding changes, and unique to one message.
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(marker)) {
                return parse(dir.filePath(name));
            }
        }
        QThread::msleep(50);
    } while (timer.elapsed() < seconds * 1000);
    return std::nullopt;
}

} // namespace kest::test
