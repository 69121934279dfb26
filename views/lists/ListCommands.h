#pragma once
// The list and crosstab windows' commands without widgets: which are
// enabled in which mode for the user, the view and the current row, and the
// texts the popup shows.

#include "client/app/CommandTable.h"

#include <QString>
#include <QStringList>
#include <set>

struct TListCommandInput {
    bool IsList = true;
    bool WindowEnabled = true;
    int PermissionLevel = 0;      // the user's group level; a Guest is -1
    bool ViewOpen = false;        // the window's view is open
    bool HasRecords = false;      // the window's view has rows
    QString CurrentID;            // the current row's _ID text (list windows)
    bool WorkRequests = true;     // the view is over the work-request table
    bool ViewChanged = false;     // any of the view's five changed flags, or the title panel's
    bool DetailView = false;      // the detail view is installed
    bool ReportWindows = false;   // report windows are installed
    bool ChartWindows = false;    // chart windows are installed
};

class TListCommands {
public:
    using Cmd = kest::commands::Cmd;
    // The commands decided here.
    static std::set<Cmd> Commands();
    // Those of Commands() decided for their menu items only: the Save
    // button saves any time (a new view through Save As), Save in the File
    // menu only a changed view.
    static std::set<Cmd> ItemsOnly();
    // Those of Commands() enabled for In.
    static std::set<Cmd> Enabled(const TListCommandInput& In);
    // Commands that open a report window, and a chart window: present,
    // enabled only once those windows are installed.
    static std::set<Cmd> ReportCommands();
    static std::set<Cmd> ChartCommands();
    // The popup's first three captions (list windows).
    static QStringList PopupCaptions(const TListCommandInput& In);
};
