// Notification mail after a save in the detail window, through the
// loopback SMTP server: how each recipient entry becomes an address, one
// mail per address per save, and a failing rule that fails alone while the
// user is told the request was saved.

#include "data/services/MsgBox.h"
#include "data/routines/QuorNotify.h"
#include "data/routines/QuorNotifyList.h"
#include "tests/client/DetailClient.h"
#include "tests/platform_mail/ReceivedMail.h"
#include "tests/support/TestSeams.h"
#include "views/mail/SaveNotifier.h"

#include <QRegularExpression>
#include <QUuid>

using kest::test::DetailClient;
using kest::test::receivedWith;
using kest::test::ScriptedBoxes;
using kest::test::smtpServer;

namespace {

// Saves a work request in the detail window and checks which notification mails reach the loopback
// server. The fixture logs a client in, gives the people addresses and points the mail settings at
// the server; storeRules puts the rules into the shared settings, and the save that follows
// evaluates them. Results are read from three places: the received mail, the trace lines and the
// message boxes. A random marker in the subjects ties a mail to its round, so a new marker has to
// be set before storeRules is called.
struct RuleDef {
    QString subject;
    QString mailTo;
};

// TESTER (tester@example.org) saves; PEER has peer@example.org.
class SaveNotify : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp before client_ exists. GoogleTest still calls TearDown then, so
        // that has to cope with an empty client_.
        if (smtpServer().isEmpty()) {
            GTEST_SKIP() << "KEST_TEST_SMTP is not set (start scripts/test-servers.sh)";
        }
        client_ = std::make_unique<DetailClient>();
        ASSERT_TRUE(client_->loggedIn());
        TFilterTable& people = *programState().LoginInfo.PeopleTable;
        for (people.First(); !people.Eof(); people.Next()) {
            people.Edit();
            people.FieldByName(fld_Email)->SetAsString(people.Fields(0)->AsString().toLower() +
                                                       QStringLiteral("@example.org"));
            people.Post();
        }
        programState().MailInfo.NotifyType = 2;
        programState().MailInfo.SMTPServer = smtpServer();
        programState().MailInfo.SMTPTimout = 10;
        programState().TemplateInfo.NotifyImages = false;
        // Drops what stands before the first tab and keeps the rest with its own tabs, so the
        // tests can compare whole entries such as Notify, tab, SMTP Mail Sent.
        kest::setTraceSink([this](const QString& line) { trace_ << line.section(u'\t', 1); });
        request_ = kest::test::openRequest();
    }
    void TearDown() override
    {
        // The sink holds this fixture's address and writes to trace_, so it is removed before the
        // fixture goes away.
        kest::setTraceSink({});
        programState().MailInfo = MailInfoType();
        programState().TemplateInfo = TemplateInfoType();
        client_.reset();
    }

    // Stores the rules (no conditions: every save matches) as the options
    // dialog does, so the save reloads them from the shared settings.
    void storeRules(const QList<RuleDef>& rules, bool enabled = true)
    {
        // Each call replaces the rules of the one before, which the tests that store rules in a
        // loop depend on.
        notifyState().Notifications->Clear();
        for (const RuleDef& def : rules) {
            TQuorNotify* rule = notifyState().Notifications->Add();
            rule->Subject = def.subject;
            // Mails are looked up by their subject, so the rule is told to add no title to it.
            rule->AddTitle = false;
            rule->SetMailTo(def.mailTo);
        }
        notifyState().Notifications->SendEnabled = enabled;
        notifyState().Notifications->SaveToIni(*programState().SystemSettings);
        // Comes after SaveToIni, so that whoever reloads because of the new mark finds the rules
        // already stored.
        notifyState().Notifications->BumpUpdated(*programState().SystemSettings);
    }

    // Edits the request in the detail window (owner set) and saves it.
    void saveWithOwner(const QString& owner)
    {
        TProbForm& form = client_->show(request_);
        form.EditButtonClick();
        form.TabLog.FieldByName(fld_OWNER)->SetAsString(owner);
        // The marker makes the title differ in each round, so there is a change to save even when
        // the owner stays the same, and it lets a test recognise the request in the mail's text.
        form.TabLog.FieldByName(fld_Title)->SetAsString(QStringLiteral("Saved ") + marker());
        form.SaveButtonClick();
        // A failed ASSERT returns only from this helper; the calling test runs on with its own
        // checks.
        ASSERT_EQ(form.Mode(), TProbMode::View) << "the request is saved";
    }

    QString marker() const { return marker_; }
    QString subject(const QString& name) const { return name + u' ' + marker_; }
    // When no mail came, the placeholder entry keeps the result from being equal to an empty
    // recipient list and shows up plainly in a failure message.
    QStringList envelopeOf(const QString& name) const
    {
        const auto got = receivedWith(subject(name).toUtf8());
        return got ? got->envelopeTo : QStringList{QStringLiteral("<none>")};
    }
    int skipped() const { return int(trace_.count(QStringLiteral("Notify\tSkipped - no recipients"))); }

    std::unique_ptr<DetailClient> client_;
    int request_ = 0;
    QStringList trace_;
    QString marker_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

} // namespace

