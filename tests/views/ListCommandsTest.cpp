// The list and crosstab windows' command enabling as a table of mode,
// permission and rows.

#include "views/lists/ListCommands.h"

#include <gtest/gtest.h>

namespace {

QSet<QString> names(std::initializer_list<const char*> list)
{
    QSet<QString> set;
    for (const char* name : list) {
        set.insert(QString::fromLatin1(name));
    }
    return set;
}

TEST(ListCommands, EnablingByModePermissionAndRows)
{
    const QSet<QString> always = names({"Find1", "FindBtn", "Crosstab1", "CrosstabButton"});
    const QSet<QString> entry = names({"NewRequest1", "NewButton"});
    const QSet<QString> request = names({"OpenRequest1", "DetailsButton", "ProjectTree1", "TreeButton",
                                         "ChangeHistory1", "ViewDetail1", "DetailButton", "ViewDetail2",
                                         "PrintDetail1", "PrintDetail2"});
    const QSet<QString> all = names({"ViewAllDetail1", "ViewAllDetail2", "Send1"});
    const QSet<QString> drill = names({"ViewDetail1", "DetailButton", "ViewDetail2"}) + all;
    // IsList, WindowEnabled, PermissionLevel, HasRecords, CurrentID, WorkRequests, ViewChanged, DetailView.
    struct Case {
        const char* name;
        TListCommandInput in;
        QSet<QString> enabled;
    } cases[] = {
        {"user, empty list", {true, true, 0, false, "", true, false, true}, always + entry},
        {"user on a request", {true, true, 0, true, "5", true, false, true}, always + entry + request + all},
        {"guest on a request", {true, true, -1, true, "5", true, false, true}, always + request + all},
        {"disabled window", {true, false, 2, false, "", true, false, true}, always},
        {"row without a number", {true, true, 0, true, "", true, false, true}, always + entry + all},
        {"another table's rows", {true, true, 0, true, "5", false, false, true}, always + entry + all},
        {"changed list", {true, true, 0, false, "", true, true, true}, always + entry + names({"Save1"})},
        {"crosstab", {false, true, 0, true, "", true, false, true}, drill},
        {"changed crosstab", {false, true, 0, true, "", true, true, true}, drill + names({"Save1"})},
        {"empty crosstab", {false, true, 0, false, "", true, false, true}, {}},
        {"crosstab without the detail view", {false, true, 0, true, "", true, false, false}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TListCommands::Enabled(c.in), c.enabled) << c.name;
    }
}

// Report and chart commands follow their windows' presence, in both modes.
TEST(ListCommands, ReportAndChartCommandsNeedTheirWindows)
{
    const QStringList reports = TListCommands::ReportCommands();
    const QStringList charts = TListCommands::ChartCommands();
    for (const bool list : {true, false}) {
        struct Case {
            bool reportWindows;
            bool chartWindows;
        } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
        for (const Case& c : cases) {
            TListCommandInput in{list, true, 9, true, "1", true, true, true, c.reportWindows, c.chartWindows};
            const QSet<QString> enabled = TListCommands::Enabled(in);
            for (const QString& name : reports) {
                EXPECT_TRUE(TListCommands::Commands().contains(name));
                EXPECT_EQ(enabled.contains(name), c.reportWindows) << name.toStdString() << " list " << list;
            }
            for (const QString& name : charts) {
                EXPECT_TRUE(TListCommands::Commands().contains(name));
                EXPECT_EQ(enabled.contains(name), c.chartWindows) << name.toStdString() << " list " << list;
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
    in.HasRecords = false;
    EXPECT_EQ(TListCommands::PopupCaptions(in), (QStringList{"Open...", "View Detail...", "Print..."}));
}

} // namespace
