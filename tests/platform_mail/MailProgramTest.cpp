// The hand-off to the desktop's mail program, with recording stand-ins for
// xdg-email and sendmail first on PATH.

#include "platform/mail/MailProgram.h"
#include "tests/support/StartedPrograms.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kest::mail;

namespace {

// A folder with two scripts that write their arguments (one per line) and
// what they read on standard input into files of the folder.
class StandIns {
public:
    StandIns()
    {
        for (const char* name : {"xdg-email", "sendmail"}) {
            QFile f(folder_.file(QString::fromLatin1(name)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("#!/bin/sh\nd=$(dirname \"$0\")\n"
                               "[ \"$(basename \"$0\")\" = sendmail ] && cat > \"$d/") + name + ".in\"\n"
                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/" + name + ".args.part\"\n"
                    "mv \"$d/" + name + ".args.part\" \"$d/" + name + ".args\"\n");
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        // The interactive hand-off really starts the stand-in.
        kest::setProgramStarter({});
        kest::test::adoptStartedPrograms();
        oldPath_ = qgetenv("PATH");
        qputenv("PATH", folder_.path().toLocal8Bit() + ":" + oldPath_);
    }
    ~StandIns() { qputenv("PATH", oldPath_); }

    // The recorded arguments of the program, once every program started
    // (a detached one too) has ended; none when it was not started.
    std::optional<QStringList> args(const QString& program) const
    {
        kest::test::waitForStartedPrograms();
        QFile f(folder_.file(program + QStringLiteral(".args")));
        if (!f.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        lines.removeLast();
        return lines;
    }
    QByteArray input(const QString& program) const
    {
        QFile f(folder_.file(program + QStringLiteral(".in")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString path() const { return folder_.path(); }
    // Replaces the stand-in Program by a script of Lines.
    void write(const QString& program, const QByteArray& lines) const
    {
        QFile f(folder_.file(program));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }

private:
    kest::test::TempFolder folder_;
    QByteArray oldPath_;
};

QString existingFile(const kest::test::TempFolder& folder)
{
    QFile f(folder.file(QStringLiteral("report.txt")));
    f.open(QIODevice::WriteOnly);
    f.write("report");
    return f.fileName();
}

// PATH is an empty folder while it lives (then what it was again), so that
// neither program is found, unless the system has a sendmail outside PATH.
class EmptyPath {
public:
    EmptyPath() : oldPath_(qgetenv("PATH")) { qputenv("PATH", folder_.path().toLocal8Bit()); }
    ~EmptyPath() { qputenv("PATH", oldPath_); }
    static bool sendmailOutsidePath()
    {
        return QFile::exists("/usr/sbin/sendmail") || QFile::exists("/usr/lib/sendmail");
    }

private:
    kest::test::TempFolder folder_;
    QByteArray oldPath_;
};

} // namespace

TEST(MailProgram, MissingAttachmentSendsNothing)
{
    StandIns standIns;
    kest::test::TempFolder folder;
    for (bool dialog : {true, false}) {
        TEmail mail;
        mail.ShowDialog = dialog;
        mail.Recipient = {QStringLiteral("bob@example.org")};
        mail.Attachment = {existingFile(folder), folder.file(QStringLiteral("gone.txt"))};
        EXPECT_EQ(mail.Send(), MAPI_E_ATTACHMENT_NOT_FOUND);
    }
    EXPECT_FALSE(standIns.args(QStringLiteral("xdg-email")));
    EXPECT_FALSE(standIns.args(QStringLiteral("sendmail")));
}

// A recipient spelled like an option stays a recipient: after "--" for
// sendmail, as the value of "--to"/"--cc"/"--bcc" for xdg-email.
TEST(MailProgram, RecipientsNeverReadAsOptions)
{
    StandIns standIns;
    kest::test::TempFolder folder;
    TEmail mail;
    mail.Recipient = {QStringLiteral("-oi"), QStringLiteral("[bob@example.org]"), QString()};
    mail.CC = {QStringLiteral("--help")};
    mail.Bcc = {QStringLiteral("hidden@example.org")};
    mail.Subject = QStringLiteral("Line\r\nBcc: injected@example.org");
    mail.Text = QStringLiteral("Text\n.\nmore");
    mail.Attachment = {existingFile(folder)};

    mail.ShowDialog = false;
    ASSERT_EQ(mail.Send(), SUCCESS_SUCCESS);
    EXPECT_EQ(standIns.args(QStringLiteral("sendmail")),
              (QStringList{"-i", "--", "-oi", "bob@example.org", "--help", "hidden@example.org"}));
    const QByteArray sent = standIns.input(QStringLiteral("sendmail"));
    EXPECT_TRUE(sent.contains("Subject: Line Bcc: injected@example.org\r\n")) << sent.toStdString();
    EXPECT_FALSE(sent.contains("hidden@example.org"));
    EXPECT_TRUE(sent.contains("filename=report.txt"));

    mail.ShowDialog = true;
    ASSERT_EQ(mail.Send(), SUCCESS_SUCCESS);
    EXPECT_EQ(standIns.args(QStringLiteral("xdg-email")),
              (QStringList{"--utf8", "--subject", "Line Bcc: injected@example.org", "--body", "Text", ".", "more",
                           "--cc", "--help", "--bcc", "hidden@example.org", "--attach", folder.file("report.txt"),
                           "--to", "-oi", "--to", "bob@example.org"}));
}

// With nobody to send to, the user addresses the message in the mail program.
TEST(MailProgram, NoRecipientOpensTheMailProgram)
{
    StandIns standIns;
    TEmail mail;
    mail.Subject = QStringLiteral("Hello");
    ASSERT_EQ(mail.Send(), SUCCESS_SUCCESS);
    EXPECT_EQ(standIns.args(QStringLiteral("xdg-email")), (QStringList{"--utf8", "--subject", "Hello"}));
    EXPECT_FALSE(standIns.args(QStringLiteral("sendmail")));
}

TEST(MailProgram, UnavailableWithoutEitherProgram)
{
    if (EmptyPath::sendmailOutsidePath()) {
        GTEST_SKIP() << "this system has a sendmail outside PATH";
    }
    const EmptyPath empty;
    TEmail mail;
    EXPECT_FALSE(MAPIAvailable());
    EXPECT_FALSE(mail.MAPIavail());
    try {
        mail.Send();
        ADD_FAILURE() << "no exception";
    } catch (const EMAPIunavailable& e) {
        EXPECT_STREQ(e.what(), "MAPI services are not available on this system");
    }
}

// The availability check keeps its answer for the PATH it searched; a send
// searches again, so programs removed since are never started, and the
// check then agrees. A changed PATH is searched at once.
TEST(MailProgram, SendSearchesAgainForProgramsGoneSince)
{
    if (EmptyPath::sendmailOutsidePath()) {
        GTEST_SKIP() << "this system has a sendmail outside PATH";
    }
    const EmptyPath empty;
    EXPECT_FALSE(MAPIAvailable());
    StandIns standIns;
    ASSERT_TRUE(MAPIAvailable()) << "a changed PATH is searched again";
    for (const char* name : {"xdg-email", "sendmail"}) {
        ASSERT_TRUE(QFile::remove(QDir(standIns.path()).filePath(QString::fromLatin1(name))));
    }
    TEmail mail;
    mail.Recipient = {QStringLiteral("bob@example.org")};
    EXPECT_THROW(mail.Send(), EMAPIunavailable);
    EXPECT_FALSE(MAPIAvailable());
}

// The user's mail program reads its attachments after the hand-off has
// returned: Send tells its caller only once the program has ended, and a
// file kept until then is what the program gets.
TEST(MailProgram, TheMailProgramReadsItsFilesAfterTheHandOff)
{
    StandIns standIns;
    const QDir folder(standIns.path());
    ASSERT_TRUE(folder.mkdir(QStringLiteral("received")));
    // It waits for the test's word, then copies what it was given.
    standIns.write(QStringLiteral("xdg-email"),
                   "#!/bin/sh\nd=$(dirname \"$0\")\n"
                   "while [ ! -e \"$d/go\" ]; do [ -d \"$d\" ] || exit 1; sleep 0.05; done\n"
                   "while [ $# -gt 0 ]; do\n"
                   "  [ \"$1\" = --attach ] && { cp \"$2\" \"$d/received/\" || exit 9; shift; }\n"
                   "  shift\ndone\n");
    kest::test::TempFolder documents;
    const QString document = existingFile(documents);
    QStringList ends;
    TEmail mail;
    mail.ShowDialog = true;
    mail.Attachment = {document};
    mail.OnProgramEnd = [&ends, document](const QString& reason) {
        ends << reason;
        QFile::remove(document);
    };
    ASSERT_EQ(mail.Send(), SUCCESS_SUCCESS);
    EXPECT_TRUE(ends.isEmpty()) << "told before the mail program ended";
    EXPECT_TRUE(QFileInfo::exists(document));
    QFile(folder.filePath(QStringLiteral("go"))).open(QIODevice::WriteOnly);
    kest::test::waitForWatchedPrograms();
    EXPECT_EQ(ends, QStringList{QString()});
    QFile received(folder.filePath(QStringLiteral("received/report.txt")));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    EXPECT_EQ(received.readAll(), "report");
}

// A mail program that does not take the message says why: its exit status
// and what it wrote to standard error, or why it could not be started. The
// user's mail program ends after Send returns (the reason reaches
// OnProgramEnd); sendmail within Send (errorString).
TEST(MailProgram, AMailProgramThatFailsGivesItsReason)
{
    struct Case {
        const char* name;
        const char* program;
        QByteArray script;
        int result;
        QStringList reason;
    };
    const Case cases[] = {
        {"mail program exits with an error", "xdg-email",
         "#!/bin/sh\necho 'xdg-email: no method available for opening mailto:' >&2\nexit 3\n", SUCCESS_SUCCESS,
         {"The mail program xdg-email ended with exit status 3.", "no method available for opening mailto:"}},
        {"mail program killed", "xdg-email", "#!/bin/sh\nkill -9 $$\n", SUCCESS_SUCCESS,
         {"The mail program xdg-email stopped unexpectedly."}},
        {"mail program cannot be started", "xdg-email", "#!/no/such/interpreter\n", MAPI_E_FAILURE,
         {"The mail program xdg-email could not be started:"}},
        {"sendmail refuses", "sendmail", "#!/bin/sh\ncat > /dev/null\necho '550 5.1.1 unknown user' >&2\nexit 67\n",
         MAPI_E_FAILURE, {"The mail program sendmail ended with exit status 67.", "550 5.1.1 unknown user"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandIns standIns;
        standIns.write(QLatin1String(c.program), c.script);
        QStringList ends;
        TEmail mail;
        mail.ShowDialog = QLatin1String(c.program) == QLatin1String("xdg-email");
        mail.Recipient = {QStringLiteral("bob@example.org")};
        mail.OnProgramEnd = [&ends](const QString& reason) { ends << reason; };
        ASSERT_EQ(mail.Send(), c.result) << mail.errorString().toStdString();
        kest::test::waitForWatchedPrograms();
        const QString reason = c.result == SUCCESS_SUCCESS ? ends.value(0) : mail.errorString();
        EXPECT_EQ(ends.size(), c.result == SUCCESS_SUCCESS ? 1 : 0);
        for (const QString& part : c.reason) {
            EXPECT_TRUE(reason.contains(part)) << reason.toStdString();
        }
    }
}