TEST_F(SaveNotify, RecipientEntries)
{
    struct Row {
        const char* name;
        QString mailTo;
        QString owner;
        QStringList envelope;  // empty: the rule is skipped
    };
    const Row rows[] = {
        {"an address is used as it is", "a@b.c", "PEER", {"a@b.c"}},
        {"a field reference mails the field's user", "[_OWNER]", "PEER", {"peer@example.org"}},
        {"a user ID gets the person's address", "peer", "TESTER", {"peer@example.org"}},
        {"the saving user is never mailed", "[_OWNER]; TESTER; tester@example.org; a@b.c", "TESTER", {"a@b.c"}},
        {"one address named twice goes once", "PEER; [_OWNER]; Peer@Example.org", "PEER", {"peer@example.org"}},
        {"only the saving user: skipped", "[_OWNER]", "TESTER", {}},
        {"a bracket without its end is a user ID", "[_OWNER", "PEER", {}},
        {"text after the bracket is a user ID", "[_OWNER]x", "PEER", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        marker_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // skipped() counts over the whole trace, so entries of earlier rows have to go first.
        trace_.clear();
        storeRules({{subject(QStringLiteral("Rule")), r.mailTo}});
        ScriptedBoxes boxes;
        saveWithOwner(r.owner);
        EXPECT_TRUE(boxes.shown().isEmpty());
        if (r.envelope.isEmpty()) {
            EXPECT_EQ(skipped(), 1);
            EXPECT_FALSE(trace_.contains(QStringLiteral("Notify\tSMTP Mail Sent")));
        } else {
            EXPECT_EQ(envelopeOf(QStringLiteral("Rule")), r.envelope);
            EXPECT_EQ(skipped(), 0);
            // Rendered by the detail view: the request's document is the message.
            const auto got = receivedWith(subject(QStringLiteral("Rule")).toUtf8());
            ASSERT_TRUE(got);
            EXPECT_EQ(got->structure(), "text/html charset=utf-8 inline");
            EXPECT_TRUE(got->html.contains(QStringLiteral("Saved ") + marker())) << got->html.toStdString();
        }
    }
    EXPECT_EQ(notifyState().CurrentNotify, nullptr);
}

TEST_F(SaveNotify, TwoRulesShareAnAddressAndABadRuleFailsAlone)
{
    storeRules({
        {subject(QStringLiteral("First")), QStringLiteral("a@b.c; [_OWNER]")},
        {subject(QStringLiteral("Unknown")), QStringLiteral("x@y.z; [_NO_SUCH_FIELD]")},
        {subject(QStringLiteral("Second")), QStringLiteral("PEER; A@B.C")},
        {subject(QStringLiteral("Third")), QStringLiteral("x@y.z; peer")},
    });
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(kest::IdOk);
    saveWithOwner(QStringLiteral("PEER"));

    EXPECT_EQ(envelopeOf(QStringLiteral("First")), (QStringList{"a@b.c", "peer@example.org"}));
    // The failed rule claimed none of its addresses.
    EXPECT_EQ(envelopeOf(QStringLiteral("Third")), QStringList{"x@y.z"});
    EXPECT_EQ(skipped(), 1) << "the second rule's recipients were all mailed by the first";
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Notification Not Sent");
    EXPECT_TRUE(boxes.shown()[0].text.startsWith("The work request was saved")) << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(boxes.shown()[0].text.contains(subject(QStringLiteral("Unknown"))));
    EXPECT_FALSE(boxes.shown()[0].text.contains(subject(QStringLiteral("Third"))));
}

// A request field used as an address holds one address: a value that reads
// as several is refused for that rule, and a failed send is reported too,
// while the other rules are sent.
TEST_F(SaveNotify, FieldValuesAreSingleAddressesAndFailedSendsAreReported)
{
    for (const QString value : {QStringLiteral("a@b.c,e@x.y"), QStringLiteral("a@b.c;e@x.y"),
                                QStringLiteral("a@b.c\r\ne@x.y")}) {
        SCOPED_TRACE(value.toStdString());
        marker_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
        storeRules({{subject(QStringLiteral("Field")), QStringLiteral("[") + fld_Ext_Ref_ID + QStringLiteral("]")},
                    {subject(QStringLiteral("Plain")), QStringLiteral("plain@example.org")}});
        ScriptedBoxes boxes;
        boxes.setDefaultAnswer(kest::IdOk);
        // saveWithOwner sets only the owner and title, so the save is made by hand here to fill
        // the referenced field.
        TProbForm& form = client_->show(request_);
        form.EditButtonClick();
        form.TabLog.FieldByName(fld_Ext_Ref_ID)->SetAsString(value);
        form.SaveButtonClick();
        EXPECT_EQ(form.Mode(), TProbMode::View);
        EXPECT_EQ(envelopeOf(QStringLiteral("Plain")), QStringList{"plain@example.org"});
        // Field stands before Plain in the rules and Plain's mail is already in, so the missing
        // mail is not just one still on its way.
        EXPECT_FALSE(receivedWith(subject(QStringLiteral("Field")).toUtf8(), 1));
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.contains("holds more than one address"));
    }

    // The server refuses the recipient: the rule is reported, the next one sent.
    marker_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The loop above left a sent entry for each Plain mail; the count at the end is about this
    // save alone.
    trace_.clear();
    storeRules({{subject(QStringLiteral("Refused")), QStringLiteral("rejectme@example.org")},
                {subject(QStringLiteral("After")), QStringLiteral("after@example.org")}});
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(kest::IdOk);
    saveWithOwner(QStringLiteral("PEER"));
    EXPECT_EQ(envelopeOf(QStringLiteral("After")), QStringList{"after@example.org"});
    // The detail view reports the failed mail; the save reports the rule.
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].caption, "Mail Not Sent");
    EXPECT_EQ(boxes.shown()[1].caption, "Notification Not Sent");
    EXPECT_TRUE(boxes.shown()[1].text.contains(subject(QStringLiteral("Refused")) + "\": "));
    EXPECT_EQ(trace_.count(QStringLiteral("Notify\tSMTP Mail Sent")), 1) << "the refused mail is not traced as sent";
}

