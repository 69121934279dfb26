// Sending as the logged-in user through the loopback SMTP server: the
// sender, user IDs resolved to addresses, the subject's limit, failures
// reported and never traced as sent, and the "Mail Message" window.

#include "client/app/Login.h"
#include "client/app/WorkData.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/combos/QuorAddrBox.h"
#include "controls/edits/QuorEdit.h"
#include "controls/edits/QuorListView.h"
#include "controls/edits/QuorMemo.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "tests/platform_mail/ReceivedMail.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/TestSeams.h"
#include "views/mail/MailUtil.h"
#include "views/mail/SMTPForm.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QTcpServer>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

using kest::mail::EMailError;
using kest::mail::SmtpResult;
using kest::mail::TSmtpClient;
using kest::test::ClientFixture;
using kest::test::receivedWith;
using kest::test::ScriptedBoxes;
using kest::test::smtpServer;

namespace {

// Logged in as ANNE (anne@example.org); BERT has no mail address.
class MailClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (smtpServer().isEmpty()) {
            GTEST_SKIP() << "KEST_TEST_SMTP is not set (start scripts/test-servers.sh)";
        }
        client_.addPeople({{QStringLiteral("ANNE"), QStringLiteral("System")},
                           {QStringLiteral("BERT"), QStringLiteral("User")}},
                          QStringLiteral("ANNE"));
        kest::restoreDeclaredNames();
        client_.start();
        programState().AppInfo.Registry->WriteString(QStringLiteral("Login"), QStringLiteral("LoginID"),
                                                     QStringLiteral("ANNE"));
        programState().AppInfo.Registry->WriteBool(QStringLiteral("Login"), QStringLiteral("AutomaticLogin"), true);
        clientState().WorkData = std::make_unique<TWorkData>();
        ASSERT_TRUE(RunLogin(false));
        TFilterTable& people = *programState().LoginInfo.PeopleTable;
        for (people.First(); !people.Eof(); people.Next()) {
            const QString id = people.Fields(0)->AsString();
            people.Edit();
            people.FieldByName(fld_Email)->SetAsString(id == QStringLiteral("ANNE") ? QStringLiteral("anne@example.org")
                                                                                    : QString());
            people.Post();
        }
        programState().MailInfo.MailType = 2;
        programState().MailInfo.SMTPServer = smtpServer();
        programState().MailInfo.SMTPTimout = 10;
        kest::setTraceSink([this](const QString& line) { trace_ << line.section(u'\t', 2); });
    }
    void TearDown() override
    {
        kest::setTraceSink({});
        programState().MailInfo = MailInfoType();
        clientState().WorkData.reset();
    }
    QString attachment(const QByteArray& data)
    {
        QFile f(client_.folder() + QStringLiteral("/Req12345.htm"));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return f.fileName();
    }

    ClientFixture client_;
    QStringList trace_;
    const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

} // namespace

TEST_F(MailClient, AddressesAndPersonFields)
{
    QString result;
    ResolveAddresses(QStringLiteral("anne; bob@example.org;nobody\r\nBERT"), result);
    EXPECT_EQ(result, "anne@example.org; bob@example.org; nobody; BERT");

    QString value = QStringLiteral("stale");
    GetPersonField(*programState().LoginInfo.PeopleTable, QStringLiteral("Anne"), fld_Email, value);
    EXPECT_EQ(value, "anne@example.org");
    GetPersonField(*programState().LoginInfo.PeopleTable, QStringLiteral("ZED"), fld_Email, value);
    EXPECT_EQ(value, "");
    GetPersonField(*programState().LoginInfo.PeopleTable, QStringLiteral("ANNE"), QStringLiteral("_NO_SUCH_FIELD"),
                   value);
    EXPECT_EQ(value, "");

    QStringList list;
    SetAddressList(list, QStringLiteral(" a@b.c;; d@e.f\n"));
    EXPECT_EQ(list, (QStringList{"a@b.c", "d@e.f"}));
}

// A direct send: the user's address as sender (the full name without one),
// the subject cut to 255 characters, Bcc only in the envelope.
TEST_F(MailClient, DirectSendAsTheUser)
{
    const QString longSubject = marker + QString(300, u'é');
    TSmtpClient smtp;
    SmtpResult r = SendSMTPMessage(smtp, QStringLiteral("bob@example.org"), QStringLiteral("carl@example.org"), nullptr,
                                   QString(), QStringLiteral("Text ") + marker, longSubject,
                                   QStringLiteral("hidden@example.org"));
    ASSERT_TRUE(r.ok()) << r.Message.toStdString();
    auto got = receivedWith(marker.toLatin1());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->envelopeFrom, "anne@example.org");
    EXPECT_EQ(got->header("From"), "ANNE <anne@example.org>");
    EXPECT_EQ(got->header("Subject"), longSubject.left(255));
    EXPECT_EQ(got->envelopeTo, (QStringList{"bob@example.org", "carl@example.org", "hidden@example.org"}));
    EXPECT_TRUE(trace_.contains("Mail Sent"));

    const QString second = QUuid::createUuid().toString(QUuid::WithoutBraces);
    programState().LoginInfo.UserID = QStringLiteral("BERT");
    programState().LoginInfo.FullName = QStringLiteral("Bert.Tester");
    r = SendSMTPMessage(smtp, QStringLiteral("bob@example.org"), QString(), nullptr, QString(), second, second, QString());
    ASSERT_TRUE(r.ok()) << r.Message.toStdString();
    got = receivedWith(second.toLatin1());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->envelopeFrom, "Bert.Tester");

    // Neither an address nor a name: said before any connection.
    programState().LoginInfo.FullName.clear();
    QTcpServer watcher;
    ASSERT_TRUE(watcher.listen(QHostAddress::LocalHost));
    programState().MailInfo.SMTPServer = QStringLiteral("127.0.0.1:%1").arg(watcher.serverPort());
    EXPECT_THROW(SendSMTPMessage(smtp, QStringLiteral("bob@example.org"), QString(), nullptr, QString(), second, second,
                                 QString()),
                 EMailError);
    EXPECT_FALSE(watcher.waitForNewConnection(200));
}

