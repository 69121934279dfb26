// Sending through libcurl to the test run's loopback SMTP server, and to
// servers that refuse, stall or reject.

#include "ReceivedMail.h"
#include "platform/mail/MimeBuilder.h"
#include "platform/mail/SmtpClient.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kest::mail;
using kest::test::receivedWith;
using kest::test::smtpServer;

namespace {

QByteArray allBytes()
{
    QByteArray b;
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 256; ++i) {
            b.append(char(i));
        }
    }
    b.append("\r\n.\r\n.line\n\r");   // what an SMTP end of data looks like
    return b;
}

QString writeFile(const kest::test::TempFolder& folder, const QString& name, const QByteArray& data)
{
    QFile f(folder.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return f.fileName();
}

TMailMessage baseMessage(const QString& marker)
{
    TMailMessage m;
    m.SenderName = QStringLiteral("ann");
    m.SenderAddress = QStringLiteral("ann@example.org");
    m.To = {QStringLiteral("bob@example.org")};
    m.Subject = QStringLiteral("Request ") + marker;
    m.Body = QStringLiteral("Marker ") + marker + QStringLiteral("\n");
    return m;
}

// The program's own time-out unless a case is about a shorter one: a live
// server on a loaded machine is never taken for a dead one.
SmtpResult sendTo(const QString& server, const TMailMessage& m, int timeout = 120)
{
    TSmtpClient client;
    client.Server = server;
    client.Timeout = timeout;
    return client.Send(m);
}

} // namespace

class SmtpDelivery : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (smtpServer().isEmpty()) {
            GTEST_SKIP() << "KEST_TEST_SMTP is not set (start scripts/test-servers.sh)";
        }
    }
    const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

// Bcc goes to the envelope only; CC both; a CR LF in the subject or the
// sender's name adds no header; the body's leading "." and non-ASCII text
// arrive unchanged.
TEST_F(SmtpDelivery, EnvelopeHeadersSubjectAndBody)
{
    TMailMessage m = baseMessage(marker);
    m.SenderName = QStringLiteral("ann\r\nX-Sender-Injected: 1");
    m.CC = {QStringLiteral("cc@example.org")};
    m.BCC = {QStringLiteral("hidden@example.org")};
    m.Subject = QStringLiteral("Größe ") + marker + QStringLiteral("\r\nX-Injected: yes\r\n\r\nbody?");
    m.Body = QStringLiteral(".leading dot\n..two dots\n.\nMarker ") + marker + QStringLiteral("\nÄnderung\n");
    const SmtpResult r = sendTo(smtpServer(), m);
    ASSERT_TRUE(r.ok()) << r.Message.toStdString();

    const auto got = receivedWith(marker.toLatin1());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->envelopeFrom, "ann@example.org");
    EXPECT_EQ(got->envelopeTo,
              (QStringList{"bob@example.org", "cc@example.org", "hidden@example.org"}));
    EXPECT_FALSE(got->raw.contains("hidden@example.org"));
    EXPECT_FALSE(got->headerNames().contains("Bcc", Qt::CaseInsensitive));
    EXPECT_FALSE(got->headerNames().contains("X-Injected", Qt::CaseInsensitive));
    EXPECT_FALSE(got->headerNames().contains("X-Sender-Injected", Qt::CaseInsensitive));
    EXPECT_EQ(got->header("Subject"), QStringLiteral("Größe ") + marker + QStringLiteral(" X-Injected: yes body?"));
    EXPECT_EQ(got->header("Cc"), "cc@example.org");
    EXPECT_EQ(got->body, QStringLiteral(".leading dot\n..two dots\n.\nMarker ") + marker + QStringLiteral("\nÄnderung\n"));
}

