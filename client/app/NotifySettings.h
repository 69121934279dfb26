#pragma once
// Keeping the session's notification rules current: the rules are read
// again when the shared settings' notification stamp has moved, and every
// active user's own choices (rules switched off, or all of them) become
// the rules' excluded addresses.

class TField;

// Reloads the rules when another client changed them since this one loaded
// them; nothing when the stamp has not moved. Needs Notifications,
// NotifyList, SystemSettings and LoginInfo.PeopleTable.
void ReloadNotifications();

// Applies one People record's choices (its profile-type and settings
// fields) to the rules' excluded addresses. Only a person whose profile
// type has bit 15 set has choices of their own.
void LoadUserNotifySettings(TField& ProfileType, TField& Settings);
