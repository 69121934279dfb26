// File writes under a file-size limit: each writer leaves the old file
// whole and reports the system's reason. The limit is set in a child
// process (a full disk fails the same writes with ENOSPC). Also: the
// replaced file keeps its permissions, and a link stays a link.

#include "platform/sys/AtomicFile.h"
#include "platform/sys/IniFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace kest::test {
namespace {

// A shared settings file of the usual size.
const QByteArray kOldSettings =
    "; Shared settings of the work-request tracker\r\n"
    "[Settings]\r\n"
    "DatabaseLevel=1\r\n"
    "DatabasePath=Database\r\n"
    "UseSQL=0\r\n"
    "MailEnabled=1\r\n"
    "FieldRenames=0\r\n"
    "\r\n"
    "[Templates]\r\n"
    "PrintTemplate=Default.htm\r\n"
    "MailTemplate=Default.htm\r\n"
    "NotifyTemplate=Default.htm\r\n"
    "TextTemplate=Default.txt\r\n"
    "\r\n"
    "[Mail]\r\n"
    "SMTPServer=mail.example.org\r\n"
    "SMTPPort=25\r\n"
    "From=tracker@example.org\r\n"
    "ReplyTo=helpdesk@example.org\r\n";

// A function cannot be handed to another process, so the parent passes the name and the child
// looks the writer up by it.
struct Writer {
    const char* name;
    std::function<void(const QString& path)> write;
};

// Each writer must really change kOldSettings, because the run without a limit expects different
// contents afterwards.
const Writer kWriters[] = {
    {"IniWriteString", [](const QString& p) { IniFile(p).WriteString("Settings", "DatabaseLevel", "2"); }},
    {"IniEraseSection", [](const QString& p) { IniFile(p).EraseSection("Templates"); }},
    {"WriteFileAtomically", [](const QString& p) { writeFileAtomically(p, QByteArray(2000, 'x')); }},
};

// A file that cannot be opened gives "<missing>", so it is not mistaken for an empty one.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Arguments: writer, file, size limit in bytes ("none": no limit).
KEST_TEST_CHILD(limitedSettingsWrite)
{
    // The exit code tells the parent what happened: 0 the write went through, 1 it threw and the
    // message is on standard output, 2 no writer has that name.
    for (const Writer& w : kWriters) {
        if (args[0] == QLatin1String(w.name)) {
            if (args[2] != QLatin1String("none")) {
                limitFileSize(args[2].toLongLong());
            }
            try {
                w.write(args[1]);
            } catch (const Exception& e) {
                std::printf("%s\n", qPrintable(e.Message));
                return 1;
            }
            return 0;
        }
    }
    return 2;
}

} // namespace

TEST(FileWritesUnderASizeLimit, EachSettingsWriterLeavesTheOldFileWholeAndReports)
{
    // Taken from the system, not written out, so that it matches the child's message whatever the
    // wording is here.
    const QString fileTooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    for (const Writer& w : kWriters) {
        // With 0 not even the first byte fits; with 100 a write can begin and then fail partway,
        // as each writer's new content is longer than that.
        for (const char* limit : {"none", "0", "100"}) {
            SCOPED_TRACE(std::string(w.name) + " with limit " + limit);
            // A new folder for each combination, so nothing left by one run can affect the next.
            TempFolder dir;
            const QString path = dir.file("KestSys.ini");
            putFile(path, kOldSettings);
            const ChildResult r = runChild("limitedSettingsWrite", {w.name, path, limit});
            if (QByteArray(limit) == "none") {
                // The writer does write: the limit is what stops it.
                EXPECT_EQ(r.exitCode, 0) << r.output.toStdString() << r.errors.toStdString();
                EXPECT_NE(contents(path), kOldSettings);
                continue;
            }
            EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
            EXPECT_TRUE(r.output.contains(fileTooLarge) && r.output.contains(path)) << r.output.toStdString();
            const QByteArray now = contents(path);
            // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not both
            // files in full.
            EXPECT_TRUE(now == kOldSettings) << "the old file has " << now.size() << " bytes of " << kOldSettings.size();
            // The Hidden filter is needed because the temporary files' names begin with a dot.
            EXPECT_EQ(QDir(dir.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden), QStringList());
        }
    }
}

