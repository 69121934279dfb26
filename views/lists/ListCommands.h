#pragma once
// The list and crosstab windows' commands without widgets: which are
// enabled in which mode for the user and the current row, and the texts
// the popup shows. Data Properties and the crosstab's cell list are not
// decided here.

#include <QSet>
#include <QString>
#include <QStringList>

struct TListCommandInput {
    bool IsList = true;
    bool WindowEnabled = true;
    int PermissionLevel = 0;      // the user's group level; a Guest is -1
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
    // The object names of the commands decided here.
    static QStringList Commands();
    // Those of Commands() enabled for In.
    static QSet<QString> Enabled(const TListCommandInput& In);
    // Commands that open a report window, and a chart window: present,
    // enabled only once those windows are installed.
    static QStringList ReportCommands();
    static QStringList ChartCommands();
    // The popup's first three captions (list windows).
    static QStringList PopupCaptions(const TListCommandInput& In);
};
