// The folders of files handed to other programs: this process's own, and
// what a start removes of those left by others.

#include "platform/sys/HandedFiles.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Makes Folder under Root with a document in it and, when Lock, the lock
// file a client holds.
void makeFolder(const QString& root, const QString& folder, bool lock)
{
    ASSERT_TRUE(QDir(root).mkpath(folder + QStringLiteral("/mail-1")));
    QFile document(QDir(root).filePath(folder + QStringLiteral("/mail-1/Req1.htm")));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    if (lock) {
        QFile file(QDir(root).filePath(folder + QStringLiteral("/lock")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
}

} // namespace

TEST(HandedFiles, AStartRemovesOnlyWhatEndedClientsLeft)
{
    const kest::test::TempFolder root;
    const QString own = kest::handedFilesFolder(root.path());
    EXPECT_TRUE(QFileInfo(own).isDir());
    EXPECT_TRUE(QFileInfo(own).fileName().startsWith(QStringLiteral("handed-")));
    EXPECT_EQ(kest::handedFilesFolder(root.path()), own);

    struct Case {
        const char* folder;
        bool lock;
        bool removed;
    };
    const Case cases[] = {
        {"handed-crashed", true, true},        // its client ended without removing it
        {"handed-unfinished", false, true},    // never got its lock
        {"handed-running", true, false},       // another client lives
        {".handed-making", false, false},      // another client is making it
        {"mail-other", true, false},           // not a handed-file folder
    };
    for (const Case& c : cases) {
        makeFolder(root.path(), QLatin1String(c.folder), c.lock);
    }
    // The running client holds its lock as a client does: through a file
    // description of its own.
    const int held = ::open(QFile::encodeName(root.file("handed-running/lock")).constData(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(kest::removeLeftHandedFiles(root.path()), 2);
    ::close(held);
    for (const Case& c : cases) {
        EXPECT_EQ(QFileInfo::exists(root.file(QLatin1String(c.folder))), !c.removed) << c.folder;
    }
    EXPECT_TRUE(QFileInfo(own).isDir()) << "its own folder stays";

    // Once the running client has ended, its folder goes too.
    EXPECT_EQ(kest::removeLeftHandedFiles(root.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("handed-running"))));
}

// A folder that has gone (its root emptied by hand) is made again.
TEST(HandedFiles, AFolderThatWentIsMadeAgain)
{
    const kest::test::TempFolder root;
    const QString first = kest::handedFilesFolder(root.path());
    ASSERT_TRUE(QDir(first).removeRecursively());
    const QString second = kest::handedFilesFolder(root.path());
    EXPECT_TRUE(QFileInfo(second).isDir());
    EXPECT_TRUE(QFileInfo::exists(QDir(second).filePath(QStringLiteral("lock"))));
}
