#pragma once
// The user session: what the log-in loads from the user's People record
// (name, group, default project, tab profile, hints, mail and template
// settings), and a saved copy of all of it that a failed re-log-in puts back.

#include "controls/forms/QuorHints.h"
#include "data/settings/Globals.h"

#include <QString>

class TDataSet;

// Fills the session from the current People record: user ID, full name,
// permission group (an unknown group: "Unknown Group" and Guest), default
// project, tab profile, the shared mail and template settings with the
// user's private ones over them, the notification rules and the hints.
void LoadUserSession(TDataSet& People);
// LoadUserSession, then the data module records the user as connected.
void LoadUserSessionAndConnect(TDataSet& People);

// Where a person's tabs come from, as the session holds it: the profile
// file and the tab-source type (1 default, 2 private, 3 file).
struct TabSource {
    QString File;
    int Type = 1;
};
// The session's tab source for the People values "_Profile" and the low
// bits of "_Profile_Type": no type means the default tabs, and without a
// file any type but the private one reads the default file.
TabSource SessionTabSource(const QString& Profile, int ProfileType);

// A copy of everything the log-in changes, taken before it runs.
class SavedUserSession {
public:
    // Takes the copy now.
    SavedUserSession();
    // Puts the copy back: session record, group, mail, templates, hints.
    void restore() const;
    bool wasLoggedIn() const { return login_.LoggedIn; }

private:
    loginInformation login_;
    QString group_;
    MailInfoType mail_;
    TemplateInfoType templates_;
    bool toolBarHints_, fieldHints_, longHints_;
};
