// Mailing the detail view: the attachment's name and private folder, the
// notification's recipients and subject, and what a failed or impossible
// send leaves behind. Mail goes to the loopback SMTP server of the test run.

#include "client/app/ClientSeams.h"
#include "client/app/Login.h"
#include "client/app/StartupConfig.h"
#include "client/app/WorkData.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/routines/QuorNotify.h"
#include "platform/db/Field.h"
#include "platform/mail/MimeBuilder.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"
#include "tests/platform_mail/ReceivedMail.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/TestSeams.h"
#include "views/templates/DetailMail.h"
#include "views/templates/PrintViewForm.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

using kest::views::MailFileBase;
using kest::views::MakeMailFile;

// Two flags choose the form of the base name. For the log table it is Req plus the key, or ReqList
// when all requests are meant. For another table it is the key, or the table's name in mixed case,
// so STATUS gives Status.
TEST(DetailMailName, KeyTableAndCut)
{
    struct Case {
        const char* name;
        bool log;
        bool all;
        const char* table;
        const char* key;
        const char* expected;
    };
    // The cut to 8 counts the prefix: Req plus 123456789012 leaves Req12345, so long keys with the
    // same first five digits share one base name. Unsafe characters are replaced one for one, so
    // the two dots, the slash and the blank of "../a b" give "___a_b", still six characters long.
    // An empty key falls back to Detail, which keeps the file from having no name.
    for (const Case& c : {Case{"one request", true, false, "Log", "12345", "Req12345"},
                          Case{"long key cut to 8", true, false, "Log", "123456789012", "Req12345"},
                          Case{"all requests", true, true, "Log", "", "ReqList"},
                          Case{"other table, all", false, true, "STATUS", "", "Status"},
                          Case{"other table, one", false, false, "Priority", "High", "High"},
                          Case{"unsafe key", false, false, "Priority", "../a b", "___a_b"},
                          Case{"empty key", false, false, "Priority", "", "Detail"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MailFileBase(c.log, c.all, QLatin1String(c.table), QLatin1String(c.key)), QLatin1String(c.expected));
    }
}

// The subject and the appended caption are one blank apart, however the
// administrator ended the subject.
TEST(NotifySubjectText, OneBlankBeforeTheTitle)
{
    struct Case {
        const char* subject;
        bool addTitle;
        const char* expected;
    };
    // "Changed: " already ends in a blank and gets no second one, while "Kest notice:" gets one
    // added. An empty subject must not leave a leading blank before the title. With the flag off
    // the subject comes back unchanged.
    for (const Case& c : {Case{"Kest notice:", true, "Kest notice: 6 Title"},
                          Case{"Changed: ", true, "Changed: 6 Title"},
                          Case{"", true, "6 Title"},
                          Case{"Kest notice:", false, "Kest notice:"}}) {
        SCOPED_TRACE(c.subject);
        TQuorNotify rule;
        rule.Subject = QLatin1String(c.subject);
        rule.AddTitle = c.addTitle;
        EXPECT_EQ(kest::views::NotifySubject(rule, QStringLiteral("6 Title")), QLatin1String(c.expected));
    }
}

// Why the chosen transport cannot be used: the options are to blame only
// when mail is off or SMTP has no server; with the desktop's mail program
// chosen and none installed, the box names the program and the way round.
TEST(DetailMailUnusable, NamesTheMissingMailProgramAndTheWayRound)
{
    struct Case {
        const char* name;
        int mailType;
        int notifyType;
        bool notification;
        const char* caption;
        QStringList parts;   // in the text
        QStringList line;    // in the one-line form
    };
    // Both lists are shared by two rows: the wording is the same for either cause of disabled
    // mail, and the missing program is described alike for the view's own mail and for a
    // notification.
    const QStringList disabled{"Mail is disabled.", "You must change your options"};
    const QStringList missing{"no desktop mail program is installed", "xdg-email (package xdg-utils)",
                              "Install xdg-utils", "Tools > Options..., Mail Settings"};
    // Type 0 is off, 1 the desktop's mail program and 2 SMTP. The notification flag decides which
    // of the two types is read: in the last row MailType is 2, yet the box is about the missing
    // program because NotifyType is 1. In the third row it is the other way round. The advice
    // differs too, as it must name the option that the user has to change.
    const Case cases[] = {
        {"mail off", 0, 1, false, "Mail Disabled", disabled, {"Mail is disabled."}},
        {"SMTP without a server", 2, 1, false, "Mail Disabled", disabled, {"Mail is disabled."}},
        {"mail program missing", 1, 2, false, "No Mail Program",
         missing + QStringList{"set Email Type to \"SMTP Mail\" and enter the SMTP Server."},
         {"xdg-email, package xdg-utils", "set Email Type to \"SMTP Mail\""}},
        {"notification's mail program missing", 2, 1, true, "No Mail Program",
         missing + QStringList{"set Notification Type to \"SMTP Mail\""},
         {"xdg-email, package xdg-utils", "set Notification Type to \"SMTP Mail\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server is left at its default, and the second row relies on that being empty: type 2
        // then counts as disabled mail.
        MailInfoType info;
        info.MailType = c.mailType;
        info.NotifyType = c.notifyType;
        const kest::views::MailUnusableBox box = kest::views::MailUnusableMessage(info, c.notification, false);
        EXPECT_EQ(box.Caption, QLatin1String(c.caption));
        // The text is compared by fragments, so the sentences around them can be reworded without
        // touching this test.
        for (const QString& part : c.parts) {
            EXPECT_TRUE(box.Text.contains(part)) << part.toStdString() << " in " << box.Text.toStdString();
        }
        for (const QString& part : c.line) {
            EXPECT_TRUE(box.Line.contains(part)) << part.toStdString() << " in " << box.Line.toStdString();
        }
        // The short form has to stay on one line, so a line break carried over from the full text
        // would be an error.
        EXPECT_FALSE(box.Line.contains(u'\r'));
    }
}

// Two calls with the same arguments must give the same file name, since the recipient sees it, but
// different folders, so that a second mail cannot overwrite the file of the first.
TEST(DetailMailName, EachFileInAFolderOfItsOwn)
{
    // The folder is deleted with its contents when this object goes out of scope, which also
    // clears the files that the test does not remove itself.
    QTemporaryDir root;
    const QString a = MakeMailFile(root.path(), QStringLiteral("Req12345"), QStringLiteral("Log"), QStringLiteral("htm"));
    const QString b = MakeMailFile(root.path(), QStringLiteral("Req12345"), QStringLiteral("Log"), QStringLiteral("htm"));
    EXPECT_EQ(QFileInfo(a).fileName(), "Req12345.htm");
    EXPECT_EQ(QFileInfo(b).fileName(), "Req12345.htm");
    EXPECT_NE(QFileInfo(a).path(), QFileInfo(b).path());
    // The private folder lies directly below the root. Both sides are made canonical because the
    // temporary path may lead through a symbolic link.
    EXPECT_EQ(QFileInfo(QFileInfo(a).path()).canonicalPath(), QFileInfo(root.path()).canonicalFilePath());
    EXPECT_EQ(QFileInfo(a).size(), 0);
    // An extension cannot carry a folder.
    const QString c = MakeMailFile(root.path(), QStringLiteral("Req1"), QStringLiteral("Log"), QStringLiteral("/../x"));
    // The four characters "/../" become four underscores, and the dot before them is the usual
    // separator, so the result stays a plain file name.
    EXPECT_EQ(QFileInfo(c).fileName(), "Req1.____x");
    // Removing the mail file takes its private folder along; otherwise empty folders would pile up
    // in the temporary directory.
    kest::views::RemoveMailFile(a);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(a).path()));
}

// Logged in as ANNE (anne@example.org); request 3 of the demo data is
// renumbered 12345.
class DetailMail : public ::testing::Test {
protected:
    // The order matters: the person and the stored login are in place before RunLogin, and the
    // people table is read through LoginInfo after it. A failed ASSERT or the skip leaves this
    // method early, and the test body is then not run.
    void SetUp() override
    {
        if (smtpServer().isEmpty()) {
            GTEST_SKIP() << "KEST_TEST_SMTP is not set (start scripts/test-servers.sh)";
        }
        client_.addPeople({{QStringLiteral("ANNE"), QStringLiteral("System")}}, QStringLiteral("ANNE"));
        kest::restoreDeclaredNames();
        client_.start();
        // The stored name and the automatic flag let RunLogin log in as ANNE without anyone
        // answering a dialog.
        programState().AppInfo.Registry->WriteString(QStringLiteral("Login"), QStringLiteral("LoginID"),
                                                     QStringLiteral("ANNE"));
        programState().AppInfo.Registry->WriteBool(QStringLiteral("Login"), QStringLiteral("AutomaticLogin"), true);
        clientState().WorkData = std::make_unique<TWorkData>();
        ASSERT_TRUE(RunLogin(false));
        TFilterTable& people = *programState().LoginInfo.PeopleTable;
        // The first field of the people table holds the login name, so its name is asked for here
        // instead of being written out.
        ASSERT_TRUE(people.Locate(people.Fields(0)->FieldName(), QStringLiteral("ANNE"), {}));
        people.Edit();
        people.FieldByName(fld_Email)->SetAsString(QStringLiteral("anne@example.org"));
        people.Post();
        programState().TemplateInfo = TemplateInfoType();
        programState().TemplateInfo.NotifyImages = false;
        // Both types are set to SMTP so that a notification and the mail button use the test
        // server. Single tests then switch off the one they are about.
        programState().MailInfo.MailType = 2;
        programState().MailInfo.NotifyType = 2;
        programState().MailInfo.SMTPServer = smtpServer();
        programState().MailInfo.SMTPTimout = 10;
        view_.SetDatabaseName(LogDatabaseName);
        view_.SetTableName(tblLog);
        view_.SetActive(true);
        // With the number 12345 the attachment's base name is Req12345, which fills the 8
        // characters exactly.
        ASSERT_TRUE(view_.Locate(fld_ID, 3, {}));
        view_.Edit();
        view_.FieldByName(fld_ID)->SetAsInteger(12345);
        view_.Post();
        rule_.Subject = QStringLiteral("Changed: ");
        rule_.AddTitle = true;
        rule_.SetMailTo(QStringLiteral("[Owner]"));
        // The shared state now points at a member of this fixture, so the pointer has to be
        // cleared before the fixture is destroyed.
        notifyState().CurrentNotify = &rule_;
    }
    // GoogleTest calls this even when SetUp skipped or failed, so each step must also work on a
    // fixture that was set up only in part. Mail settings are shared program state and go back to
    // their defaults, or they would carry over into the next test.
    void TearDown() override
    {
        notifyState().CurrentNotify = nullptr;
        view_.Close();
        programState().MailInfo = MailInfoType();
        clientState().WorkData.reset();
    }
    // The mail files left in the private temporary folder.
    QStringList leftFiles() const
    {
        QStringList files;
        // The search goes into subfolders because a mail file lies in a folder of its own. Only
        // the rendered documents match the filter, not the template's pictures.
        QDirIterator it(clientState().TempDir, {QStringLiteral("*.htm")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(it.next());
        }
        return files;
    }
    // Runs the whole path from rendering to sending. The caption goes in as the title, which the
    // rule's AddTitle flag appends to the subject; that is how a test finds its mail again.
    void notify() { ShowDetailView(view_, QStringLiteral("12345"), {}, paNotify, 1, {}, caption_); }

    // Members are destroyed in reverse order, so the client declared first outlives the view that
    // works on its database.
    ClientFixture client_{5};
    TFilterTable view_;
    TQuorNotify rule_;
    ScriptedBoxes boxes_;
    // A new random caption for each test tells its mail apart from whatever else the server has
    // received.
    const QString caption_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

// Covers a successful send from start to end: the right recipient and subject, no message box, and
// no file left in the temporary folder.
TEST_F(DetailMail, NotificationAttachesReqKeyAndRemovesItsFile)
{
    rule_.Recipients = {QStringLiteral("bob@example.org")};
    notify();
    const auto got = receivedWith(caption_.toLatin1());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->envelopeTo, (QStringList{"bob@example.org"}));
    EXPECT_EQ(got->header("Subject"), QStringLiteral("Changed: ") + caption_);
    // Without Force Attachment the rendered document is the message itself.
    EXPECT_EQ(got->structure(), "text/html charset=utf-8 inline");
    EXPECT_TRUE(got->html.contains("<html>"));
    EXPECT_TRUE(boxes_.shown().isEmpty());
    EXPECT_TRUE(leftFiles().isEmpty()) << leftFiles().join(u' ').toStdString();

    // Without the title flag the subject is the rule's alone.
    rule_.AddTitle = false;
    // The longer text is also what the search below uses. The caption alone would match the first
    // mail as well.
    rule_.Subject = caption_ + QStringLiteral(" only");
    notify();
    const auto second = receivedWith((caption_ + QStringLiteral(" only")).toLatin1());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->header("Subject"), caption_ + QStringLiteral(" only"));
}

// Send Images and Force Attachment of the notification settings: with images
// the template's local pictures go along and the document keeps its picture
// tags; without, the local tags are taken out (web ones stay) and only the
// document goes. Force Attachment makes the text one blank and keeps every
// file an attachment; without it the document is the HTML body and its
// pictures are related parts it points at.
TEST_F(DetailMail, PicturesAndTheForcedTextFollowTheSettings)
{
    // The length is given because the data holds a zero byte, at which a plain C string would end.
    // These are 18 bytes, not a real picture; the zero byte, the line ends and the dot at the
    // start of a line would show any change made on the way.
    const QByteArray picture("\x89PNG\r\n\x1a\n\0\r\n.\nbytes", 18);
    kest::writeFileAtomically(QDir(clientState().PrintTemplateDir).filePath(QStringLiteral("pic.png")), picture);
    kest::writeFileAtomically(QDir(clientState().PrintTemplateDir).filePath(QStringLiteral("Pics.htm")),
                              "<html><body>\n<p>[id] <img src=\"pic.png\"> <img src=\"http://example.org/w.png\"></p>\n"
                              "</body></html>\n<!-- a -->\n<!-- b -->\n");
    programState().TemplateInfo.NotifyTemplate = QStringLiteral("Pics.htm");
    rule_.Recipients = {QStringLiteral("bob@example.org")};
    struct Case {
        const char* name;
        bool images;
        bool attach;
        const char* structure;
        const char* body;
        const char* pictureTag;   // how the document names its picture; empty: not at all
    };
    // The forced text decides where things are found: with it the document is attachment 0 and the
    // picture attachment 1, without it the document is the HTML body and the picture moves up to
    // attachment 0.
    const Case cases[] = {
        {"pictures and a forced text", true, true,
         "multipart/mixed\n  text/plain charset=us-ascii\n  text/html charset=utf-8 attachment Req12345.htm\n"
         "  image/png attachment pic.png",
         " ", "<img src=\"pic.png\">"},
        {"pictures, empty text", true, false,
         "multipart/related\n  text/html charset=utf-8 inline\n  image/png inline pic.png cid", "", "<img src=\"cid:"},
        {"document only, empty text", false, false, "text/html charset=utf-8 inline", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programState().TemplateInfo.NotifyImages = c.images;
        programState().TemplateInfo.NotifyAttach = c.attach;
        rule_.AddTitle = false;
        // The title is off, so the subject alone identifies the mail and has to be new for each
        // row.
        rule_.Subject = QUuid::createUuid().toString(QUuid::WithoutBraces);
        notify();
        const auto got = receivedWith(rule_.Subject.toLatin1());
        ASSERT_TRUE(got);
        EXPECT_EQ(got->structure(), QLatin1String(c.structure));
        const QString html = c.attach ? QString::fromUtf8(got->attachments.value(0).second) : got->html;
        // The number in place of [id] proves that the template was filled in and not sent as it
        // stands.
        EXPECT_TRUE(html.contains(QStringLiteral("<p>12345 "))) << html.toStdString();
        // The tag survives unchanged only beside a separate attachment. As a related part it is
        // rewritten to a cid: address, and without images it is removed.
        EXPECT_EQ(html.contains(QStringLiteral("<img src=\"pic.png\">")), c.attach && c.images) << html.toStdString();
        if (*c.pictureTag) {
            EXPECT_TRUE(html.contains(QLatin1String(c.pictureTag))) << html.toStdString();
            EXPECT_EQ(got->attachments.value(c.attach ? 1 : 0).second, picture);
        }
        EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"http://example.org/w.png\">"))) << html.toStdString();
        EXPECT_EQ(got->body, QLatin1String(c.body));
        // The document's file goes; the template's picture stays.
        EXPECT_TRUE(leftFiles().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(QDir(clientState().PrintTemplateDir).filePath(QStringLiteral("pic.png"))));
    }
    EXPECT_TRUE(boxes_.shown().isEmpty());
}

