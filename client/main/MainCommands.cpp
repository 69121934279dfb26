/*
 * Works out which main-window commands are enabled and what the popup and quick menus say, without
 * touching a widget. Enabled turns the input flags into a set of commands and relies on
 * RequestNumber to tell whether the current row stands for a request. Nothing is stored between
 * calls, so a result depends on the arguments alone.
 */
#include "MainCommands.h"

using kest::commands::Cmd;

// Keep in step with Enabled: a command listed here without a rule there never comes out enabled.
std::set<Cmd> TMainCommands::Commands()
{
    return {Cmd::NewRequest, Cmd::OpenRequest, Cmd::ViewDetail, Cmd::ViewAllDetail, Cmd::OpenView, Cmd::SaveAs,
            Cmd::PrinterSetup, Cmd::PrintDetail, Cmd::PrintReport, Cmd::Send, Cmd::List, Cmd::Crosstab, Cmd::Report,
            Cmd::Chart, Cmd::Find, Cmd::ProjectTree, Cmd::ChangeHistory, Cmd::Sort, Cmd::Filter, Cmd::Columns,
            Cmd::Records, Cmd::Details2, Cmd::ViewDetail2, Cmd::PrintDetail2, Cmd::DataProperties};
}

std::set<Cmd> TMainCommands::Enabled(const TMainCommandInput& In)
{
    std::set<Cmd> on{Cmd::PrinterSetup};
    auto add = [&on](bool When, std::initializer_list<Cmd> Commands) {
        if (When) {
            on.insert(Commands);
        }
    };
    // A row stands for a request only through its number.
    const bool request = In.HasRecords && RequestNumber(In.CurrentID).has_value();
    add(In.MayEnter, {Cmd::NewRequest});
    add(request, {Cmd::OpenRequest, Cmd::Details2, Cmd::ProjectTree, Cmd::ChangeHistory});
    add(request && In.DetailView, {Cmd::ViewDetail, Cmd::ViewDetail2, Cmd::PrintDetail, Cmd::PrintDetail2});
    // These two need rows but no request number: with rows and a blank CurrentID they are on while
    // View Detail stays off.
    add(In.HasRecords && In.DetailView, {Cmd::ViewAllDetail, Cmd::Send});
    add(In.ListWindows, {Cmd::OpenView, Cmd::SaveAs, Cmd::List, Cmd::Crosstab, Cmd::Find});
    add(In.ReportWindows, {Cmd::PrintReport, Cmd::Report});
    add(In.ChartWindows, {Cmd::Chart});
    add(In.DataProperties, {Cmd::Sort, Cmd::Filter, Cmd::Columns, Cmd::Records, Cmd::DataProperties});
    return on;
}

QStringList TMainCommands::PopupCaptions(bool HasRecords, const QString& ID)
{
    const QStringList words{QStringLiteral("Open"), QStringLiteral("View Detail"), QStringLiteral("Print")};
    QStringList captions;
    for (const QString& word : words) {
        captions << (HasRecords ? word + u' ' + ID + QStringLiteral("...") : word + QStringLiteral("..."));
    }
    return captions;
}

std::optional<int> TMainCommands::RequestNumber(const QString& IDText)
{
    bool ok = false;
    // toInt fails on empty, non-numeric and overflowing text: " 12 " gives 12, "12a" gives none.
    const int number = IDText.trimmed().toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return number;
}

QString TMainCommands::QuickSortCaption(bool Sorted)
{
    return Sorted ? QStringLiteral("Remove Sort") : QStringLiteral("Add Sort");
}

QString TMainCommands::QuickFilterCaption(bool Filtered)
{
    return Filtered ? QStringLiteral("Remove Filter") : QStringLiteral("Add Filter");
}
