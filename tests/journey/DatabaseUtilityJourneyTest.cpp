// The database utility from the client, on a server directory as the
// project's tool makes it (no programs in it): Admin > Database Utility
// starts the KestAdm installed beside the running program, with the server
// and settings it needs, and what it was given backs the server up.

#include "JourneyClient.h"

#include "tests/support/TestSeams.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>

namespace kest::test {
namespace {

TEST(DatabaseUtilityJourney, TheAdminMenuStartsTheUtilityBesideTheProgram)
{
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    auto* admin = main->findChild<QMenu*>(QStringLiteral("Admin1"));
    ASSERT_NE(admin, nullptr);
    ASSERT_FALSE(QFileInfo::exists(QDir(client.fixture().serverDir()).filePath(QStringLiteral("KestAdm"))));

    ProgramStartRecorder starts;
    emit admin->aboutToShow();
    clickMenuItem(*admin, QStringLiteral("Database Utility..."));
    ASSERT_EQ(starts.starts().size(), 1);
    const ProgramStartRecorder::Start started = starts.starts().first();
    EXPECT_EQ(started.program, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KestAdm")));

    // The same program and arguments, run unattended, back the server up.
    TempFolder backups;
    QProcess utility;
    utility.setWorkingDirectory(started.workingDirectory);
    utility.start(started.program, started.arguments + QStringList{QStringLiteral("/Autorun"), QStringLiteral("/B"),
                                                                   backups.path()});
    ASSERT_TRUE(utility.waitForStarted(10000)) << utility.errorString().toStdString();
    ASSERT_TRUE(utility.waitForFinished(120000));
    EXPECT_EQ(utility.exitCode(), 0) << utility.readAllStandardError().toStdString();
    QStringList copied;
    for (QDirIterator it(backups.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        copied << QFileInfo(it.next()).fileName();
    }
    EXPECT_TRUE(copied.contains(QStringLiteral("kestdata.sqlite"))) << copied.join(u' ').toStdString();
}

} // namespace
} // namespace kest::test
