// Notification mail as its reader gets it: a request retitled and saved in
// the detail window mails the watcher, through the loopback SMTP server,
// the rendered request as the message itself (HTML body, its picture a
// related part), or with Force Attachment as a file beside a one-blank
// text; the subject is the rule's subject, one blank, the ID and the title.

#include "JourneyClient.h"

#include "client/app/StartupConfig.h"
#include "client/detail/ProbForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/tabs/QuorTabControl.h"
#include "data/settings/Globals.h"
#include "data/routines/QuorNotify.h"
#include "platform/sys/AtomicFile.h"
#include "tests/platform_mail/ReceivedMail.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUuid>

namespace kest::test {
namespace {

// Every save of request 2 notifies watcher@example.org through the loopback
// SMTP server, the request rendered by the template Notice.htm in Html; each
// of Pictures is written beside it (name, bytes). Returns request 2's detail
// window, or null.
TProbForm* openNoticeOnSave(JourneyClient& client, const QByteArray& html,
                            const QList<QPair<QString, QByteArray>>& pictures)
{
    // Request 2 is open, so any user may edit it.
    client.exec([] { return QStringLiteral("update %1 set %2 = 'New', %3 = null, %4 = null where %5 = 2")
                         .arg(tblLog, fld_STATUS, fld_CLOSE_DATE, fld_CLOSED_BY, fld_ID); });
    client.exec([] { return QStringLiteral("update %1 set %2 = 'tester@example.org' where %3 = 'TESTER'")
                         .arg(tblPeople, fld_Email, fld_Name); });
    const QString templates = QDir(client.fixture().serverDir()).filePath(QStringLiteral("Template/Print"));
    for (const auto& [name, bytes] : pictures) {
        QDir(templates).mkpath(QFileInfo(name).path());
        kest::writeFileAtomically(QDir(templates).filePath(name), bytes);
    }
    kest::writeFileAtomically(QDir(templates).filePath(QStringLiteral("Notice.htm")), html);

    TPevForm* main = client.start();
    if (!main) {
        return nullptr;
    }
    // The user's mail settings, and the administrator's rule: every save
    // notifies the watcher.
    programState().MailInfo.NotifyType = 2;
    programState().MailInfo.SMTPServer = smtpServer();
    programState().MailInfo.SMTPTimout = 10;
    programState().TemplateInfo.NotifyTemplate = QStringLiteral("Notice.htm");
    programState().TemplateInfo.NotifyImages = true;
    notifyState().Notifications->Clear();
    TQuorNotify* rule = notifyState().Notifications->Add();
    rule->Subject = QStringLiteral("Kest notice:");
    rule->AddTitle = true;
    rule->SetMailTo(QStringLiteral("watcher@example.org"));
    notifyState().Notifications->SendEnabled = true;
    notifyState().Notifications->SaveToIni(*programState().SystemSettings);
    notifyState().Notifications->BumpUpdated(*programState().SystemSettings);

    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    const int row = int(shownColumn(*main->Grid, fld_ID).indexOf(QStringLiteral("2")));
    if (row < 0) {
        return nullptr;
    }
    doubleClickRow(*main->Grid, row);
    return qobject_cast<TProbForm*>(clientState().ProbForm.data());
}

// Retitles the request in its detail window and saves it.
void retitle(TProbForm& detail, const QString& title)
{
    QTest::mouseClick(detail.EditButton, Qt::LeftButton);
    ASSERT_EQ(detail.Mode(), TProbMode::Edit);
    detail.Log_TITLE->setFocus();
    detail.Log_TITLE->selectAll();
    QTest::keyClicks(detail.Log_TITLE, title);
    QTest::mouseClick(detail.SaveButton, Qt::LeftButton);
    ASSERT_EQ(detail.Mode(), TProbMode::View);
}

TEST(NotificationMailJourney, TheRequestIsTheMessageUnlessForcedToBeAnAttachment)
{
    if (smtpServer().isEmpty()) {
        GTEST_SKIP() << "KEST_TEST_SMTP is not set (start scripts/test-servers.sh)";
    }
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    const QByteArray picture("\x89PNG\r\n\x1a\nlogo", 12);
    auto* detail = openNoticeOnSave(client,
                                    "<html><body>\n<p>Request [id] <img src=\"logo.png\"></p>\n</body></html>\n"
                                    "<!-- a -->\n<!-- b -->\n",
                                    {{QStringLiteral("logo.png"), picture}});
    ASSERT_NE(detail, nullptr);

    struct Case {
        const char* name;
        bool forceAttachment;
        const char* structure;
        const char* text;
    };
    const Case cases[] = {
        {"the request is the message", false,
         "multipart/related\n  text/html charset=utf-8 inline\n  image/png inline logo.png cid", ""},
        {"Force Attachment", true,
         "multipart/mixed\n  text/plain charset=us-ascii\n  text/html charset=utf-8 attachment Req2.htm\n"
         "  image/png attachment logo.png",
         " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programState().TemplateInfo.NotifyAttach = c.forceAttachment;
        const QString title = QStringLiteral("Notice ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        retitle(*detail, title);
        if (HasFatalFailure()) {
            return;
        }

        const auto got = receivedWith(title.toUtf8());
        ASSERT_TRUE(got);
        EXPECT_EQ(got->envelopeTo, QStringList{QStringLiteral("watcher@example.org")});
        EXPECT_EQ(got->header(QStringLiteral("Subject")), QStringLiteral("Kest notice: 2 ") + title);
        EXPECT_EQ(got->structure(), QLatin1String(c.structure));
        EXPECT_EQ(got->body, QLatin1String(c.text));
        const QString html = c.forceAttachment ? QString::fromUtf8(got->attachments.value(0).second) : got->html;
        EXPECT_TRUE(html.contains(QStringLiteral("<p>Request 2 "))) << html.toStdString();
        // The picture the reader sees: the related part the body points at.
        if (!c.forceAttachment) {
            const auto part = std::find_if(got->parts.begin(), got->parts.end(),
                                           [](const ReceivedMail::Part& p) { return !p.contentId.isEmpty(); });
            ASSERT_NE(part, got->parts.end());
            EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"cid:") + part->contentId + u'"')) << html.toStdString();
        }
        EXPECT_EQ(got->attachments.value(c.forceAttachment ? 1 : 0).second, picture);
    }
}

// The pictures a template shows go along as related parts however its img
// elements name them: in single or no quotes, percent-encoded, with
// non-ASCII letters. Each source, and nothing else, points at its picture.
TEST(NotificationMailJourney, EveryPictureTheTemplateShowsIsARelatedPart)
{
    if (smtpServer().isEmpty()) {
        GTEST_SKIP() << "KEST_TEST_SMTP is not set (start scripts/test-servers.sh)";
    }
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    const QList<QPair<QString, QByteArray>> pictures{
        {QStringLiteral("Gr\u00f6\u00dfe.png"), QByteArray("\x89PNG\r\n\x1a\nsize", 12)},
        {QStringLiteral("logo.png"), QByteArray("\x89PNG\r\n\x1a\nlogo", 12)},
        {QStringLiteral("my chart.png"), QByteArray("\x89PNG\r\n\x1a\nchart", 13)},
        {QStringLiteral("pics/flag.png"), QByteArray("\x89PNG\r\n\x1a\nflag", 12)},
    };
    // %1 to %4 stand for the sources, as written and as mailed.
    const QString body = QStringLiteral("<p>[id] <img src=%1> <img alt=\"logo.png\" src=%2> <img src=%3> "
                                        "<img src=%4> <a href=\"logo.png\">logo.png</a></p>");
    const QString html = QStringLiteral("<html><body>\n") +
                         body.arg(QStringLiteral("'logo.png'"), QStringLiteral("\"Gr\u00f6\u00dfe.png\""),
                                  QStringLiteral("\"my%20chart.png\""), QStringLiteral("pics/flag.png")) +
                         QStringLiteral("\n</body></html>\n<!-- a -->\n<!-- b -->\n");
    auto* detail = openNoticeOnSave(client, html.toUtf8(), pictures);
    ASSERT_NE(detail, nullptr);

    const QString title = QStringLiteral("Pictures ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    retitle(*detail, title);
    const auto got = receivedWith(title.toUtf8());
    ASSERT_TRUE(got);
    // The template folder's pictures in name order, each once.
    QString structure = QStringLiteral("multipart/related\n  text/html charset=utf-8 inline");
    QHash<QString, QString> ids;
    for (const auto& [name, bytes] : pictures) {
        structure += QStringLiteral("\n  image/png inline %1 cid").arg(QFileInfo(name).fileName());
    }
    EXPECT_EQ(got->structure(), structure);
    for (const ReceivedMail::Part& part : got->parts) {
        ids.insert(part.filename, QStringLiteral("\"cid:") + part.contentId + u'"');
    }
    const QString mailed = body.arg(ids.value(QStringLiteral("logo.png")), ids.value(QStringLiteral("Gr\u00f6\u00dfe.png")),
                                    ids.value(QStringLiteral("my chart.png")), ids.value(QStringLiteral("flag.png")))
                               .replace(QLatin1String("[id]"), QLatin1String("2"));
    EXPECT_TRUE(got->html.contains(mailed)) << got->html.toStdString() << "\n" << mailed.toStdString();
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(got->attachments.value(i).second, pictures[i].second) << pictures[i].first.toStdString();
    }
}

} // namespace
} // namespace kest::test
