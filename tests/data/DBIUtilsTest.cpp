#include "data/DBIUtils.h"
#include "data/Globals.h"
#include "platform/db/DBErrors.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using kest::test::ExpectHalt;
using kest::test::HaltRequested;
using kest::test::ScriptedBoxes;
using kest::test::TempFolder;

TEST(DBIUtils, RemoveTrailingBackslashTakesOneSeparatorAtMost)
{
    const struct { QString path, expected; } cases[] = {
        {"F:\\Kest\\\\", "F:\\Kest\\"},
        {"/srv/kest/", "/srv/kest"},
        {"/srv/kest", "/srv/kest"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemoveTrailingBackslash(c.path), c.expected) << c.path.toStdString();
    }
}

TEST(DBIUtils, FatalEngineErrors)
{
    for (int code : {12033, 8456, 8457, 8458, 8715}) {
        EXPECT_TRUE(IsFatalDBError(code)) << code;
    }
    for (int code : {0, kest::db::errc::IndexOutOfDate, kest::db::errc::KeyViolation, kest::db::errc::EngineError}) {
        EXPECT_FALSE(IsFatalDBError(code)) << code;
    }
}

TEST(DBIUtils, CheckPathExistsShowsTheBoxAndHalts)
{
    TempFolder dir;
    QFile file(dir.file("KestSys.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    AppInfo.ProductName = QStringLiteral("Kest Pro");

    {
        ScriptedBoxes boxes;
        CheckPathExists(dir.path(), true);
        CheckPathExists(file.fileName(), false);
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
    const struct { QString path; bool isDirectory; QString kind; } missing[] = {
        {dir.file("gone"), true, "directory"},
        {dir.file("gone.ini"), false, "file"},
        {dir.path(), false, "file"},               // a directory where a file is wanted
        {file.fileName(), true, "directory"},      // and the other way round
    };
    for (const auto& c : missing) {
        SCOPED_TRACE(c.path.toStdString());
        ScriptedBoxes boxes;
        ExpectHalt expectHalt;
        EXPECT_THROW(CheckPathExists(c.path, c.isDirectory), HaltRequested);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Initialization Error"));
        EXPECT_EQ(boxes.shown()[0].text,
                  "Cannot Access " + c.kind + " :\r" + c.path
                      + "\r\rMake sure that the path is correct and \rthat your server is available.\r\r"
                        "Kest Pro cannot continue.");
    }
    AppInfo.ProductName.clear();
}

TEST(DBIUtils, LocalFoldersAreNotRemote)
{
    TempFolder dir;
    EXPECT_FALSE(IsRemoteDrive(dir.path()));
    EXPECT_FALSE(IsRemoteDrive(dir.file("not/yet/made")));
    EXPECT_FALSE(IsRemoteDrive(QString()));
}

TEST(DBIUtils, NetUserNameIsTheProcessLoginUpperCased)
{
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(GetNetUserName(), QString::fromLocal8Bit(pw->pw_name).toUpper());
}

TEST(DBIUtils, PathsAreCanonicalAndKeepTheirCase)
{
    TempFolder folder;
    const QString dir = QDir(folder.path()).canonicalPath();
    ASSERT_TRUE(QDir(dir).mkpath("Server/Data"));
    ASSERT_TRUE(QFile::link(dir + "/Server", dir + "/link"));

    const struct { const char* name; QString path, expected; } normalize[] = {
        {"empty stays empty", "", ""},
        {"dots resolved", dir + "/Server/./Data/../Data", dir + "/Server/Data"},
        {"backslashes read as separators", dir + "\\Server\\Data", dir + "/Server/Data"},
        {"symbolic link resolved", dir + "/link/Data", dir + "/Server/Data"},
        {"case never changed", dir + "/Server/MiXed.TXT", dir + "/Server/MiXed.TXT"},
        {"missing path cleaned", dir + "/Server//gone/../New", dir + "/Server/New"},
    };
    for (const auto& c : normalize) {
        EXPECT_EQ(NormalizePath(c.path), c.expected) << c.name;
    }

    const struct { const char* name; QString base, path, expected; } resolve[] = {
        {"base separator not doubled; name keeps its case", dir + "/Server/", "setup", dir + "/Server/setup"},
        {"base without separator", dir + "/Server", "Data", dir + "/Server/Data"},
        {"stored backslashes", dir + "\\Server\\", "Data\\..\\Default.qkp", dir + "/Server/Default.qkp"},
        {"absolute path ignores the base", "/elsewhere", dir + "/Server/Data/", dir + "/Server/Data"},
        {"empty path gives the base", dir + "/Server/", "", dir + "/Server"},
    };
    for (const auto& c : resolve) {
        EXPECT_EQ(ResolvePath(c.base, c.path), c.expected) << c.name;
    }
}