TEST(AtomicFile, ReplacedFileKeepsItsPermissionsAndANewOneGetsTheUsualOnes)
{
    TempFolder dir;
    const QString shared = dir.file("shared.qkv");
    putFile(shared, "old");
    // 0640 is not what a new file gets under the common mask 022, which would be 0644, so keeping
    // it shows that the mode was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0640), 0);
    writeFileAtomically(shared, "new");
    EXPECT_EQ(contents(shared), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // umask can only be read by setting it, so the old mask is put back at once. With a mask of
    // 022 the new file below is expected to have 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0022);
    ::umask(mask);
    const QString fresh = dir.file("fresh.csv");
    writeFileAtomically(fresh, "a,b\r\n");
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

TEST(AtomicFile, ALinkStaysALinkAndItsTargetIsReplaced)
{
    TempFolder dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    // The target lies in another folder than the link, under the same file name, so the write has
    // to follow the link to reach it.
    const QString target = dir.file("real/Kest.ini");
    putFile(target, "[A]\nk=1\n");
    const QString link = dir.file("Kest.ini");
    ASSERT_TRUE(QFile::link(target, link));
    IniFile(link).WriteString("A", "k", "2");
    // Renaming a new file over the link itself would turn it into a plain file and leave k=1 in
    // the target.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(target), "[A]\nk=2\n");
}

TEST(AtomicFile, AnUncommittedOrFailedWriteLeavesNoTrace)
{
    TempFolder dir;
    const QString path = dir.file("report.qkr");
    putFile(path, "old report");
    {
        // The inner block destroys the writer without commit(), which must drop the half-written
        // content and its temporary file.
        AtomicFile file(path);
        file.write("half a new report");
    }   // dropped: a writer that failed before commit
    EXPECT_EQ(contents(path), "old report");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.qkr"});

    try {
        // The path is an existing folder, so the write must fail with the system's text for
        // EISDIR. FAIL() returns from the test and does not throw, so the catch below cannot
        // swallow it.
        writeFileAtomically(dir.path(), "x");
        FAIL() << "a folder was replaced";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message.contains(QString::fromLocal8Bit(std::strerror(EISDIR)))) << e.Message.toStdString();
    }
    EXPECT_THROW(writeFileAtomically(dir.file("no/such/folder/x.ini"), "x"), EFOpenError);
}

// Writers that overlap on one file: a later writer's sweep removes only
// what a dead writer left, never the temporary file of one still writing,
// which commits whole afterwards.
TEST(AtomicFile, ALaterWriterLeavesALiveWritersTemporaryFile)
{
    TempFolder dir;
    const QString path = dir.file("KestSys.ini");
    putFile(path, "old");
    // Named like a temporary file for KestSys.ini, but with no writer behind it, so the first
    // writer's sweep should take it.
    putFile(dir.file(".KestSys.ini.dead01.tmp"), "left by a killed writer");
    AtomicFile first(path);
    first.write("first");
    EXPECT_FALSE(QFileInfo::exists(dir.file(".KestSys.ini.dead01.tmp")));
    // A whole second write, sweep included, runs while the first writer is still open.
    writeFileAtomically(path, "second");
    ASSERT_TRUE(QFileInfo::exists(first.temporaryPath()));
    EXPECT_EQ(contents(path), "second");
    // The last commit wins: the file goes from "old" to "second" and then to "first", and no
    // temporary file remains.
    first.commit();
    EXPECT_EQ(contents(path), "first");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"KestSys.ini"});
}

} // namespace kest::test
