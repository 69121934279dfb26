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
#include "data/windows/QuorNotify.h"
#include "platform/sys/AtomicFile.h"
#include "tests/platform_mail/ReceivedMail.h"

#include <QDir>
#include <QUuid>

namespace kest::test {
namespace {

TEST(NotificationMailJourney, TheRequestIsTheMessageUnlessForcedToBeAnAttachment)
{
    if (smtpServer().isEmpty()) {
        GTEST_SKIP() << "KEST_TEST_SMTP is not set (start scripts/test-servers.sh)";
    }
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    // Request 2 is open, so any user may edit it.
    client.exec([] { return QStringLiteral("update %1 set %2 = 'New', %3 = null, %4 = null where %5 = 2")
                         .arg(tblLog, fld_STATUS, fld_CLOSE_DATE, fld_CLOSED_BY, fld_ID); });
    client.exec([] { return QStringLiteral("update %1 set %2 = 'tester@example.org' where %3 = 'TESTER'")
                         .arg(tblPeople, fld_Email, fld_Name); });
    const QString templates = QDir(client.fixture().serverDir()).filePath(QStringLiteral("Template/Print"));
    const QByteArray picture("\x89PNG\r\n\x1a\nlogo", 12);
    kest::writeFileAtomically(QDir(templates).filePath(QStringLiteral("logo.png")), picture);
    kest::writeFileAtomically(QDir(templates).filePath(QStringLiteral("Notice.htm")),
                              "<html><body>\n<p>Request [id] <img src=\"logo.png\"></p>\n</body></html>\n"
                              "<!-- a -->\n<!-- b -->\n");

    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    // The user's mail settings, and the administrator's rule: every save
    // notifies the watcher.
    MailInfo.NotifyType = 2;
    MailInfo.SMTPServer = smtpServer();
    MailInfo.SMTPTimout = 10;
    TemplateInfo.NotifyTemplate = QStringLiteral("Notice.htm");
    TemplateInfo.NotifyImages = true;
    Notifications->Clear();
    TQuorNotify* rule = Notifications->Add();
    rule->Subject = QStringLiteral("Kest notice:");
    rule->AddTitle = true;
    rule->SetMailTo(QStringLiteral("watcher@example.org"));
    Notifications->SendEnabled = true;
    Notifications->SaveToIni(*SystemSettings);
    Notifications->BumpUpdated(*SystemSettings);

    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    const int row = int(shownColumn(*main->Grid, fld_ID).indexOf(QStringLiteral("2")));
    ASSERT_GE(row, 0);
    doubleClickRow(*main->Grid, row);
    auto* detail = qobject_cast<TProbForm*>(ProbForm.data());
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
        TemplateInfo.NotifyAttach = c.forceAttachment;
        const QString title = QStringLiteral("Notice ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QTest::mouseClick(detail->EditButton, Qt::LeftButton);
        ASSERT_EQ(detail->Mode(), TProbMode::Edit);
        detail->Log_TITLE->setFocus();
        detail->Log_TITLE->selectAll();
        QTest::keyClicks(detail->Log_TITLE, title);
        QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
        ASSERT_EQ(detail->Mode(), TProbMode::View);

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

} // namespace
} // namespace kest::test