// The user sees a box and the caller still gets the exception. Unlike after a successful send, the
// rendered document stays on disk with its content.
TEST_F(DetailMail, AFailedSendKeepsTheFileAndSaysMailNotSent)
{
    rule_.Recipients = {QStringLiteral("rejectme@example.org")};
    EXPECT_THROW(notify(), kest::mail::EMailError);
    // The count is asserted, not just expected, because the next lines read the first box.
    ASSERT_EQ(boxes_.shown().size(), 1);
    EXPECT_EQ(boxes_.shown()[0].caption, "Mail Not Sent");
    EXPECT_TRUE(boxes_.shown()[0].text.startsWith("Unable to send mail.")) << boxes_.shown()[0].text.toStdString();
    const QStringList left = leftFiles();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(QFileInfo(left[0]).fileName(), "Req12345.htm");
    EXPECT_TRUE(QFileInfo(left[0]).size() > 0);
}

TEST_F(DetailMail, WithoutTheProgramsSmtpSendTheMailIsNotSent)
{
    rule_.Recipients = {QStringLiteral("bob@example.org")};
    // Emptying the seam takes away the program's means of sending by SMTP, although the settings
    // still ask for it.
    changeClientSeams().SendSmtpMail = {};
    EXPECT_THROW(notify(), Exception);
    ASSERT_EQ(boxes_.shown().size(), 1);
    EXPECT_EQ(boxes_.shown()[0].caption, "Mail Not Sent");
    EXPECT_TRUE(boxes_.shown()[0].text.contains("not available")) << boxes_.shown()[0].text.toStdString();
    EXPECT_FALSE(receivedWith(caption_.toLatin1(), 1));
}

