#pragma once
// The log-in: identifies the user against the People table, by the dialog
// or automatically by the machine's network name, and loads the user's
// session. Run once at start and again by "Log In..." to switch users.

// Runs the log-in; without AlwaysShow an allowed automatic log-in needs no
// dialog. True when a user is logged in afterwards. When the attempt does
// not log anyone in (Cancel, too many failures, a database error), the
// session from before is back whole: user, group, mail, templates, hints
// and connection record. People cannot be opened: the program ends.
bool RunLogin(bool AlwaysShow);
