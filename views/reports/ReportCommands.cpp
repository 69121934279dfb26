/*
 * Turns a snapshot of the report window's state into sets of commands, and the report's kind and
 * table name into the flags and page for the Data Properties dialog. The functions keep no state,
 * so a caller asks again after a change of its input. Commands() is the full range and the other
 * sets hold only members of it, so a command added to Enabled() belongs there too.
 */
#include "ReportCommands.h"

#include "data/tables/KestDB.h"
#include "views/lists/DataPropLogic.h"

using kest::commands::Cmd;

std::set<Cmd> TReportCommands::Commands()
{
    return {Cmd::Save,    Cmd::Send,    Cmd::Chart, Cmd::Sort,          Cmd::Filter,
            Cmd::Columns, Cmd::Records, Cmd::Table, Cmd::DataProperties};
}

std::set<Cmd> TReportCommands::ItemsOnly()
{
    return {Cmd::Save};
}

std::set<Cmd> TReportCommands::CrosstabOnly()
{
    return {Cmd::Table};
}

std::set<Cmd> TReportCommands::Enabled(const TReportCommandInput& In)
{
    std::set<Cmd> on;
    // A busy run gives the empty set at once, so even Save on a changed view is off.
    if (!In.Idle) {
        return on;
    }
    if (In.ViewChanged) {
        on.insert(Cmd::Save);
    }
    if (In.HasView) {
        on.insert({Cmd::Send, Cmd::Sort, Cmd::Filter, Cmd::Columns, Cmd::Records, Cmd::DataProperties});
    }
    if (In.HasView && In.Crosstab) {
        on.insert(Cmd::Table);
    }
    if (In.HasView && In.ChartWindows && IsLogTable(In.TableName)) {
        on.insert(Cmd::Chart);
    }
    return on;
}

bool TReportCommands::IsLogTable(const QString& TableName)
{
    return !TableName.isEmpty() && TableName.compare(tblLog, Qt::CaseInsensitive) == 0;
}

int TReportCommands::DataPropFlags(bool Crosstab, const QString& TableName)
{
    if (Crosstab) {
        return TDataPropLogic::dfFixedColumn | TDataPropLogic::dfLogTable;
    }
    int flags = 0;
    // For a name that differs from tblLog only in case, this test fails and the next one passes,
    // giving dfLogTable alone.
    if (TableName == tblLog) {
        flags |= TDataPropLogic::dfFixedColumn;
    }
    if (IsLogTable(TableName)) {
        flags |= TDataPropLogic::dfLogTable;
    }
    return flags;
}

bool TReportCommands::PassesDefaultColumns(bool Crosstab, const QString& TableName)
{
    return !Crosstab && TableName == tblLog;
}

int TReportCommands::PopupDataPage(bool Crosstab)
{
    return Crosstab ? TDataPropLogic::TabDefPage : TDataPropLogic::SortPage;
}

int TReportCommands::RepeatIntervalFor(const QString& ButtonName)
{
    if (ButtonName == QLatin1String("BtnPrior") || ButtonName == QLatin1String("BtnNext")) {
        return PageRepeatInterval;
    }
    return 0;
}
