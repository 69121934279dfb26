// The list and crosstab windows' command enabling as a table of mode,
// permission, view and rows.

#include "views/lists/ListCommands.h"

#include <gtest/gtest.h>

namespace {

using kest::commands::Cmd;
using Cmds = std::set<Cmd>;

// Set union. The left operand is taken by value, so the named sets it is called with stay
// unchanged, and a command in both sets is kept once, so overlapping sets can be added freely.
Cmds operator+(Cmds a, const Cmds& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// Lists a set for failure messages in the order of the Cmd values, each followed by a space. A
// command without a menu item text is listed by its button text instead.
std::string names(const Cmds& commands)
{
    std::string text;
    for (Cmd c : commands) {
        text += kest::commands::Command(c).Item ? kest::commands::Command(c).Item : kest::commands::Command(c).Button;
        text += ' ';
    }
    return text;
}

TEST(ListCommands, EnablingByModePermissionViewAndRows)
{
    // The expected results are sums of these groups. A busy list window is left with this group
    // alone, while a crosstab's rows do not include it.
    const Cmds always = {Cmd::Find, Cmd::Crosstab};
    const Cmds entry = {Cmd::NewRequest};
    const Cmds data = {Cmd::Sort, Cmd::Filter, Cmd::Columns, Cmd::Records, Cmd::Table, Cmd::DataProperties};
    const Cmds request = {Cmd::OpenRequest, Cmd::Details2,    Cmd::ProjectTree, Cmd::ChangeHistory,
                          Cmd::ViewDetail,  Cmd::ViewDetail2, Cmd::PrintDetail, Cmd::PrintDetail2};
    const Cmds all = {Cmd::ViewAllDetail, Cmd::ViewAllDetail2, Cmd::Send};
    // What a crosstab with records offers for the requests behind it. It stays enabled in a busy
    // crosstab, where the data group is gone.
    const Cmds drill = Cmds{Cmd::ViewDetail, Cmd::ViewDetail2} + all;
    // Packs one table row into the input, with the arguments in the order of the designated fields
    // below. ReportWindows and ChartWindows are left at their defaults here, as the next test
    // covers them.
    const auto in = [](bool list, bool enabled, int level, bool open, bool rows, const char* id, bool log,
                       bool changed, bool detail) {
        return TListCommandInput{.IsList = list, .WindowEnabled = enabled, .PermissionLevel = level,
                                 .ViewOpen = open, .HasRecords = rows, .CurrentID = QString::fromLatin1(id),
                                 .WorkRequests = log, .ViewChanged = changed, .DetailView = detail};
    };
    struct Case {
        const char* name;
        TListCommandInput in;
        // The complete expected set, not a minimum. For example, the guest's level of -1 differs
        // from the user's 0 by the loss of NewRequest alone, and an empty CurrentID takes away the
        // request group but leaves the View All commands and Send.
        Cmds enabled;
    } cases[] = {
        {"user, empty list", in(true, true, 0, true, false, "", true, false, true), always + entry + data},
        {"user on a request", in(true, true, 0, true, true, "5", true, false, true),
         always + entry + data + request + all},
        {"guest on a request", in(true, true, -1, true, true, "5", true, false, true), always + data + request + all},
        {"busy window", in(true, false, 2, true, false, "", true, false, true), always},
        {"view not open", in(true, true, 0, false, false, "", true, false, true), always + entry},
        {"row without a number", in(true, true, 0, true, true, "", true, false, true), always + entry + data + all},
        {"another table's rows", in(true, true, 0, true, true, "5", false, false, true), always + entry + data + all},
        {"changed list", in(true, true, 0, true, false, "", true, true, true), always + entry + data + Cmds{Cmd::Save}},
        {"crosstab", in(false, true, 0, true, true, "", true, false, true), data + drill + Cmds{Cmd::CellList}},
        {"changed crosstab", in(false, true, 0, true, true, "", true, true, true),
         data + drill + Cmds{Cmd::CellList, Cmd::Save}},
        {"busy crosstab", in(false, false, 0, true, true, "", true, false, true), drill},
        {"empty crosstab", in(false, true, 0, true, false, "", true, false, true), data},
        {"crosstab without the detail view", in(false, true, 0, true, true, "", true, false, false),
         data + Cmds{Cmd::CellList}},
    };
    const Cmds decided = TListCommands::Commands();
    for (const Case& c : cases) {
        const Cmds on = TListCommands::Enabled(c.in);
        // Comparing whole sets catches a command wrongly enabled as well as one that is missing.
        EXPECT_EQ(on, c.enabled) << c.name << ": " << names(on);
        for (Cmd command : on) {
            // Enabled may return just those commands that Commands() lists, so a command newly
            // enabled there has to be listed too.
            EXPECT_TRUE(decided.contains(command)) << c.name;
        }
    }
}

// Report and chart commands follow their windows' presence, in both modes.
TEST(ListCommands, ReportAndChartCommandsNeedTheirWindows)
{
    const Cmds reports = TListCommands::ReportCommands();
    const Cmds charts = TListCommands::ChartCommands();
    for (const bool list : {true, false}) {
        // All four combinations, so that a report command that followed the chart windows, or the
        // reverse, would fail in one of them.
        struct Case {
            bool reportWindows;
            bool chartWindows;
        } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
        for (const Case& c : cases) {
            // The other inputs set here are as permissive as they can be, with an open, changed
            // view that has records and a high permission level, so a command that is off is off
            // because of its window.
            const TListCommandInput in{.IsList = list, .PermissionLevel = 9, .ViewOpen = true, .HasRecords = true,
                                       .CurrentID = "1", .ViewChanged = true, .DetailView = true,
                                       .ReportWindows = c.reportWindows, .ChartWindows = c.chartWindows};
            const Cmds enabled = TListCommands::Enabled(in);
            for (Cmd command : reports) {
                EXPECT_TRUE(TListCommands::Commands().contains(command));
                // Checks both directions: enabled when the windows are there, disabled when they
                // are not.
                EXPECT_EQ(enabled.contains(command), c.reportWindows) << names({command}) << " list " << list;
            }
            for (Cmd command : charts) {
                EXPECT_TRUE(TListCommands::Commands().contains(command));
                EXPECT_EQ(enabled.contains(command), c.chartWindows) << names({command}) << " list " << list;
            }
        }
    }
}

TEST(ListCommands, PopupCaptionsOfAnEmptyAndAFullList)
{
    TListCommandInput in;
    in.HasRecords = true;
    in.CurrentID = "8";
    EXPECT_EQ(TListCommands::PopupCaptions(in), (QStringList{"Open 8...", "View Detail 8...", "Print 8..."}));
    // CurrentID is still "8" here, so it is the lack of records that drops the number from the
    // captions, not an empty ID.
    in.HasRecords = false;
    EXPECT_EQ(TListCommands::PopupCaptions(in), (QStringList{"Open...", "View Detail...", "Print..."}));
}

} // namespace
