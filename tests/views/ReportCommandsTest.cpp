// The report window's command table: what is enabled for each kind of
// report and state, how Data Properties is opened for the report's view,
// and which page buttons repeat.

#include "data/tables/KestDB.h"
#include "views/lists/DataPropLogic.h"
#include "views/reports/ReportCommands.h"

#include <gtest/gtest.h>

namespace {

using kest::commands::Cmd;
using Cmds = std::set<Cmd>;

// Set union, so that an expected row can be written as data + chart + save. The left operand is a
// copy that is filled and returned, which keeps the named sets below unchanged for the next row.
Cmds operator+(Cmds a, const Cmds& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

TEST(ReportCommands, EnabledByKindAndState)
{
    // Expected in full for an idle window that has a view. The other named sets are added to it
    // when their own condition holds.
    const Cmds data = {Cmd::Send, Cmd::Sort, Cmd::Filter, Cmd::Columns, Cmd::Records, Cmd::DataProperties};
    const Cmds table = {Cmd::Table};
    const Cmds chart = {Cmd::Chart};
    const Cmds save = {Cmd::Save};
    struct Case {
        const char* name;
        TReportCommandInput in;
        Cmds expected;
    };
    // Turns a row's positional values into named input fields. The five flags read in this order:
    // view, crosstab, idle, changed, chart windows, with the table name after the second.
    auto in = [](bool HasView, bool Crosstab, const QString& Table, bool Idle, bool Changed, bool Charts) {
        TReportCommandInput i;
        i.HasView = HasView;
        i.Crosstab = Crosstab;
        i.TableName = Table;
        i.Idle = Idle;
        i.ViewChanged = Changed;
        i.ChartWindows = Charts;
        return i;
    };
    const QString log = tblLog;
    // Each flag is shown to matter by a row that differs in it. The People row has chart windows
    // and still expects no Chart, so the table name decides that; the upper-case row shows that
    // the comparison ignores case. In the busy row all else would allow commands, and Idle being
    // false empties the set.
    const Case cases[] = {
        {"no report yet", in(false, false, QString(), true, false, true), {}},
        {"list of work requests", in(true, false, log, true, false, true), data + chart},
        {"work requests named in other case", in(true, false, log.toUpper(), true, false, true), data + chart},
        {"list of a lookup table: no chart", in(true, false, QStringLiteral("People"), true, false, true), data},
        {"crosstab of work requests", in(true, true, log, true, false, true), data + table + chart},
        {"chart windows not installed", in(true, true, log, true, false, false), data + table},
        {"changed view can be saved", in(true, false, log, true, true, true), data + chart + save},
        {"busy: nothing", in(true, true, log, false, true, true), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Cmds on = TReportCommands::Enabled(c.in);
        EXPECT_EQ(on, c.expected);
        // An enabled command that the command table does not list would have no entry to act on,
        // so the two are compared for each row.
        for (Cmd command : on) {
            EXPECT_TRUE(TReportCommands::Commands().contains(command));
        }
    }
    EXPECT_EQ(TReportCommands::CrosstabOnly(), table);
    EXPECT_EQ(TReportCommands::ItemsOnly(), save) << "the Save button saves any time";
}

TEST(ReportCommands, DataPropertiesFlagsColumnsAndPopupPage)
{
    const int fixed = TDataPropLogic::dfFixedColumn;
    const int logTable = TDataPropLogic::dfLogTable;
    struct Case {
        const char* name;
        bool crosstab;
        QString table;
        int flags;
        bool defaultColumns;
        int popupPage;
    };
    // A list gets the fixed column and the default columns on an exact table name, but the log
    // table flag in any case of letters. So tblLog.toUpper() gives logTable alone, and People
    // gives 0.
    const Case cases[] = {
        {"crosstab", true, tblLog, fixed | logTable, false, TDataPropLogic::TabDefPage},
        {"list named exactly", false, tblLog, fixed | logTable, true, TDataPropLogic::SortPage},
        {"list named in other case", false, tblLog.toUpper(), logTable, false, TDataPropLogic::SortPage},
        {"list of another table", false, QStringLiteral("People"), 0, false, TDataPropLogic::SortPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TReportCommands::DataPropFlags(c.crosstab, c.table), c.flags);
        EXPECT_EQ(TReportCommands::PassesDefaultColumns(c.crosstab, c.table), c.defaultColumns);
        EXPECT_EQ(TReportCommands::PopupDataPage(c.crosstab), c.popupPage);
    }
}

TEST(ReportCommands, OnlyPriorAndNextRepeatEveryQuarterSecond)
{
    // A result of 0 means that the button does not repeat.
    EXPECT_EQ(TReportCommands::RepeatIntervalFor(QStringLiteral("BtnPrior")), 250);
    EXPECT_EQ(TReportCommands::RepeatIntervalFor(QStringLiteral("BtnNext")), 250);
    EXPECT_EQ(TReportCommands::RepeatIntervalFor(QStringLiteral("btnFirst")), 0);
    EXPECT_EQ(TReportCommands::RepeatIntervalFor(QStringLiteral("BtnLast")), 0);
}

} // namespace
