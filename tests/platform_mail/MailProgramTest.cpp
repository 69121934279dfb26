// The hand-off to the desktop's mail program, with recording stand-ins for
// xdg-email and sendmail first on PATH.

#include "platform/mail/MailProgram.h"
#include "tests/support/StartedPrograms.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QFile>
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
