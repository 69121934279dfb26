// File writes under a file-size limit: each writer of the data layer (a
// settings write, a view save, an export) leaves the old file whole and
// reports the system's reason. The limit is set in a child process; a full
// disk fails the same writes with ENOSPC.

#include "data/routines/FieldRoutines.h"
#include "data/settings/IniMemo.h"
#include "data/views/FilterTable.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/JournalMode.h"
#include "platform/db/Table.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace kest::test {
namespace {

// An earlier file of a few kilobytes: settings, views and an export alike
// are replaced whole, so one old text serves every writer.
QByteArray oldFile()
{
    QByteArray text = "[Settings]\r\nDatabaseLevel=1\r\n\r\n[Tab1:Table]\r\nTableName=Log\r\nIndexName=PRI_IDX\r\n"
                      "\r\n[Tab1:Fields]\r\n";
    for (int i = 0; i < 120; ++i) {
        text += "Field" + QByteArray::number(i) + "=1=Label of field " + QByteArray::number(i) + "\r\n";
    }
    return text;
}

// Reports a writer's failure on standard output; true when it wrote.
using Write = std::function<bool(const QString& path, const std::function<void()>& limit)>;

struct Writer {
    const char* name;
    Write write;
};

bool saveView(const QString& path, const std::function<void()>& limit)
{
    TFilterTable view;
    view.SetDatabaseName("Work");
    view.SetTableName("Log");
    view.SetIndexFieldNames("ID");
    view.Sorts = QStringList{"Priority", "ID"};
    view.Filters.AddValue("Status", "Open");
    view.TitleLines = QStringList{"Open work"};
    TIniMemo memo(path);
    limit();
    return view.SaveToIni(&memo, "Tab1");   // a failure shows its box
}

bool exportItems(const QString& path, const std::function<void()>& limit)
{
    QTemporaryDir folder;
    TDatabase db;
    db.SetDatabaseName("Work");
    db.SetDirectory(folder.path());
    db.CreateDatabase(kest::db::JournalMode::WriteAhead);
    TTable t;
    t.SetDatabaseName("Work");
    t.SetTableName("Items");
    t.FieldDefs().Add("Name", ftString, 40);
    t.FieldDefs().Add("Count", ftInteger);
    t.CreateTable();
    t.Open();
    for (int i = 0; i < 200; ++i) {
        t.Append();
        t.Fields(0)->SetValue(QStringLiteral("item %1").arg(i));
        t.Fields(1)->SetValue(i);
        t.Post();
    }
    limit();
    return ExportCSVFile(t, path);
}

const Writer kWriters[] = {
    {"SettingsWrite",
     [](const QString& path, const std::function<void()>& limit) {
         TIniMemo ini(path);
         limit();
         ini.WriteString("Settings", "DatabaseLevel", "2");
         return true;
     }},
    {"ViewSave", saveView},
    {"CsvExport", exportItems},
};

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Arguments: writer, file, size limit in bytes ("none": no limit).
KEST_TEST_CHILD(limitedDataWrite)
{
    for (const Writer& w : kWriters) {
        if (args[0] != QLatin1String(w.name)) {
            continue;
        }
        const auto limit = [&] {
            if (args[2] != QLatin1String("none")) {
                limitFileSize(args[2].toLongLong());
            }
        };
        try {
            return w.write(args[1], limit) ? 0 : 1;
        } catch (const Exception& e) {
            std::printf("%s\n", qPrintable(e.Message));
            return 1;
        }
    }
    return 2;
}

} // namespace

TEST(FileWritesUnderASizeLimit, EachDataWriterLeavesTheOldFileWholeAndReports)
{
    const QString fileTooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QByteArray old = oldFile();
    for (const Writer& w : kWriters) {
        for (const char* limit : {"none", "0", "100"}) {
            SCOPED_TRACE(std::string(w.name) + " with limit " + limit);
            TempFolder dir;
            const QString path = dir.file("Shared.qkv");
            {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                ASSERT_EQ(f.write(old), old.size());
            }
            const ChildResult r = runChild("limitedDataWrite", {w.name, path, limit});
            if (QByteArray(limit) == "none") {
                // The writer does write: the limit is what stops it.
                EXPECT_EQ(r.exitCode, 0) << r.output.toStdString() << r.errors.toStdString();
                EXPECT_NE(contents(path), old);
                continue;
            }
            EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
            EXPECT_TRUE(r.output.contains(fileTooLarge) && r.output.contains(path)) << r.output.toStdString();
            const QByteArray now = contents(path);
            EXPECT_TRUE(now == old) << "the old file has " << now.size() << " bytes of " << old.size();
            EXPECT_EQ(QDir(dir.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden), QStringList());
        }
    }
}

} // namespace kest::test
