#pragma once
// The report window's commands without widgets: which are enabled in which
// state, which exist for which kind of report, how the Data Properties
// dialog is opened for the report's view, and which page buttons repeat
// while held.

#include "client/app/CommandTable.h"

#include <QString>
#include <set>

struct TReportCommandInput {
    bool HasView = false;       // a report is set up (its view is open)
    bool Crosstab = false;      // the view is a crosstab
    QString TableName;          // the view's table (a crosstab's: its source's)
    bool Idle = true;           // no run is drawing or printing
    bool ViewChanged = false;   // the view has changes a report file would save
    bool ChartWindows = false;  // chart windows are installed
};

class TReportCommands {
public:
    using Cmd = kest::commands::Cmd;
    // The commands decided here (their menu items and buttons).
    static std::set<Cmd> Commands();
    // Those of Commands() decided for their menu items only: the Save
    // button saves any time, Save in the File menu only a changed view.
    static std::set<Cmd> ItemsOnly();
    // Those of Commands() that exist for a crosstab report only (a list
    // report has no Table page to edit).
    static std::set<Cmd> CrosstabOnly();
    // Those of Commands() enabled for In; none while a run is busy.
    static std::set<Cmd> Enabled(const TReportCommandInput& In);

    // The view is over the work-request table (names compared without
    // regard to case): its records can be charted.
    static bool IsLogTable(const QString& TableName);
    // The Data Properties flags: a crosstab report fixes its first column
    // and is over the work-request table; a list report fixes its first
    // column only when its table is named exactly as the work-request
    // table, and is over it when the names agree ignoring case.
    static int DataPropFlags(bool Crosstab, const QString& TableName);
    // Whether the default column list goes with the dialog: only for a list
    // report named exactly as the work-request table.
    static bool PassesDefaultColumns(bool Crosstab, const QString& TableName);
    // The page the popup's "Data Properties..." opens: Table for a
    // crosstab report, Sorts for a list report.
    static int PopupDataPage(bool Crosstab);

    // Prior and Next repeat their click every this many milliseconds while
    // held; the other buttons do not repeat.
    static constexpr int PageRepeatInterval = 250;
    static int RepeatIntervalFor(const QString& ButtonName);
};