// These cases are found out before a send is tried, so notify() returns after its box without
// throwing, and no file is left behind.
TEST_F(DetailMail, NothingIsSentWithoutRecipientsOrWithMailOff)
{
    struct Case {
        const char* name;
        int notifyType;
        const char* caption;
    };
    // Each row has one reason to fail: the first has working mail but no recipient, the second a
    // recipient but mail switched off.
    for (const Case& c : {Case{"no recipients", 2, "Cannot Send Email"}, Case{"mail off", 0, "Mail Disabled"}}) {
        SCOPED_TRACE(c.name);
        // A recorder of its own per row starts from no boxes, so the count of one holds for both
        // rows.
        ScriptedBoxes boxes;
        programState().MailInfo.NotifyType = c.notifyType;
        rule_.Recipients = c.notifyType == 0 ? QStringList{QStringLiteral("bob@example.org")} : QStringList{};
        notify();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, QLatin1String(c.caption));
        EXPECT_TRUE(leftFiles().isEmpty());
    }
    EXPECT_FALSE(receivedWith(caption_.toLatin1(), 1));
}

// The button goes by MailType, whereas notifications go by NotifyType. Mail is switched off only
// after the window is up, so the setting must be read at the click.
TEST_F(DetailMail, MailButtonWithMailOffDeletesItsFile)
{
    TPrintViewForm* form = ShowDetailView(view_, QStringLiteral("12345"), {}, paShow, 1, {}, caption_);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->TimerShowInfo());
    programState().MailInfo.MailType = 0;
    form->MailButtonClick();
    ASSERT_EQ(boxes_.shown().size(), 1);
    EXPECT_EQ(boxes_.shown()[0].caption, "Mail Disabled");
    EXPECT_TRUE(leftFiles().isEmpty());
    // The shown window belongs to the caller here, so the test deletes it after its last check.
    delete form;
}

} // namespace
} // namespace kest::test
