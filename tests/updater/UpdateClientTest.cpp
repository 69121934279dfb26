// The updater's decisions, run in the test process with the program start
// recorded: which files are copied, what is started with which arguments.

#include "updater/UpdateClient.h"
#include "updater/VerifiedCopy.h"
#include "platform/sys/Exceptions.h"
#include "tests/support/ChildProcess.h"
#include "tests/updater/UpdateSite.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kest::test;

namespace {

QStringList captionsOf(const ScriptedBoxes& boxes)
{
    QStringList captions;
    for (const auto& box : boxes.shown()) {
        captions << box.caption;
    }
    return captions;
}

// QDir::Hidden is needed because entryList otherwise leaves dot files out, and a temporary file
// with a leading dot would go unnoticed.
QStringList temporaryFilesIn(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
}

} // namespace

// Each case is one whole Run on a site of its own, and exactly one program has to start: the local
// client when the update went through, setup otherwise.
TEST(UpdateClient, CopiesOnlyANewerClientAndRestartsIt)
{
    struct Case {
        const char* name;
        int serverVersion;          // 0: a file without a version note
        int localVersion;
        bool fromLocalFolder;       // the updater runs from the local folder itself
        QByteArray settings;        // the server's KestSys.ini
        TUpdateClient::Outcome outcome;
        bool clientReplaced;
        QString box;                // the caption of the one box expected, if any
        QString boxText;
    };
    // Being newer decides, not being different: server 1 against local 2 and 2 against 2 both end
    // in setup. In the last case the client is still copied (2 over 1) although the entry ../Kest
    // is refused, so the client is replaced and yet setup is started.
    const QList<Case> cases = {
        {"newer", 2, 1, false, {}, TUpdateClient::Restarted, true, {}, {}},
        {"older", 1, 2, false, {}, TUpdateClient::SetupStarted, false, {}, {}},
        {"equal", 2, 2, false, {}, TUpdateClient::SetupStarted, false, {}, {}},
        {"same folder", 2, 2, true, {}, TUpdateClient::SetupStarted, false, {}, {}},
        {"no version note", 0, 1, false, {}, TUpdateClient::SetupStarted, false,
         "Quorvin Kest Client Update", "No Data Available"},
        {"extra file with a path", 2, 1, false, "[Update]\nFiles=../Kest\n", TUpdateClient::SetupStarted, true,
         "Quorvin Kest Client Update", "[Update] Files may name only files of the server folder: ../Kest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateSite site(c.serverVersion, c.localVersion);
        if (!c.settings.isEmpty()) {
            site.writeSettings(c.settings);
        }
        const QByteArray oldClient = contentOf(site.localClient());
        const QString source = c.fromLocalFolder ? site.local : site.server;

        ProgramStartRecorder starts;
        ScriptedBoxes boxes;
        TUpdateClient update(source);
        QStringList statuses;
        update.onStatus = [&](const QString& text) { statuses << text; };
        // /L takes the next argument as the local folder, and what follows /Args is passed on to
        // the client. The argument with a blank in it must arrive there as one argument.
        const auto outcome = update.Run({"Kestup", "/L", site.local, "/Args", "/Sql", "two words"});

        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(contentOf(site.localClient()), c.clientReplaced ? contentOf(site.serverClient()) : oldClient);
        EXPECT_TRUE(QFileInfo(site.localClient()).isExecutable());
        EXPECT_TRUE(temporaryFilesIn(site.local).isEmpty());
        ASSERT_EQ(starts.starts().size(), 1);
        const auto& started = starts.starts()[0];
        // Paths are expected in canonical form, so the test also holds where the temporary folder
        // is reached through a symbolic link. The working directory is the source folder even when
        // the client in the local folder is started.
        EXPECT_EQ(started.workingDirectory, QFileInfo(source).canonicalFilePath());
        if (c.outcome == TUpdateClient::Restarted) {
            EXPECT_EQ(started.program, QDir(QFileInfo(site.local).canonicalFilePath()).filePath("Kest"));
            EXPECT_EQ(started.arguments, QStringList({"/Sql", "two words"}));
            EXPECT_EQ(statuses, QStringList({"Updating Quorvin Kest Client...", "Copying Kest...",
                                             "Copying Kest... Done.", "Restarting Kest...",
                                             "Restarting Kest... Ok."}));
        } else {
            EXPECT_EQ(started.program, QDir(QFileInfo(source).canonicalFilePath()).filePath("setup"));
            EXPECT_TRUE(started.arguments.isEmpty());
        }
        if (c.box.isEmpty()) {
            EXPECT_TRUE(boxes.shown().isEmpty());
        } else {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].caption, c.box);
            EXPECT_TRUE(boxes.shown()[0].text.contains(c.boxText)) << qPrintable(boxes.shown()[0].text);
        }
    }
}

