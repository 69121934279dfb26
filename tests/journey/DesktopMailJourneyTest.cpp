// Mail through the desktop's mail program as the user meets it: the
// request window's Mail and a list window's Send... hand the rendered
// document to the program, which reads it after the hand-off has returned
// (the stand-in waits for the test's word first); the file goes once the
// program is done. A program that fails, or cannot be started, tells the
// user "Mail Not Sent" and why; a file left by a client that ended before
// its mail program goes at the next start, once no mail program reads it:
// one killed while its mail program runs leaves the program its file. With
// no mail program installed, Send... names what is missing.

#include "DetailJourney.h"
#include "JourneyClient.h"

#include "client/app/UserTempDir.h"
#include "platform/mail/MailProgram.h"
#include "platform/sys/HandedFiles.h"
#include "views/templates/DetailMail.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/StartedPrograms.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <unistd.h>

namespace kest::test {
namespace {

// A stand-in for the desktop's mail program (xdg-email), first on PATH
// while it lives. It waits until the test says go (a file appears; it
// gives up when its folder goes), copies each file it gets with --attach
// into received/, writes Errors to standard error and exits with Status.
class MailProgramStandIn {
public:
    explicit MailProgramStandIn(int status = 0, const QByteArray& errors = {},
                                const QByteArray& interpreter = "/bin/sh")
    {
        QDir(folder_.path()).mkdir(QStringLiteral("received"));
        QFile script(folder_.file(QStringLiteral("xdg-email")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!" + interpreter + "\nd=$(dirname \"$0\")\n"
                     "while [ ! -e \"$d/go\" ]; do [ -d \"$d\" ] || exit 1; sleep 0.05; done\n"
                     "while [ $# -gt 0 ]; do\n"
                     "  [ \"$1\" = --attach ] && { cp \"$2\" \"$d/received/\"; shift; }\n"
                     "  shift\ndone\n"
                     "printf '%s' '" + errors + "' >&2\nexit " + QByteArray::number(status) + "\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        // The program really starts the stand-in.
        kest::setProgramStarter({});
        oldPath_ = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(folder_.path()) + ":" + oldPath_);
    }
    ~MailProgramStandIn() { qputenv("PATH", oldPath_); }

    void go() const { QFile(folder_.file(QStringLiteral("go"))).open(QIODevice::WriteOnly); }
    // The files the program received, by name.
    QStringList received() const
    {
        return QDir(folder_.file(QStringLiteral("received"))).entryList(QDir::Files);
    }
    QString receivedText(const QString& name) const
    {
        QFile file(folder_.file(QStringLiteral("received/") + name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    TempFolder folder_;
    QByteArray oldPath_;
};

// The documents waiting in the client's folders of handed files.
QStringList handedDocuments(const QString& tempDir)
{
    QStringList files;
    QDirIterator it(tempDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QStringLiteral("/handed-")) && QFileInfo(path).fileName() != QStringLiteral("lock")) {
            files << QFileInfo(path).fileName();
        }
    }
    return files;
}

// TESTER's client with the desktop mail program as its mail, request 2
// titled Title.
struct MailingClient {
    explicit MailingClient(const QString& title) : client(5)
    {
        if (!client.available()) {
            return;
        }
        client.exec([] { return QStringLiteral("update %1 set %2 = :title where %3 = 2").arg(tblLog, fld_Title, fld_ID); },
                    {{QStringLiteral("title"), title}});
        main = client.start();
        programState().MailInfo.MailType = 1;
    }
    JourneyClient client;
    TPevForm* main = nullptr;
};

// The request window's Mail on request 2.
void mailRequest(TPevForm& main)
{
    TProbForm* detail = openRequest(main, QStringLiteral("2"));
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(detail->MailButton->isEnabled());
    QTest::mouseClick(detail->MailButton, Qt::LeftButton);
    QApplication::processEvents();
}

// File > Send... of a list window of every request.
void sendList(TPevForm& main)
{
    clickTab(*main.NoteBook, main.NoteBook->GetTabRect(1));
    TCrossTabForm* list = openByButton(main, QStringLiteral("ListButton"));
    ASSERT_NE(list, nullptr);
    QMenu* file = nullptr;
    for (QAction* menu : list->menuBar()->actions()) {
        if (menu->text().remove(u'&') == QStringLiteral("File")) {
            file = menu->menu();
        }
    }
    ASSERT_NE(file, nullptr);
    clickMenuItem(*file, QStringLiteral("Send..."));
}

TEST(DesktopMailJourney, TheMailProgramGetsTheDocumentAfterTheHandOffAndItGoesOnceItIsDone)
{
    struct Case {
        const char* name;
        void (*send)(TPevForm&);
        const char* document;   // the file's name without its extension
    };
    const Case cases[] = {
        {"request window's Mail", mailRequest, "Req2"},
        {"list window's Send...", sendList, "ReqList"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString title = QStringLiteral("Pump seal leaks at the north gate");
        MailingClient mailing(title);
        ASSERT_TRUE(mailing.client.available());
        ASSERT_NE(mailing.main, nullptr);
        const MailProgramStandIn standIn;
        ScriptedBoxes boxes;
        ASSERT_NO_FATAL_FAILURE(c.send(*mailing.main));

        // The hand-off has returned; the program has not read the file yet.
        const QStringList waiting = handedDocuments(clientState().TempDir);
        ASSERT_EQ(waiting.size(), 1) << waiting.join(u' ').toStdString();
        EXPECT_EQ(QFileInfo(waiting[0]).completeBaseName(), QLatin1String(c.document));
        standIn.go();
        waitForWatchedPrograms();

        ASSERT_EQ(standIn.received(), waiting);
        EXPECT_TRUE(standIn.receivedText(waiting[0]).contains(title)) << standIn.receivedText(waiting[0]).toStdString();
        EXPECT_TRUE(handedDocuments(clientState().TempDir).isEmpty()) << "the file outlived the mail program";
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
}

TEST(DesktopMailJourney, AMailProgramThatFailsSaysMailNotSentWithItsReason)
{
    struct Case {
        const char* name;
        int status;
        QByteArray errors;
        QByteArray interpreter;
        QStringList reason;
    };
    const Case cases[] = {
        {"ends with an error", 3, "xdg-email: no method available for opening the message", "/bin/sh",
         {"The mail program xdg-email ended with exit status 3.", "no method available for opening the message"}},
        {"cannot be started", 0, {}, "/no/such/interpreter", {"The mail program xdg-email could not be started"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MailingClient mailing(QStringLiteral("Gate"));
        ASSERT_TRUE(mailing.client.available());
        ASSERT_NE(mailing.main, nullptr);
        const MailProgramStandIn standIn(c.status, c.errors, c.interpreter);
        ScriptedBoxes boxes;
        ASSERT_NO_FATAL_FAILURE(mailRequest(*mailing.main));
        standIn.go();
        waitForWatchedPrograms();

        ASSERT_EQ(boxes.shown().size(), 1);
        const MessageBoxRequest& box = boxes.shown()[0];
        EXPECT_EQ(box.caption, QStringLiteral("Mail Not Sent"));
        EXPECT_EQ(box.icon, BoxIcon::Stop);
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("Unable to send mail.\r\r"))) << box.text.toStdString();
        for (const QString& part : c.reason) {
            EXPECT_TRUE(box.text.contains(part)) << box.text.toStdString();
        }
        // A failed mail keeps its file (the next start removes it).
        EXPECT_EQ(handedDocuments(clientState().TempDir).size(), 1);
    }
}

// A client that ends while a mail program still reads its document (or
// crashes): its handed-file folder in the private temporary folder, left
// as the process ends without unwinding.
KEST_TEST_CHILD(clientLeavesAHandedFile)
{
    const QString folder = kest::handedFilesFolder(args.at(0));
    QFile document(QDir(folder).filePath(QStringLiteral("Req2.htm")));
    if (!document.open(QIODevice::WriteOnly) || document.write("<html>Req2</html>") < 0) {
        return 2;
    }
    document.close();
    ::_exit(0);
}

TEST(DesktopMailJourney, AFileLeftByAnEndedClientGoesAtTheNextStart)
{
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    // The fixture has pointed the temporary folder into the case's folder.
    const QString temp = kest::shell::privateTempDir();
    ASSERT_EQ(runChild(QStringLiteral("clientLeavesAHandedFile"), {temp}).exitCode, 0);
    ASSERT_EQ(handedDocuments(temp), QStringList{QStringLiteral("Req2.htm")});

    ASSERT_NE(client.start(), nullptr);
    EXPECT_EQ(clientState().TempDir, temp);
    EXPECT_TRUE(handedDocuments(temp).isEmpty());
}

// A client that hands Request 2's document to the desktop's mail program,
// as its Mail and Send... do, and is killed while the program still runs.
KEST_TEST_CHILD(clientHandsAFileToItsMailProgramAndIsKilled)
{
    const QString file = kest::views::MakeMailFile(kest::handedFilesFolder(args.at(0)), QStringLiteral("Req2"),
                                                   tblLog, QStringLiteral("htm"));
    QFile document(file);
    if (!document.open(QIODevice::WriteOnly) || document.write("<html>Req2 Pump seal</html>") < 0) {
        return 2;
    }
    document.close();
    kest::mail::TEmail email;
    email.ShowDialog = true;
    email.Attachment = {file};
    if (email.Send() != kest::mail::SUCCESS_SUCCESS) {
        std::fprintf(stderr, "%s\n", qPrintable(email.errorString()));
        return 3;
    }
    ::kill(::getpid(), SIGKILL);
    return 4;
}

TEST(DesktopMailJourney, AMailProgramOutlivingItsKilledClientReadsItsFileAfterTheNextStart)
{
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    const QString temp = kest::shell::privateTempDir();
    const MailProgramStandIn standIn;
    // The stand-in outlives the client that started it: this process takes
    // it over, to wait for its end.
    adoptStartedPrograms();
    QProcess killed;
    startChild(killed, QStringLiteral("clientHandsAFileToItsMailProgramAndIsKilled"), {temp});
    ASSERT_TRUE(killed.waitForFinished(kPatientMs));
    ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit) << killed.readAllStandardError().toStdString();
    ASSERT_EQ(handedDocuments(temp), QStringList{QStringLiteral("Req2.htm")});

    // The next client's start removes what nobody holds: not this file.
    ASSERT_NE(client.start(), nullptr);
    EXPECT_EQ(clientState().TempDir, temp);
    EXPECT_EQ(handedDocuments(temp), QStringList{QStringLiteral("Req2.htm")});

    standIn.go();
    waitForStartedPrograms();
    ASSERT_EQ(standIn.received(), QStringList{QStringLiteral("Req2.htm")});
    EXPECT_EQ(standIn.receivedText(QStringLiteral("Req2.htm")), QStringLiteral("<html>Req2 Pump seal</html>"));
    // Once the program has ended, a start removes the file.
    EXPECT_EQ(kest::removeLeftHandedFiles(temp), 1);
    EXPECT_TRUE(handedDocuments(temp).isEmpty());
}

// PATH holding no mail program while it lives.
class NoMailProgram {
public:
    NoMailProgram() : oldPath_(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(folder_.path())); }
    ~NoMailProgram() { qputenv("PATH", oldPath_); }

private:
    TempFolder folder_;
    QByteArray oldPath_;
};

TEST(DesktopMailJourney, SendWithNoMailProgramInstalledNamesWhatIsMissing)
{
    MailingClient mailing(QStringLiteral("Gate"));
    ASSERT_TRUE(mailing.client.available());
    ASSERT_NE(mailing.main, nullptr);
    const NoMailProgram none;
    if (kest::mail::MAPIAvailable()) {
        GTEST_SKIP() << "this system has a sendmail outside PATH";
    }
    ScriptedBoxes boxes;
    ASSERT_NO_FATAL_FAILURE(sendList(*mailing.main));

    ASSERT_EQ(boxes.shown().size(), 1);
    const MessageBoxRequest& box = boxes.shown()[0];
    EXPECT_EQ(box.caption, QStringLiteral("No Mail Program"));
    for (const char* part : {"no desktop mail program is installed", "xdg-email (package xdg-utils)",
                             "Tools > Options..., Mail Settings, set Email Type to \"SMTP Mail\"", "SMTP Server"}) {
        EXPECT_TRUE(box.text.contains(QLatin1String(part))) << part << " in " << box.text.toStdString();
    }
    EXPECT_TRUE(handedDocuments(clientState().TempDir).isEmpty());
}

} // namespace
} // namespace kest::test
