// The program launcher: a real start, a program the system cannot find, and
// the failure texts whose case differs.

#include "dbutil/Exec.h"
#include "tests/support/TestSeams.h"

#include <gtest/gtest.h>

TEST(Exec, StartsARealProgramAndReportsOneItCannotFind)
{
    kest::setProgramStarter({}); // the system's own start for this case
    TExec exec;
    exec.SetProgName(QStringLiteral("/bin/true"));
    exec.SetWait(true); // kept, but Execute never waits
    exec.Execute();
    EXPECT_EQ(exec.Returncode(), 0);
    EXPECT_GE(exec.Instance(), 32);
    EXPECT_TRUE(exec.Message().isEmpty());

    exec.SetProgName(QStringLiteral("no-such-program-here"));
    exec.Execute();
    EXPECT_EQ(exec.Returncode(), 1);
    EXPECT_EQ(exec.Reasoncode(), 2);
    EXPECT_EQ(exec.Instance(), 0);
    EXPECT_EQ(exec.Message(), "File Not Found");
}

TEST(Exec, PassesParametersAsOneArgumentEach)
{
    kest::test::ProgramStartRecorder starts;
    TExec exec;
    exec.SetProgName(QStringLiteral("xdg-open"));
    exec.SetProgParams({QStringLiteral("/srv/kest data/Database.log; rm -rf x")});
    exec.Execute();
    ASSERT_EQ(starts.starts().size(), 1);
    EXPECT_EQ(starts.starts()[0].program, "xdg-open");
    EXPECT_EQ(starts.starts()[0].arguments, QStringList{"/srv/kest data/Database.log; rm -rf x"});
}

TEST(Exec, ReasonTexts)
{
    const QList<QPair<int, QString>> cases = {
        {0, "Out Of Memory"}, {8, "Out of Memory"}, {2, "File Not Found"}, {3, "Path Not Found"},
        {14, "No Association for File Type"}, {21, "Program Requires 32-bit Extensions"}, {31, "File Not Found"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(TExec::ReasonText(code), text) << code;
    }
}