// A subject that looks like an encoded word, or holds one among other
// text, reaches the reader as the user typed it, not decoded.
TEST_F(SmtpDelivery, SubjectsThatLookEncodedArriveAsTyped)
{
    const QStringList subjects{QStringLiteral("=?utf-8?q?Hello_World?="),
                               QStringLiteral("Price =?iso-8859-1?b?SGk=?= now, Größe"),
                               QStringLiteral("a=?b and ?= c"),
                               QStringLiteral("=?utf-8?q?") + QString(60, QChar(0x00e9)) + QStringLiteral("?=")};
    for (int i = 0; i < subjects.size(); ++i) {
        const QString tag = marker + QString::number(i);
        TMailMessage m = baseMessage(tag);
        m.Subject = subjects[i] + QLatin1Char(' ') + tag;
        const SmtpResult r = sendTo(smtpServer(), m);
        ASSERT_TRUE(r.ok()) << r.Message.toStdString();
        const auto got = receivedWith(tag.toLatin1());
        ASSERT_TRUE(got) << i;
        EXPECT_EQ(got->header("Subject"), m.Subject) << got->raw.left(800).toStdString();
        // Each line of the subject within the 78 characters mail allows.
        const QByteArray head = got->raw.left(got->raw.indexOf("\r\n\r\n"));
        const qsizetype at = head.indexOf("\nSubject:");
        ASSERT_GE(at, 0);
        for (const QByteArray& line : head.mid(at + 1).split('\n')) {
            if (line.startsWith("Subject:") || line.startsWith(' ')) {
                EXPECT_LE(line.trimmed().size(), 78) << line.toStdString();
            } else {
                break;
            }
        }
    }
}

// Attachments arrive byte for byte in either encoding, under their file
// names (a non-ASCII name encoded, a name that looks like an encoded word
// as typed, never a raw line break in a header).
TEST_F(SmtpDelivery, AttachmentsByteExact)
{
    struct Case {
        const char* name;
        Encoding encoding;
    };
    for (const Case& c : {Case{"MIME", Encoding::Mime}, Case{"UU", Encoding::UU}}) {
        SCOPED_TRACE(c.name);
        const QString mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
        kest::test::TempFolder folder;
        const QByteArray binary = allBytes();
        const QByteArray text = "plain text\r\nwith lines\n";
        TMailMessage m = baseMessage(mark);
        m.AttachEncoding = c.encoding;
        m.Attachments = {writeFile(folder, QStringLiteral("data.bin"), binary),
                         writeFile(folder, QStringLiteral("Übersicht line\nbreak.txt"), text),
                         writeFile(folder, QStringLiteral("empty.dat"), QByteArray()),
                         writeFile(folder, QStringLiteral("=?utf-8?q?x?=.txt"), text)};
        const SmtpResult r = sendTo(smtpServer(), m);
        ASSERT_TRUE(r.ok()) << r.Message.toStdString();

        const auto got = receivedWith(mark.toLatin1());
        ASSERT_TRUE(got);
        ASSERT_EQ(got->attachments.size(), 4);
        EXPECT_EQ(got->attachments[0].first, "data.bin");
        EXPECT_EQ(got->attachments[0].second, binary);
        EXPECT_EQ(got->attachments[1].first, QStringLiteral("Übersicht line break.txt"));
        EXPECT_EQ(got->attachments[1].second, text);
        EXPECT_EQ(got->attachments[2].second, QByteArray());
        EXPECT_EQ(got->attachments[3].first, QStringLiteral("=?utf-8?q?x?=.txt"));
        EXPECT_EQ(got->attachments[3].second, text);
        // Every header line of the message itself is a header or a folded continuation.
        QList<QByteArray> head = got->raw.left(got->raw.indexOf("\r\n\r\n") + 2).split('\n');
        head.removeLast();
        for (const QByteArray& line : head) {
            EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
        }
    }
}

