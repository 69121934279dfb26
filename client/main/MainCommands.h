#pragma once
// The main window's commands without widgets: which are enabled for the
// user, the current row and the windows the program has installed; the
// grid popup's captions; the request a row stands for; and the captions of
// the header's quick sort and filter. The list and crosstab windows share
// the popup captions.

#include "client/app/CommandTable.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <set>

class TDataSet;
class TQuorTableCache;

// What the enabling depends on.
struct TMainCommandInput {
    bool MayEnter = false;        // the user may enter requests (a Guest may not)
    bool HasRecords = false;      // the current view has rows
    QString CurrentID;            // the current row's _ID field, as text
    bool ListWindows = false;     // list, crosstab, view-file and Find windows installed
    bool DetailView = false;      // the detail view installed
    bool DataProperties = false;  // the Data Properties dialog installed
    bool ReportWindows = false;   // the report window installed
    bool ChartWindows = false;    // the chart window installed
};

class TMainCommands {
public:
    using Cmd = kest::commands::Cmd;
    // The commands decided here (their menu items and buttons).
    static std::set<Cmd> Commands();
    // Those of Commands() that are enabled for In.
    static std::set<Cmd> Enabled(const TMainCommandInput& In);
    // Whether a user of the group's Rights and Level may enter requests: a
    // Guest, or a group without rights, may not.
    static bool MayEnter(unsigned Rights, int Level) { return Rights != 0 && Level >= 0; }

    // The popup's open, view-detail and print captions: with records they
    // name the request ("Open 12..."), without they end in "...".
    static QStringList PopupCaptions(bool HasRecords, const QString& ID);
    // The request number of a row's _ID text; none for a row without one.
    static std::optional<int> RequestNumber(const QString& IDText);

    // The quick menu's captions for a field the view sorts or filters on.
    static QString QuickSortCaption(bool Sorted);
    static QString QuickFilterCaption(bool Filtered);
};

// The detail view's edit callback: opens the request of DataSet's _ID
// field in the detail window.
void OpenRequestFromView(TDataSet& DataSet, TQuorTableCache* Cache);
