// Many writers on one file: programs writing keys and programs saving views
// into one shared file at once. Every write a program was told succeeded is
// in the file at the end.

#include "data/views/FilterTable.h"
#include "data/settings/IniMemo.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSeams.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kest::test {
namespace {

constexpr int KeysEach = 150;
constexpr int ViewsEach = 25;

// Arguments: file, key prefix. Writes "<prefix><i>=<i>" into [Shared].
KEST_TEST_CHILD(writeSharedKeys)
{
    TIniMemo ini(args[0]);
    for (int i = 0; i < KeysEach; ++i) {
        ini.WriteString("Shared", args[1] + QString::number(i), QString::number(i));
    }
    return 0;
}

// Arguments: file, view prefix. Saves views "<prefix><i>", each titled by its prefix.
KEST_TEST_CHILD(saveSharedViews)
{
    TIniMemo ini(args[0]);
    for (int i = 0; i < ViewsEach; ++i) {
        const QString prefix = args[1] + QString::number(i);
        TFilterTable view;
        view.SetDatabaseName("Work");
        view.SetTableName("Log");
        view.Sorts = QStringList{"ID"};
        view.Filters.AddValue("Status", prefix);
        view.TitleLines = QStringList{prefix};
        if (!view.SaveToIni(&ini, prefix)) {
            return 1;
        }
    }
    return 0;
}

} // namespace

TEST(ManyWritersOnOneFile, KeysAndViewsFromSeveralProcessesAreNeverLost)
{
    TempFolder dir;
    const QString path = dir.file("Shared.qkp");
    const struct {
        const char* child;
        const char* prefix;
    } writers[] = {{"writeSharedKeys", "first"}, {"writeSharedKeys", "second"},
                   {"saveSharedViews", "Mine"}, {"saveSharedViews", "Theirs"}};
    std::vector<std::unique_ptr<QProcess>> running;
    for (const auto& w : writers) {
        running.push_back(std::make_unique<QProcess>());
        startChild(*running.back(), w.child, {path, w.prefix});
    }
    for (auto& p : running) {
        ASSERT_TRUE(p->waitForFinished(120000));
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString() << p->readAllStandardError().toStdString();
    }

    TIniMemo ini(path);
    for (const char* prefix : {"first", "second"}) {
        for (int i = 0; i < KeysEach; ++i) {
            EXPECT_EQ(ini.ReadString("Shared", prefix + QString::number(i)), QString::number(i)) << prefix << i;
        }
    }
    for (const char* prefix : {"Mine", "Theirs"}) {
        for (int i = 0; i < ViewsEach; ++i) {
            const QString view = prefix + QString::number(i);
            EXPECT_EQ(ini.ReadString(view + ":Table", "TitleLine.0"), view);
            EXPECT_EQ(ini.ReadString(view + ":Table", "TableName"), "Log") << view.toStdString();
            QStringList sorts;
            ini.ReadSection(view + ":Sorts", sorts);
            EXPECT_EQ(sorts, QStringList{"ID"}) << view.toStdString();
        }
    }
}

} // namespace kest::test
