// The database utility from the client, on a server directory as the
// project's tool makes it (no programs in it): Admin > Database Utility
// starts the KestAdm installed beside the running program, with the server
// and settings it needs, and what it was given backs the server up; a
// logged-in client keeps the utility's compaction away as one user.

#include "JourneyClient.h"

#include "dbutil/AdmRun.h"
#include "dbutil/CompactRun.h"
#include "dbutil/TabFixForm.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSeams.h"
#include "tests/support/Patience.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>

// The users the utility's logic finds on the data directory, from a
// program of its own.
KEST_TEST_CHILD(connectedUsersText)
{
    TAdmRun run;
    TTabFixForm fix(run);
    TCompactRun pack(run, fix);
    pack.directories = {args.at(0)};
    int count = 0;
    QString text;
    pack.CountConnectedUsers(count, text);
    std::printf("%d|%s\n", count, qPrintable(text.chopped(1)));
    return 0;
}

namespace kest::test {
namespace {

// What the Admin menu starts the utility with.
ProgramStartRecorder::Start utilityStartedFromMenu(TPevForm& main)
{
    auto* admin = main.findChild<QMenu*>(QStringLiteral("Admin1"));
    if (admin == nullptr) {
        return {};
    }
    ProgramStartRecorder starts;
    emit admin->aboutToShow();
    clickMenuItem(*admin, QStringLiteral("Database Utility..."));
    return starts.starts().value(0);
}

TEST(DatabaseUtilityJourney, TheAdminMenuStartsTheUtilityBesideTheProgram)
{
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    auto* admin = main->findChild<QMenu*>(QStringLiteral("Admin1"));
    ASSERT_NE(admin, nullptr);
    ASSERT_FALSE(QFileInfo::exists(QDir(client.fixture().serverDir()).filePath(QStringLiteral("KestAdm"))));

    const ProgramStartRecorder::Start started = utilityStartedFromMenu(*main);
    EXPECT_EQ(started.program, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KestAdm")));

    // The same program and arguments, run unattended, back the server up.
    TempFolder backups;
    QProcess utility;
    utility.setWorkingDirectory(started.workingDirectory);
    utility.start(started.program, started.arguments + QStringList{QStringLiteral("/Autorun"), QStringLiteral("/B"),
                                                                   backups.path()});
    ASSERT_TRUE(utility.waitForStarted(kest::test::kPatientMs)) << utility.errorString().toStdString();
    ASSERT_TRUE(utility.waitForFinished(120000));
    EXPECT_EQ(utility.exitCode(), 0) << utility.readAllStandardError().toStdString();
    QStringList copied;
    for (QDirIterator it(backups.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        copied << QFileInfo(it.next()).fileName();
    }
    EXPECT_TRUE(copied.contains(QStringLiteral("kestdata.sqlite"))) << copied.join(u' ').toStdString();
}

// One client logged in as PEER is one connection, named PEER (not also
// under the system account it opened the databases by before its log-in),
// and the utility refuses to repair while it is there.
TEST(DatabaseUtilityJourney, ALoggedInClientIsOneConnectionUnderItsUserName)
{
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(GetNetUserName().toUpper(), QStringLiteral("PEER"));
    const QString dataDir = QDir(client.fixture().serverDir()).filePath(QStringLiteral("Database"));

    const ChildResult users = runChild(QStringLiteral("connectedUsersText"), {dataDir});
    ASSERT_EQ(users.exitCode, 0) << users.errors.toStdString();
    EXPECT_EQ(users.output.trimmed(), QStringLiteral("1|1 network connection: PEER"));

    const ProgramStartRecorder::Start started = utilityStartedFromMenu(*main);
    ASSERT_FALSE(started.program.isEmpty());
    QProcess utility;
    utility.setWorkingDirectory(started.workingDirectory);
    utility.start(started.program, started.arguments + QStringList{QStringLiteral("/Autorun"), QStringLiteral("/Repair")});
    ASSERT_TRUE(utility.waitForStarted(kest::test::kPatientMs)) << utility.errorString().toStdString();
    ASSERT_TRUE(utility.waitForFinished(120000));
    EXPECT_NE(utility.exitCode(), 0);
    QFile log(QDir(client.fixture().serverDir()).filePath(QStringLiteral("Database.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(written.contains(QRegularExpression(QStringLiteral("\\s1 users are active\\.")))) << written.toStdString();
}

} // namespace
} // namespace kest::test