// Files named in the settings are copied when newer than the local client,
// beside it and checked the same way; the client restarts.
TEST(UpdateClient, CopiesTheFilesNamedInTheSettings)
{
    UpdateSite site(2, 1);
    placeProgram(QDir(site.server).filePath("libkestimage.so"), 2);
    // Version 1 equals the local client's version, so this one is not copied. Neither library
    // exists in the local folder before the run; the client's version is what they are measured
    // against.
    placeProgram(QDir(site.server).filePath("libold.so"), 1);
    // Written before the updater is built, and with a blank after the semicolon that must not end
    // up in the second name.
    site.writeSettings("[Update]\nFiles=libkestimage.so; libold.so\n");

    ProgramStartRecorder starts;
    TUpdateClient update(site.server);
    EXPECT_EQ(update.UpdateFiles(), QStringList({"libkestimage.so", "libold.so"}));
    EXPECT_EQ(update.Run({"Kestup", "/L", site.local}), TUpdateClient::Restarted);
    EXPECT_EQ(contentOf(QDir(site.local).filePath("libkestimage.so")), contentOf(stubProgram(2)));
    EXPECT_FALSE(QFileInfo::exists(QDir(site.local).filePath("libold.so"))) << "not newer than the local client";
}

TEST(UpdateClient, CommandLine)
{
    struct Case {
        const char* name;
        QStringList arguments;      // after the program name; "@local" is the local folder
        QStringList boxes;
        // The arguments joined, with a blank before each. The bounds between them are lost in this
        // form, so restartArgs is checked as well.
        QString restartParams;
        QStringList restartArgs;
        bool halts;
    };
    // After /Args even /L belongs to the client, so that case ends with the same box as the one
    // without a local folder. An unknown switch gets a box and reading goes on: /Arg and /Sql make
    // two boxes, and the /L after them is still accepted.
    const QList<Case> cases = {
        {"arguments for the client", {"/l", "@local", "/Args", "/Sql", "two words"}, {}, " /Sql two words",
         {"/Sql", "two words"}, false},
        {"switches after /Args are the client's", {"/Args", "/L", "x"}, {"Quorvin Kest Client Update"}, " /L x",
         {"/L", "x"}, false},
        {"bare argument ignored", {"extra", "/L", "@local"}, {}, {}, {}, false},
        {"no local folder", {}, {"Quorvin Kest Client Update"}, {}, {}, false},
        {"unknown switch", {"/Arg", "/Sql", "/L", "@local"}, {"Invalid Argument", "Invalid Argument"}, {}, {}, false},
        {"/L last", {"/L"}, {"Required Argument Missing"}, {}, {}, true},
        {"local client missing", {"/L", "@local/nowhere"}, {"Cannot Locate Kest"}, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Equal versions: no case has a newer client to copy, so the cases differ only in their
        // arguments.
        UpdateSite site(1, 1);
        QStringList arguments{"Kestup"};
        for (const QString& a : c.arguments) {
            arguments << QString(a).replace("@local", site.local);
        }
        ScriptedBoxes boxes;
        ProgramStartRecorder starts;
        TUpdateClient update(site.server);
        if (c.halts) {
            ExpectHalt halt;
            EXPECT_THROW(update.Run(arguments), HaltRequested);
        } else {
            update.Run(arguments);
        }
        EXPECT_EQ(captionsOf(boxes), c.boxes);
        EXPECT_EQ(update.RestartParams(), c.restartParams);
        EXPECT_EQ(update.RestartArgs(), c.restartArgs);
        if (c.halts) {
            ASSERT_FALSE(boxes.shown().isEmpty());
            EXPECT_EQ(boxes.shown()[0].text, "Invalid Parameter. Cannot run Client Update./L");
        }
        // Boxes for unknown switches do not stop a run; a last box with another caption does.
        // isEmpty is asked first because last() needs an element.
        if (!c.boxes.isEmpty() && c.boxes.last() != "Invalid Argument") {
            EXPECT_TRUE(starts.starts().isEmpty()) << "a stopped run starts neither client nor setup";
        }
    }
}

// A copy that cannot be written completely (here a file-size limit, as on a
// full disk) leaves the old client whole and no temporary file behind.
KEST_TEST_CHILD(copyWithSmallFileLimit)
{
    // The limit holds for the whole process, hence the child: set in the test process it would hit
    // later writes too. It has to be in force before the copy starts.
    kest::test::limitFileSize(4096);
    try {
        kest::copyProgramFile(args[0], args[1]);
    } catch (const EFOpenError&) {
        // A code of its own lets the parent tell the expected exception from a copy that went
        // through, which gives 0.
        return 3;
    }
    return 0;
}

TEST(VerifiedCopy, AFailedCopyKeepsTheOldFile)
{
    UpdateSite site(2, 1);
    const QByteArray oldClient = contentOf(site.localClient());
    const ChildResult result = runChild("copyWithSmallFileLimit", {site.serverClient(), site.localClient()});
    EXPECT_EQ(result.exitCode, 3) << qPrintable(result.errors);
    EXPECT_EQ(contentOf(site.localClient()), oldClient);
    EXPECT_TRUE(temporaryFilesIn(site.local).isEmpty());

    // The same copy without the limit goes through, which shows that the limit made the first one
    // fail and that it did not reach this process.
    kest::copyProgramFile(site.serverClient(), site.localClient());
    EXPECT_EQ(contentOf(site.localClient()), contentOf(site.serverClient()));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(site.localClient()).constData(), &info), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so a stray
    // special bit fails the check too.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    EXPECT_TRUE(temporaryFilesIn(site.local).isEmpty());
}
