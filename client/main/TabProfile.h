#pragma once
// The user's tab profile: where the main window's tabs come from and where
// they are saved. The source follows the user's profile type: 1 the site's
// default profile file (DefaultTabFile), 2 the private profile in the
// user's People record, 3 the user's own file (the default file when none
// is named). A source that fails is reported and the next one tried; when
// all fail the window gets one tab, "My Work".

#include <QString>

class TIniMemo;
class TQuorTabList;
class TTable;

class TTabProfile {
public:
    // Tabs: the window's tab list. People: the open People table (the
    // data module's), or none; neither is owned.
    TTabProfile(TQuorTabList& Tabs, TTable* People);

    // Replaces the tabs by the user's profile, falling back as above.
    void LoadTabSettings();
    // Reads one profile into the tab list: FileName, or the private profile
    // when FileName is empty. An empty private profile reads the user's own
    // (or the default) file instead and marks the tabs changed, so that they
    // are offered for saving. False, after a "Cannot Load Tab Settings" box,
    // when the file is missing or the profile is refused; the tabs stay.
    bool ReadTabSettings(const QString& FileName);
    // Saves the tabs: to FileName, or without one by profile type (1
    // becomes 2 and writes the private profile, 2 the private profile, 3
    // the user's own file; nothing without one). A file is written aside
    // and renamed, so a failed save leaves the old file; the People record
    // is changed in one post. True when saved; a failure shows "Cannot Save
    // Tab Settings" and leaves the type and the changed marks as they were.
    // With ClearModified a save clears TabsChanged and the views' marks.
    bool WriteTabSettings(const QString& FileName, bool ClearModified);
    // Removes the old profile's tab views and its [Tabs] section from Document.
    static void EraseTabViews(TIniMemo& Document);
    // The tab set or a tab's view has changed since the last save.
    bool TabsNeedSaving() const;

    // The label of the one tab made when no profile could be read.
    static const QString MyWorkLabel;

private:
    // Positions People on the user's active record; false when there is none.
    bool findUser();
    bool writePrivate();
    void makeMyWork();

    TQuorTabList& tabs_;
    TTable* people_;
};
