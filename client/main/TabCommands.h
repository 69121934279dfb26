#pragma once
// The main window's tab commands on its tab list: New Tab and Modify Tab
// (one body, from what the new-tab dialog gave), Delete Tab, the menu
// state of the commands and the tabs' hints. The window calls these and
// then shows the result (synchronises its strip, selects the tab).

#include "client/dialogs/TabEdit.h"

#include <QString>
#include <QStringList>
#include <functional>

class TFilterTable;
class TQuorTabList;
class TTable;

// Which tab commands can be used.
struct TTabMenuState {
    bool NewTab = false;
    bool ReloadTabs = false;
    bool ModifyTab = false;
    bool DeleteTab = false;
    bool SaveTabSettings = false;
};

class TTabCommands {
public:
    // Applies record set Index (of the record-set captions) to a view.
    using RecordSetApplier = std::function<void(TFilterTable& View, int Index)>;

    // Tabs: the window's tab list; LogTable: the work-request table a new
    // tab's view is made from. Neither is owned.
    TTabCommands(TQuorTabList& Tabs, TTable& LogTable, RecordSetApplier ApplyRecordSet);

    // The labels of the tabs other than Index (all for -1): the existing
    // names and the position list of the dialog, after its blank entry.
    QStringList OtherLabels(int Index) const;
    // The position entry the dialog selects: the last for a new tab
    // (Index -1), else the entry in front of tab Index.
    int PositionEntry(int Index) const;

    // New Tab (Index -1) or Modify Tab Index: the new view is made and put
    // in place first, and only then is the old tab removed. The index of
    // the new tab; -1 when Index names no tab, or when the edit failed: the
    // failure is reported and the tabs stay as they were. Refused: an empty label, one another tab has
    // (letter case ignored), a list file that cannot be read or that shows
    // anything but the work requests.
    int EditTab(int Index, const TTabEdit& Edit, TFilterTable* CurrentView);
    // Delete Tab on tab Index: the index of the tab to select then (the one
    // now at Index, the last when it was last); -1 when refused (no such
    // tab, or the last one left).
    int DeleteTab(int Index);

    // One hint per tab: the view's title, or label + "|" + title with long hints.
    QStringList TabHints(bool LongHints) const;
    // Editing the tabs needs any right of the user's group; deleting also
    // more than one tab; saving something to save.
    static TTabMenuState MenuState(bool AnyRight, int TabCount, bool TabsNeedSaving);

private:
    void makeView(TFilterTable& View, int Index, const TTabEdit& Edit, TFilterTable* CurrentView);

    TQuorTabList& tabs_;
    TTable& logTable_;
    RecordSetApplier applyRecordSet_;
};
