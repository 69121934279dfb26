#pragma once
// The log-in: identifies the user against the People table, by the dialog
// or automatically by the machine's network name, and loads the user's
// session. Run once at start and again by "Log In..." to switch users.

// How one run of the log-in ended.
enum class LoginOutcome {
    LoggedIn,    // a user logged in by this run (automatically or by the dialog)
    Cancelled,   // the dialog was closed with Cancel
    Refused,     // too many failed attempts, or People could not be read
};

// Runs the log-in; without AlwaysShow an allowed automatic log-in needs no
// dialog. Unless a user logs in by this run, the session from before is
// back whole: user, group, mail, templates and hints (at start: nobody).
// People cannot be opened: the program ends.
LoginOutcome RunLoginAttempt(bool AlwaysShow);

// RunLoginAttempt; true when a user is logged in afterwards (the one from
// before counts when the attempt did not log anyone in).
bool RunLogin(bool AlwaysShow);
