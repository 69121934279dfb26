// File writes under a file-size limit: each file the new-server tool
// writes over an older one leaves the older one whole and reports the
// system's reason. The limit is set in a child process.

#include "tools/NewServer.h"

#include "data/tables/KestDB.h"
#include "platform/sys/Exceptions.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace kest::tools;

namespace {

// One table of writers drives both sides. For each writer and limit the test puts an old file in a
// fresh folder and starts a child with the writer's name, the folder and the limit. The child
// finds the same entry, writes, and answers by exit code and printed message, after which the
// parent reads the folder back.
struct ToolWriter {
    const char* name;
    void (*write)(const QString& directory);
    QString file;   // below the directory
};

const ToolWriter kToolWriters[] = {
    {"SystemSettings", writeSystemSettings, SettingsFile},
    {"TabProfile", writeTabProfile, TabProfileFile},
    {"Templates", writeTemplates, PrintTemplateFolder + QStringLiteral("/Default.htm")},
};

// 644 bytes, well over the 100-byte limit, so an old file cut short at the limit cannot compare
// equal.
const QByteArray kOld = QByteArray("; an older file the tool writes over\n[Old]\n") + QByteArray(600, 'o') + "\n";

// Arguments: writer, server directory, size limit in bytes ("none": no limit).
KEST_TEST_CHILD(limitedToolWrite)
{
    useColumnNames();
    for (const ToolWriter& w : kToolWriters) {
        if (args[0] != QLatin1String(w.name)) {
            continue;
        }
        if (args[2] != QLatin1String("none")) {
            kest::test::limitFileSize(args[2].toLongLong());
        }
        try {
            w.write(args[1]);
        } catch (const Exception& e) {
            std::printf("%s\n", qPrintable(e.Message));
            return 1;
        }
        return 0;
    }
    // No writer has that name: a code apart from 1, so a wrong name cannot pass as a reported
    // write failure.
    return 2;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(FileWritesUnderASizeLimit, EachNewServerFileLeavesTheOldFileWholeAndReports)
{
    const QString fileTooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    for (const ToolWriter& w : kToolWriters) {
        // "none" is the control, showing that the write otherwise succeeds; 0 refuses the first
        // byte, while 100 lets a write begin and stops it partway.
        for (const char* limit : {"none", "0", "100"}) {
            SCOPED_TRACE(std::string(w.name) + " with limit " + limit);
            kest::test::TempFolder dir;
            const QString path = QDir(dir.path()).filePath(w.file);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            {
                // Leaving this block closes the file, so the old bytes are flushed before the
                // child starts.
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                ASSERT_EQ(f.write(kOld), kOld.size());
            }
            const kest::test::ChildResult r = kest::test::runChild("limitedToolWrite", {w.name, dir.path(), limit});
            if (QByteArray(limit) == "none") {
                EXPECT_EQ(r.exitCode, 0) << r.output.toStdString() << r.errors.toStdString();
                EXPECT_NE(contents(path), kOld);
                continue;
            }
            EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
            EXPECT_TRUE(r.output.contains(fileTooLarge) && r.output.contains(path)) << r.output.toStdString();
            const QByteArray now = contents(path);
            EXPECT_TRUE(now == kOld) << "the old file has " << now.size() << " bytes of " << kOld.size();
            // Hidden is needed to list temporary files whose names start with a dot.
            EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden), QStringList());
        }
    }
}
