#pragma once
// What closing the main window (or a change of user) asks about unsaved tab
// changes: nothing when the tabs did not change or when only the site's
// default profile could take them; a user on the default profile whose
// People record can hold a private profile is moved to it, so the changes
// are offered for the private profile instead.

#include <QString>

struct TTabSaveInput {
    bool TabsChanged = false;       // the tab set or a tab's view changed
    QString ProfileFile;            // the user's profile file
    QString DefaultTabFile;         // the site's default profile
    int ProfileType = 1;            // 1 default, 2 private, 3 file
    bool HasPrivateField = false;   // People has the private-profile field
};

struct TTabSaveQuestion {
    bool Ask = false;      // the question is asked
    int ProfileType = 1;   // the profile type from now on
    QString Text;          // the question
};

class TTabSaveCheck {
public:
    static TTabSaveQuestion Decide(const TTabSaveInput& In);
    static const QString Caption;   // "Confirm Save Tab Settings"
};