TEST_F(SaveNotify, SwitchedOffNothingIsEvaluated)
{
    storeRules({{subject(QStringLiteral("Off")), QStringLiteral("a@b.c")}}, false);
    saveWithOwner(QStringLiteral("PEER"));
    // The filter keeps entries on checking, notifying and mailing. The check itself is still
    // traced once, but with sending off no rule gets as far as an entry of its own.
    QStringList notify = trace_.filter(QRegularExpression(QStringLiteral("^(Check Notif|Notify|Mail)")));
    ASSERT_EQ(notify.size(), 1) << notify.join(u'|').toStdString();
    EXPECT_TRUE(notify[0].startsWith("Check Notifications\t"));
}

// With notification mail switched off in the user's settings, every
// matching rule fails, and the user gets one report that says so.
TEST_F(SaveNotify, MailSwitchedOffIsReportedOnce)
{
    programState().MailInfo.NotifyType = 0;
    storeRules({{subject(QStringLiteral("One")), QStringLiteral("a@b.c")},
                {subject(QStringLiteral("Two")), QStringLiteral("x@y.z")}});
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(kest::IdOk);
    saveWithOwner(QStringLiteral("PEER"));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Notification Not Sent");
    // Both rules appear in the one box, each with its own reason, even though the cause is shared.
    EXPECT_TRUE(boxes.shown()[0].text.contains(subject(QStringLiteral("One")) + "\": Mail is disabled."));
    EXPECT_TRUE(boxes.shown()[0].text.contains(subject(QStringLiteral("Two")) + "\": Mail is disabled."));
    EXPECT_FALSE(receivedWith(subject(QStringLiteral("One")).toUtf8(), 1));
}
