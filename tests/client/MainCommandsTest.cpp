// The main window's command enabling, popup captions and the request a
// row stands for, as tables.

#include "client/main/MainCommands.h"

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

TEST(MainCommands, EnablingFollowsUserRowAndInstalledWindows)
{
    const QSet<QString> request = names({"OpenRequest1", "DetailsButton", "Details2", "ProjectTree1", "TreeButton",
                                         "ChangeHistory1"});
    const QSet<QString> detail =
        names({"ViewDetail1", "DetailButton", "ViewDetail2", "PrintDetail1", "PrintDetail2"});
    const QSet<QString> all = names({"ViewAllDetail1", "Send1"});
    const QSet<QString> windows = names({"OpenView1", "OpenButton", "SaveAs1", "SaveButton", "List1", "ListButton",
                                         "Crosstab1", "CrosstabButton", "Find1", "FindBtn"});
    const QSet<QString> properties = names({"Sort1", "SortButton", "Filter1", "FilterButton", "Columns1",
                                            "ColsButton", "Records1", "RecsButton", "DataProperties1"});
    const QSet<QString> reports = names({"PrintReport1", "PrintButton", "Report1", "ReportDesignButton"});
    const QSet<QString> charts = names({"Chart1", "ChartButton"});
    const QSet<QString> always = names({"PrinterSetup1"});
    const QSet<QString> entry = names({"NewRequest1", "NewButton"});
    struct Case {
        const char* name;
        TMainCommandInput in;
        QSet<QString> enabled;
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
    for (const QSet<QString>& set : {reports, charts}) {
        for (const QString& name : set) {
            EXPECT_TRUE(TMainCommands::Commands().contains(name)) << name.toStdString();
        }
    }
}

TEST(MainCommands, PopupCaptionsNameTheRequest)
{
    EXPECT_EQ(TMainCommands::PopupCaptions(true, "42"),
              (QStringList{"Open 42...", "View Detail 42...", "Print 42..."}));
    EXPECT_EQ(TMainCommands::PopupCaptions(false, "42"), (QStringList{"Open...", "View Detail...", "Print..."}));
}

TEST(MainCommands, OnlyANumberNamesARequest)
{
    EXPECT_EQ(TMainCommands::RequestNumber("17"), 17);
    EXPECT_EQ(TMainCommands::RequestNumber(" 3 "), 3);
    for (const char* text : {"", "Printer jams", "12a"}) {
        EXPECT_FALSE(TMainCommands::RequestNumber(text).has_value()) << text;
    }
}

TEST(MainCommands, QuickMenuCaptionsSayWhatAClickDoes)
{
    EXPECT_EQ(TMainCommands::QuickSortCaption(true), "Remove Sort");
    EXPECT_EQ(TMainCommands::QuickSortCaption(false), "Add Sort");
    EXPECT_EQ(TMainCommands::QuickFilterCaption(true), "Remove Filter");
    EXPECT_EQ(TMainCommands::QuickFilterCaption(false), "Add Filter");
}

} // namespace
