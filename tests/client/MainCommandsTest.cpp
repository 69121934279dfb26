// The main window's command enabling, popup captions and the request a
// row stands for, as tables.

#include "client/main/MainCommands.h"

#include <gtest/gtest.h>

namespace {

using kest::commands::Cmd;
using Cmds = std::set<Cmd>;

// Left is a copy, so the named sets in the test stay as they are and can be added in several rows.
// A command that is in both sets appears once, as in any std::set.
Cmds operator+(Cmds Left, const Cmds& Right)
{
    Left.insert(Right.begin(), Right.end());
    return Left;
}

// Each row gives the exact set expected, so a command enabled too many fails just like one
// missing. The row without a number shows the finer rule: request and detail commands need the
// number, while ViewAllDetail and Send need only a row.
TEST(MainCommands, EnablingFollowsUserRowAndInstalledWindows)
{
    const Cmds request{Cmd::OpenRequest, Cmd::Details2, Cmd::ProjectTree, Cmd::ChangeHistory};
    const Cmds detail{Cmd::ViewDetail, Cmd::ViewDetail2, Cmd::PrintDetail, Cmd::PrintDetail2};
    const Cmds all{Cmd::ViewAllDetail, Cmd::Send};
    const Cmds windows{Cmd::OpenView, Cmd::SaveAs, Cmd::List, Cmd::Crosstab, Cmd::Find};
    const Cmds properties{Cmd::Sort, Cmd::Filter, Cmd::Columns, Cmd::Records, Cmd::DataProperties};
    const Cmds reports{Cmd::PrintReport, Cmd::Report};
    const Cmds charts{Cmd::Chart};
    const Cmds always{Cmd::PrinterSetup};
    const Cmds entry{Cmd::NewRequest};
    // Rows with six values leave the last two members of the input to their defaults; only the
    // report and chart rows set them.
    struct Case {
        const char* name;
        TMainCommandInput in;
        Cmds enabled;
    } cases[] = {
        {"guest on an empty view, nothing installed", {false, false, "", false, false, false}, always},
        {"user on an empty view", {true, false, "", true, true, true}, always + entry + windows + properties},
        {"user on a request", {true, true, "12", true, true, true},
         always + entry + request + detail + all + windows + properties},
        {"guest on a request", {false, true, "12", true, true, false}, always + request + detail + all + windows},
        {"a row without a number", {true, true, "", true, true, false}, always + entry + all + windows},
        {"no detail view", {true, true, "7", false, false, false}, always + entry + request},
        {"report window only", {true, false, "", false, false, false, true, false}, always + entry + reports},
        {"chart window only, as a guest", {false, true, "3", false, false, false, false, true},
         always + request + charts},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TMainCommands::Enabled(c.in), c.enabled) << c.name;
    }
    // The report and chart commands must also be in the full command list, not only in what
    // Enabled returns.
    for (const Cmds& set : {reports, charts}) {
        for (const Cmd command : set) {
            EXPECT_TRUE(TMainCommands::Commands().contains(command)) << int(command);
        }
    }
}

TEST(MainCommands, PopupCaptionsNameTheRequest)
{
    // The first argument decides whether the number is shown: with false, the same "42" is left
    // out of all three captions.
    EXPECT_EQ(TMainCommands::PopupCaptions(true, "42"),
              (QStringList{"Open 42...", "View Detail 42...", "Print 42..."}));
    EXPECT_EQ(TMainCommands::PopupCaptions(false, "42"), (QStringList{"Open...", "View Detail...", "Print..."}));
}

TEST(MainCommands, OnlyANumberNamesARequest)
{
    EXPECT_EQ(TMainCommands::RequestNumber("17"), 17);
    EXPECT_EQ(TMainCommands::RequestNumber(" 3 "), 3);
    // The text must be a number as a whole: "12a" gives no value rather than 12, and empty text
    // gives no value rather than 0.
    for (const char* text : {"", "Printer jams", "12a"}) {
        EXPECT_FALSE(TMainCommands::RequestNumber(text).has_value()) << text;
    }
}

TEST(MainCommands, QuickMenuCaptionsSayWhatAClickDoes)
{
    // The argument is the present state and the caption is the opposite action, so true gives
    // "Remove".
    EXPECT_EQ(TMainCommands::QuickSortCaption(true), "Remove Sort");
    EXPECT_EQ(TMainCommands::QuickSortCaption(false), "Add Sort");
    EXPECT_EQ(TMainCommands::QuickFilterCaption(true), "Remove Filter");
    EXPECT_EQ(TMainCommands::QuickFilterCaption(false), "Add Filter");
}

} // namespace