// Every file goes under its content type, a text document with its
// character set. A message without text shows its first file, the rendered
// document, as the message: HTML as the HTML body with the pictures its img
// tags name as related parts (the tags pointing at them by content ID), plain
// text as the text, RTF inline; other files stay attachments. A text of one
// blank keeps the document an attachment.
TEST_F(SmtpDelivery, DocumentWithoutTextIsTheMessage)
{
    kest::test::TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("pics")));
    const QByteArray picture("\x89PNG\r\n\x1a\npicture", 16);
    const QString png = writeFile(folder, QStringLiteral("pics/logo.png"), picture);
    const QString html = writeFile(folder, QStringLiteral("Req7.htm"),
                                   "<html><body><p>Gr\xc3\xb6\xc3\x9f" "e</p>\n<img alt=\"x\"\nsrc=\"pics/logo.png\">"
                                   "<img src=\"http://example.org/w.png\"></body></html>\n");
    const QString text = writeFile(folder, QStringLiteral("Req7.txt"), "Request 7\nStatus: Open\n");
    const QString rtf = writeFile(folder, QStringLiteral("Req7.rtf"), "{\\rtf1 Request 7\\par}\n");
    const QString old = writeFile(folder, QStringLiteral("old.txt"), "Ma\xdf\n");
    const QString pdf = writeFile(folder, QStringLiteral("manual.pdf"), "%PDF-1.4\n");
    struct Case {
        const char* name;
        QString body;
        QStringList files;
        const char* structure;
    };
    const Case cases[] = {
        {"HTML with its picture and a further file", QString(), {html, png, pdf},
         "multipart/mixed\n"
         "  multipart/related\n"
         "    text/html charset=utf-8 inline\n"
         "    image/png inline logo.png cid\n"
         "  application/pdf attachment manual.pdf"},
        {"HTML without pictures", QString(), {html},
         "text/html charset=utf-8 inline"},
        {"plain text", QString(), {text},
         "text/plain charset=utf-8 inline"},
        {"RTF", QString(), {rtf},
         "application/rtf charset=utf-8 inline Req7.rtf"},
        {"forced attachment: one blank", QStringLiteral(" "), {html, png, old},
         "multipart/mixed\n"
         "  text/plain charset=us-ascii\n"
         "  text/html charset=utf-8 attachment Req7.htm\n"
         "  image/png attachment logo.png\n"
         "  text/plain charset=windows-1252 attachment old.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
        TMailMessage m = baseMessage(mark);
        m.Body = c.body;
        m.Attachments = c.files;
        const SmtpResult r = sendTo(smtpServer(), m);
        ASSERT_TRUE(r.ok()) << r.Message.toStdString();
        const auto got = receivedWith(mark.toLatin1());
        ASSERT_TRUE(got);
        EXPECT_EQ(got->structure(), QLatin1String(c.structure));
        if (c.body.isEmpty() && c.files.size() > 1) {
            // The picture's tag points at the related part; the web picture stays.
            const auto related = std::find_if(got->parts.begin(), got->parts.end(),
                                              [](const auto& p) { return !p.contentId.isEmpty(); });
            ASSERT_NE(related, got->parts.end());
            EXPECT_TRUE(got->html.contains(QStringLiteral("src=\"cid:") + related->contentId + u'"'))
                << got->html.toStdString();
            EXPECT_TRUE(got->html.contains(QStringLiteral("<p>Größe</p>"))) << got->html.toStdString();
            EXPECT_TRUE(got->html.contains(QStringLiteral("<img src=\"http://example.org/w.png\">")));
            EXPECT_EQ(got->attachments.value(0).second, picture);
        }
    }
}

