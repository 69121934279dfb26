/*
 * Works out from a plain snapshot of the window which commands are on, without keeping any state.
 * Enabled starts from an empty set and adds groups whose conditions hold, so a command it does not
 * add counts as off. Commands is the full range: whatever Enabled can return is also listed there,
 * and a new command has to go into both.
 */
#include "ListCommands.h"

#include "client/main/MainCommands.h"

using kest::commands::Cmd;

std::set<Cmd> TListCommands::Commands()
{
    return {Cmd::NewRequest,  Cmd::OpenRequest, Cmd::Details2,      Cmd::ViewDetail,     Cmd::ViewDetail2,
            Cmd::ViewAllDetail, Cmd::ViewAllDetail2, Cmd::Send,      Cmd::PrintDetail,    Cmd::PrintDetail2,
            Cmd::Save,        Cmd::Find,        Cmd::ProjectTree,   Cmd::ChangeHistory,  Cmd::Crosstab,
            Cmd::CellList,    Cmd::PrintReport, Cmd::Report,        Cmd::Chart,          Cmd::Sort,
            Cmd::Filter,      Cmd::Columns,     Cmd::Records,       Cmd::Table,          Cmd::DataProperties};
}

std::set<Cmd> TListCommands::ItemsOnly()
{
    return {Cmd::Save};
}

std::set<Cmd> TListCommands::ReportCommands()
{
    return {Cmd::PrintReport, Cmd::Report};
}

std::set<Cmd> TListCommands::ChartCommands()
{
    return {Cmd::Chart};
}

std::set<Cmd> TListCommands::Enabled(const TListCommandInput& In)
{
    std::set<Cmd> on;
    auto add = [&on](bool When, std::initializer_list<Cmd> Commands) {
        if (When) {
            on.insert(Commands);
        }
    };
    add(In.ViewChanged, {Cmd::Save});
    add(In.ReportWindows, {Cmd::PrintReport, Cmd::Report});
    add(In.ChartWindows, {Cmd::Chart});
    // The Data Properties pages edit the view shown.
    add(In.ViewOpen && In.WindowEnabled,
        {Cmd::Sort, Cmd::Filter, Cmd::Columns, Cmd::Records, Cmd::Table, Cmd::DataProperties});
    // The crosstab branch returns early, so list commands such as Find, Crosstab and NewRequest
    // stay off there; CellList is on only in this branch.
    if (!In.IsList) {
        // The cell's and the source's records, and the summary by mail.
        add(In.ViewOpen && In.WindowEnabled && In.HasRecords, {Cmd::CellList});
        add(In.HasRecords && In.DetailView,
            {Cmd::ViewDetail, Cmd::ViewDetail2, Cmd::ViewAllDetail, Cmd::ViewAllDetail2, Cmd::Send});
        return on;
    }
    // Commands on a single request need a current row whose ID yields a request number; having
    // rows is not enough.
    const bool request =
        In.WorkRequests && In.HasRecords && TMainCommands::RequestNumber(In.CurrentID).has_value();
    // Level 0 and above may create requests, which leaves out a Guest at -1. No rows are needed.
    add(In.WindowEnabled && In.PermissionLevel >= 0, {Cmd::NewRequest});
    add(request, {Cmd::OpenRequest, Cmd::Details2, Cmd::ProjectTree, Cmd::ChangeHistory});
    add(request && In.DetailView, {Cmd::ViewDetail, Cmd::ViewDetail2, Cmd::PrintDetail, Cmd::PrintDetail2});
    add(In.HasRecords && In.DetailView, {Cmd::ViewAllDetail, Cmd::ViewAllDetail2, Cmd::Send});
    // These two need nothing but a list window, so they are on even with no view open.
    add(true, {Cmd::Find, Cmd::Crosstab});
    return on;
}

QStringList TListCommands::PopupCaptions(const TListCommandInput& In)
{
    return TMainCommands::PopupCaptions(In.HasRecords, In.CurrentID);
}
