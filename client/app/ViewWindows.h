#pragma once
// Closing the view windows before the user changes: every window closes
// through its own close handling, so one with unsaved changes asks first
// and may refuse; a refusal stops the change of user.

class QWidget;

// Closes Form when it exists and is visible; true when it is closed now
// (or was not open), false when its close handling refused.
bool CloseIfVisible(QWidget* Form);

// Closes the rules and lookup editors when visible, then frees every
// crosstab, list, report and chart window, first in creation order first.
// False as soon as one of them refuses to close: the windows after it stay
// open and the caller does not go on.
bool CloseViewWindows();