// An img element's source names its picture however the author wrote it:
// in double, single or no quotes, percent-encoded, with non-ASCII letters,
// with character references, in a document of the Windows character set.
// Only that source changes to the related part's content ID; other
// attributes naming the picture, and other elements, stay as written.
TEST_F(SmtpDelivery, ImgSourcesBecomeRelatedParts)
{
    kest::test::TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("pics")));
    const QByteArray picture("\x89PNG\r\n\x1a\nsource", 14);
    struct Case {
        const char* name;
        QString file;         // the picture, in the folder
        QByteArray html;      // the document's bytes
        QString expected;     // the HTML read back, CID standing for the part's content ID
    };
    const Case cases[] = {
        {"double quotes", QStringLiteral("pics/a.png"), "<p>x</p><img src=\"pics/a.png\">",
         QStringLiteral("<p>x</p><img src=\"cid:CID\">")},
        {"single quotes", QStringLiteral("pics/a.png"), "<img class=x src='pics/a.png' width=3>",
         QStringLiteral("<img class=x src=\"cid:CID\" width=3>")},
        {"no quotes, capitals", QStringLiteral("pics/a.png"), "<IMG SRC=pics/a.png ALT=a>",
         QStringLiteral("<IMG SRC=\"cid:CID\" ALT=a>")},
        {"percent-encoded", QStringLiteral("pics/my picture.png"), "<img src=\"pics/my%20picture.png\">",
         QStringLiteral("<img src=\"cid:CID\">")},
        {"non-ASCII letters", QStringLiteral("pics/Gr\u00f6\u00dfe.png"),
         "<p>Gr\xc3\xb6\xc3\x9f" "e</p><img src=\"pics/Gr\xc3\xb6\xc3\x9f" "e.png\">",
         QStringLiteral("<p>Gr\u00f6\u00dfe</p><img src=\"cid:CID\">")},
        {"non-ASCII letters percent-encoded", QStringLiteral("pics/Gr\u00f6\u00dfe.png"),
         "<img src=\" pics/Gr%C3%B6%C3%9F" "e.png \">", QStringLiteral("<img src=\"cid:CID\">")},
        {"Windows character set", QStringLiteral("pics/Gr\u00f6\u00dfe.png"),
         "<p>\x93Gr\xf6\xdf" "e\x94</p><img src=pics/Gr\xf6\xdf" "e.png>",
         QStringLiteral("<p>\u201cGr\u00f6\u00dfe\u201d</p><img src=\"cid:CID\">")},
        {"character reference", QStringLiteral("pics/a&b.png"), "<img src=\"pics/a&amp;b.png\">",
         QStringLiteral("<img src=\"cid:CID\">")},
        {"alt and a link naming the picture", QStringLiteral("vec.svg"),
         "<a href=\"vec.svg\"><img alt=\"vec.svg\" title='vec.svg' src=\"vec.svg\"></a>"
         "<!-- <img src=\"vec.svg\"> --><p>src=\"vec.svg\"</p>",
         QStringLiteral("<a href=\"vec.svg\"><img alt=\"vec.svg\" title='vec.svg' src=\"cid:CID\"></a>"
                        "<!-- <img src=\"vec.svg\"> --><p>src=\"vec.svg\"</p>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pic = writeFile(folder, c.file, picture);
        const QString html = writeFile(folder, QStringLiteral("Req8.htm"), c.html);
        const QString mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
        TMailMessage m = baseMessage(mark);
        m.Body.clear();
        m.Attachments = {html, pic};
        const SmtpResult r = sendTo(smtpServer(), m);
        ASSERT_TRUE(r.ok()) << r.Message.toStdString();
        const auto got = receivedWith(mark.toLatin1());
        ASSERT_TRUE(got);
        const QString type = c.file.endsWith(QLatin1String(".svg")) ? QStringLiteral("image/svg+xml")
                                                                     : QStringLiteral("image/png");
        const QString charset = c.html.contains('\x94') ? QStringLiteral("windows-1252") : QStringLiteral("utf-8");
        EXPECT_EQ(got->structure(), QStringLiteral("multipart/related\n"
                                                   "  text/html charset=%1 inline\n"
                                                   "  %2 inline %3 cid")
                                        .arg(charset, type, QFileInfo(c.file).fileName()));
        ASSERT_EQ(got->parts.size(), 3);
        const QString id = got->parts[2].contentId;
        EXPECT_FALSE(id.isEmpty());
        EXPECT_EQ(got->html, QString(c.expected).replace(QLatin1String("CID"), id));
        EXPECT_EQ(got->attachments.value(0).second, picture);
    }
}

TEST_F(SmtpDelivery, RejectedRecipientGivesTheServersReply)
{
    TMailMessage m = baseMessage(marker);
    m.To = {QStringLiteral("bob@example.org"), QStringLiteral("rejectme@example.org")};
    const SmtpResult r = sendTo(smtpServer(), m);
    EXPECT_EQ(r.Status, SmtpResult::Rejected);
    EXPECT_EQ(r.RejectedAddress, "rejectme@example.org");
    EXPECT_TRUE(r.ServerReply.contains("Mailbox rejectme@example.org is unknown here")) << r.ServerReply.toStdString();
    EXPECT_FALSE(receivedWith(marker.toLatin1(), 1));
}

TEST_F(SmtpDelivery, UnreadableAttachmentStopsBeforeSending)
{
    TMailMessage m = baseMessage(marker);
    m.Attachments = {QStringLiteral("/nonexistent/file.bin")};
    EXPECT_THROW(sendTo(smtpServer(), m), EMailError);
    EXPECT_FALSE(receivedWith(marker.toLatin1(), 1));
}

// Servers that are not there, or say nothing: the send ends within its
// time-out, and an empty sender is refused before any connection.
TEST(SmtpConnection, RefusedStalledAndNoSender)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refusedServer = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();

    QTcpServer silent;   // accepts connections and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString stalledServer = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());

    TMailMessage m = baseMessage(QStringLiteral("x"));
    QElapsedTimer timer;
    timer.start();
    // A refused connection fails at once, well before its time-out; the
    // stalled dialogue at its time-out, and not much later even on a busy
    // machine.
    SmtpResult r = sendTo(refusedServer, m, 30);
    EXPECT_EQ(r.Status, SmtpResult::Failed);
    EXPECT_FALSE(r.Message.isEmpty());
    EXPECT_LT(timer.elapsed(), 20000);

    timer.restart();
    r = sendTo(stalledServer, m, 2);
    EXPECT_EQ(r.Status, SmtpResult::Failed);
    EXPECT_GE(timer.elapsed(), 1500);
    EXPECT_LT(timer.elapsed(), 20000);

    QTcpServer watcher;
    ASSERT_TRUE(watcher.listen(QHostAddress::LocalHost));
    m.SenderAddress = QStringLiteral(" \r\n");
    r = sendTo(QStringLiteral("127.0.0.1:%1").arg(watcher.serverPort()), m, 2);
    EXPECT_EQ(r.Status, SmtpResult::Failed);
    EXPECT_EQ(r.Message, "The mail has no sender address.");
    EXPECT_FALSE(watcher.waitForNewConnection(200));

    r = sendTo(QStringLiteral("mail.example/evil path"), baseMessage("x"), 2);
    EXPECT_EQ(r.Status, SmtpResult::Failed);
    EXPECT_TRUE(r.Message.contains("not a valid host name"));
}

// Cancel during a stalled dialogue ends the send at once, as cancelled.
TEST(SmtpConnection, CancelStopsTheTransfer)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    TSmtpClient client;
    client.Server = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    client.Timeout = 60;
    QTimer::singleShot(300, [&client] { client.Cancel(); });
    QElapsedTimer timer;
    timer.start();
    const SmtpResult r = client.Send(baseMessage(QStringLiteral("x")));
    EXPECT_EQ(r.Status, SmtpResult::Cancelled);
    EXPECT_EQ(r.Message, "Operation has been canceled");
    // Well before the time-out, which is what would end it otherwise.
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_FALSE(client.Busy());
}
