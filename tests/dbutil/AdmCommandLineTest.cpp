// The utility's command line: switches, the page it opens on, and the two
// reported mistakes (a value switch given last ends the start; an unknown
// switch is reported and skipped).

#include "dbutil/AdmCommandLine.h"
#include "tests/support/TestSeams.h"

#include <gtest/gtest.h>

namespace {
// Runs argument lists through the command line parser and compares the fields it fills, then
// checks startPage on its own, which turns a page number and the SQL flag into a page. parse()
// puts a program name in front, as in a real argument list, so the cases hold just the switches.
// The two mistake tests create their box and halt seams before parsing, so that the report lands
// in the test.
TAdmCommandLine parse(QStringList args)
{
    args.prepend(QStringLiteral("KestAdm"));
    return TAdmCommandLine::parse(args);
}
} // namespace

TEST(AdmCommandLine, SwitchesAndPages)
{
    struct Case {
        QStringList args;
        int page;
        bool autorun, compact, repair, daily, stop;
    };
    // A switch that names a task outweighs /T: /c with /T 3 still gives page 2, and /A with /T 3
    // gives page 1. /Repair turns compact on as well, and a page that is not a number falls back
    // to 1.
    const QList<Case> cases = {
        {{}, 1, false, false, false, false, false},
        {{"/T", "2"}, 2, false, false, false, false, false},
        {{"/tab", "3"}, 3, false, false, false, false, false},
        {{"/T", "x"}, 1, false, false, false, false, false},
        {{"/Repair"}, 2, false, true, true, false, false},
        {{"/c", "/T", "3"}, 2, false, true, false, false, false},
        {{"/A", "/T", "3", "/D", "/S"}, 1, true, false, false, true, true},
        {{"/Migrate"}, 1, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const TAdmCommandLine line = parse(c.args);
        const std::string name = c.args.join(' ').toStdString();
        EXPECT_EQ(line.pageNumber, c.page) << name;
        EXPECT_EQ(line.autorun, c.autorun) << name;
        EXPECT_EQ(line.compact, c.compact) << name;
        EXPECT_EQ(line.repair, c.repair) << name;
        EXPECT_EQ(line.daily, c.daily) << name;
        EXPECT_EQ(line.stopOnError, c.stop) << name;
    }
    // The backup folder holds a space: a value is one whole argument and must not be split again.
    const TAdmCommandLine values = parse({"/P", "/srv/kest", "/B", "/mnt/back up", "/F", "/srv/kest/Other.ini"});
    EXPECT_EQ(values.serverDir, "/srv/kest");
    EXPECT_EQ(values.backupDir, "/mnt/back up");
    EXPECT_EQ(values.settingsFile, "/srv/kest/Other.ini");
    EXPECT_EQ(parse({"/srv/kest/KestSys.ini"}).settingsFile, "/srv/kest/KestSys.ini");
}

TEST(AdmCommandLine, StartPageFollowsSqlMode)
{
    struct Case {
        int number;
        bool sql;
        TAdmPage page;
    };
    // With SQL on, the listed numbers all lead to ShutPage. Without it, 0 and 9 are out of range
    // and fall back to BackPage.
    const QList<Case> cases = {{0, false, BackPage}, {1, false, BackPage}, {2, false, CompRepPage}, {3, false, ShutPage},
                               {9, false, BackPage}, {1, true, ShutPage}, {2, true, ShutPage}, {3, true, ShutPage}};
    for (const Case& c : cases) {
        EXPECT_EQ(startPage(c.number, c.sql), c.page) << c.number << " sql " << c.sql;
    }
}

TEST(AdmCommandLine, ValueSwitchLastEndsTheStart)
{
    kest::test::ScriptedBoxes boxes;
    kest::test::ExpectHalt halt;
    EXPECT_THROW(parse({"/A", "/B"}), kest::test::HaltRequested);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Required Argument Missing");
    EXPECT_EQ(boxes.shown()[0].text, "Required Argument Missing: /B");
}

TEST(AdmCommandLine, UnknownSwitchIsReportedAndSkipped)
{
    kest::test::ScriptedBoxes boxes;
    // Had /X taken the next argument as its value, /T would be lost and the page would stay 1.
    const TAdmCommandLine line = parse({"/X", "/T", "2"});
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Invalid Argument");
    EXPECT_EQ(boxes.shown()[0].text, "Invalid Command Argument: /X");
    EXPECT_EQ(line.pageNumber, 2);
}
