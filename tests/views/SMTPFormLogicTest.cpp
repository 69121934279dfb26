// The "Mail Message" window's decisions, without widgets.

#include "views/mail/SMTPFormLogic.h"

#include <gtest/gtest.h>

using kest::mail::SmtpResult;
using Logic = TSMTPFormLogic;

// Drives a TSMTPFormLogic by hand and checks what it answers in each state of a send: which
// commands are enabled, the status line, the error box and whether the window may close.
// EnableControls(false) marks the start of a send and EnableControls(true) its end, with Finish
// taking the result in between. The attachment list lives in the same object, so it is checked
// both across a finished send and while one is running.
TEST(SMTPFormLogic, CommandsWhileIdleAndSending)
{
    Logic logic;
    Logic::Enabling idle = logic.Commands();
    EXPECT_TRUE(idle.Send && idle.Attach && idle.Close && idle.EditMenu && idle.ViewMenu && idle.Body
                && idle.AttachList && idle.ClipboardButtons);
    EXPECT_FALSE(idle.Cancel);

    logic.EnableControls(false);
    logic.SetProgress(40);
    const Logic::Enabling busy = logic.Commands();
    EXPECT_FALSE(busy.Send || busy.Attach || busy.Close || busy.EditMenu || busy.ViewMenu || busy.Body
                 || busy.AttachList || busy.ClipboardButtons);
    EXPECT_TRUE(busy.Cancel);
    EXPECT_EQ(logic.Status(), "Sending message...");
    EXPECT_TRUE(logic.ProgressVisible());

    logic.EnableControls(true);
    EXPECT_FALSE(logic.ProgressVisible());
    EXPECT_TRUE(logic.Commands().Send);
}

TEST(SMTPFormLogic, FinishedSends)
{
    SmtpResult rejected;
    rejected.Status = SmtpResult::Rejected;
    rejected.RejectedAddress = QStringLiteral("zed@example.org");
    rejected.ServerReply = QStringLiteral("550 5.1.1 Mailbox unknown");
    SmtpResult failed;
    // Status is left at its default, which Finish has to treat as a failure whose box shows
    // Message unchanged.
    failed.Message = QStringLiteral("Couldn't connect to server");
    SmtpResult cancelled;
    cancelled.Status = SmtpResult::Cancelled;
    SmtpResult sent;
    sent.Status = SmtpResult::Sent;
    struct Case {
        const char* name;
        SmtpResult result;
        QString status;
        QString boxText;   // empty: no box
        bool sent;
        Logic::CloseAnswer close;
    };
    const Case cases[] = {
        {"sent", sent, "Message sent", "", true, Logic::CloseAnswer::Close},
        {"rejected", rejected, "", "Cannot send mail to: zed@example.org\r550 5.1.1 Mailbox unknown\r\r", false,
         Logic::CloseAnswer::AskDiscard},
        {"failed", failed, "", "Couldn't connect to server", false, Logic::CloseAnswer::AskDiscard},
        {"cancelled", cancelled, "Operation has been canceled", "", false, Logic::CloseAnswer::AskDiscard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Logic logic;
        logic.AddAttachment(QStringLiteral("/tmp/report.htm"));
        logic.EnableControls(false);
        // Opening comes in the middle of a running send and must not end it: CloseQuery still
        // refuses.
        logic.Opening();
        EXPECT_EQ(logic.CloseQuery(), Logic::CloseAnswer::Refuse);
        const auto box = logic.Finish(c.result);
        logic.EnableControls(true);
        EXPECT_EQ(logic.Status(), c.status);
        EXPECT_EQ(box.has_value(), !c.boxText.isEmpty());
        if (box) {
            EXPECT_EQ(box->Caption, "Mail Error");
            EXPECT_EQ(box->Text, c.boxText);
        }
        EXPECT_EQ(logic.Sent(), c.sent);
        EXPECT_EQ(logic.CloseQuery(), c.close);
        // A failed send keeps what was attached for another try.
        EXPECT_EQ(logic.AttachmentFiles(), QStringList{"/tmp/report.htm"});
    }
}

TEST(SMTPFormLogic, AttachmentsAndDroppedFiles)
{
    Logic logic;
    const QString longName = QStringLiteral("/tmp/") + QString(300, u'a') + QStringLiteral(".txt");
    EXPECT_EQ(logic.AddAttachment(QStringLiteral("/data/one.bin")), "one.bin");
    // Three files are dropped, but the list below gains only the first of them. Its name is 309
    // characters long (5 + 300 + 4) and has to come back whole.
    EXPECT_EQ(logic.DropFiles({longName, QStringLiteral("/tmp/b"), QStringLiteral("/tmp/c")}),
              Logic::DropOutcome::Added);
    EXPECT_EQ(logic.DropFiles({}), Logic::DropOutcome::Ignored);
    EXPECT_EQ(logic.AttachmentFiles(), (QStringList{"/data/one.bin", longName}));

    logic.EnableControls(false);
    // A drop during a send is turned away with a beep, and /tmp/d is missing from the list checked
    // last.
    EXPECT_EQ(logic.DropFiles({QStringLiteral("/tmp/d")}), Logic::DropOutcome::Beep);
    logic.EnableControls(true);

    // The list holds two entries here, so index 5 is out of range and must remove nothing; index 0
    // then removes one.bin.
    logic.DeleteAttachment(5);
    logic.DeleteAttachment(0);
    EXPECT_EQ(logic.AttachmentFiles(), QStringList{longName});

    EXPECT_EQ(Logic::RowText(false, QStringLiteral("cc@example.org")), "");
    EXPECT_EQ(Logic::RowText(true, QStringLiteral("cc@example.org")), "cc@example.org");
}