// A refused recipient: the caller gets the server's reply, the file stays,
// and nothing is traced as sent.
TEST_F(MailClient, FailedDirectSendIsReported)
{
    const QString file = attachment("<html>report</html>");
    const QStringList files{file};
    try {
        SendMailSMTP(QStringLiteral("rejectme@example.org"), marker, marker, false, &files);
        ADD_FAILURE() << "no exception";
    } catch (const EMailError& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot send mail to: rejectme@example.org\r550"))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("is unknown here"));
    }
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(trace_.contains("Mail Sent"));
    EXPECT_TRUE(trace_.contains("Attachment 0: " + file));
}

// The window: the hidden CC row's text is not sent, user IDs become
// addresses, the window closes once the mail went out.
TEST_F(MailClient, WindowSendsAndCloses)
{
    auto* form = new TSMTPForm;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    std::unique_ptr<TSMTPForm> owner(form);
    form->show();
    EXPECT_FALSE(form->CancelButton->isEnabled());
    EXPECT_FALSE(form->Cancel1->isEnabled());
    form->ToEdit->SetAddressText(QStringLiteral("ANNE; bob@example.org"));
    form->CCEdit->SetAddressText(QStringLiteral("carl@example.org"));
    ASSERT_FALSE(form->CC1->isChecked());
    form->SubjectEdit->setText(marker);
    form->BodyMemo->setPlainText(QStringLiteral(".dot first\n") + marker);
    form->AddAttachment(attachment("<html>x</html>"));
    EXPECT_EQ(form->ListView1->topLevelItem(0)->text(0), "Req12345.htm");

    bool cancelEnabledDuringSend = false;
    form->SmtpClient().OnProgress = [&](int) { cancelEnabledDuringSend = form->CancelButton->isEnabled(); };
    form->SendButtonClick();
    EXPECT_EQ(form->ModalResult(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    const auto got = receivedWith(marker.toLatin1());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->envelopeTo, (QStringList{"anne@example.org", "bob@example.org"}));
    EXPECT_EQ(got->body, QStringLiteral(".dot first\n") + marker);
    ASSERT_EQ(got->attachments.size(), 1);
    EXPECT_EQ(got->attachments[0].first, "Req12345.htm");
    EXPECT_TRUE(cancelEnabledDuringSend);
}

// A refused recipient: "Mail Error" with the server's reply, the window and
// its attachment stay; closing the unsent mail asks first.
TEST_F(MailClient, WindowReportsRejectionAndAsksBeforeDiscarding)
{
    TSMTPForm form;
    form.show();
    form.ToEdit->SetAddressText(QStringLiteral("rejectme@example.org"));
    form.SubjectEdit->setText(marker);
    form.AddAttachment(attachment("x"));
    ScriptedBoxes boxes;
    boxes.answer(kest::IdOk).answer(kest::IdNo).answer(kest::IdYes);
    form.SendButtonClick();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Mail Error");
    EXPECT_TRUE(boxes.shown()[0].text.contains("Cannot send mail to: rejectme@example.org\r550"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Logic().AttachmentFiles().size(), 1);
    EXPECT_TRUE(form.SendButton->isEnabled());

    EXPECT_FALSE(form.close());   // No: the mail stays
    EXPECT_EQ(boxes.shown()[1].caption, "Discard Mail");
    EXPECT_EQ(boxes.shown()[1].text, "Do you want to discard this mail?\r\r");
    EXPECT_TRUE(form.close());    // Yes
    EXPECT_EQ(form.ModalResult(), QDialog::Rejected);
}

// Cancel while the server says nothing ends the send; closing during a
// send is refused.
TEST_F(MailClient, WindowCancelAndCloseDuringSend)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    programState().MailInfo.SMTPServer = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    programState().MailInfo.SMTPTimout = 60;
    TSMTPForm form;
    form.show();
    form.ToEdit->SetAddressText(QStringLiteral("bob@example.org"));
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(kest::IdOk);
    bool closedWhileSending = true;
    bool cancelEnabled = false;
    QTimer::singleShot(300, &form, [&] {
        cancelEnabled = form.CancelButton->isEnabled() && form.Cancel1->isEnabled() && !form.Send1->isEnabled();
        closedWhileSending = form.close();
        form.Cancel1->trigger();
    });
    form.SendButtonClick();
    EXPECT_TRUE(cancelEnabled);
    EXPECT_FALSE(closedWhileSending);
    ASSERT_GE(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "Transfer in Progress.  Click Cancel button first.");
    EXPECT_EQ(form.Logic().Status(), "Operation has been canceled");
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Send1->isEnabled());
}
