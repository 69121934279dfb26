#pragma once
// Switching the user from inside a base window: the window takes on the
// session (user panel, field access, admin menus), the log-in dialog runs
// again, and the "Log In..." command that the main and detail windows share.

#include <functional>

class TDataSet;
class TQuorForm;

// The window follows the session: its user panel shows the user, the
// database-utility items of its Admin menu follow the user's level, and when
// it has a data set its field rules' access levels and the focused control's
// colour are applied again.
void ApplyLoginToForm(TQuorForm& Form);

// Runs the log-in dialog again. True when a user (the same or another) logged
// in; the window has taken on the new session. Otherwise the previous session
// is back whole, the window shows it again, and unless the dialog ended with
// Cancel an "Invalid User ID" box is shown; false.
bool ReLogin(TQuorForm& Form);

// "Log In..." of a window that shows Table: closes the view windows and the
// editors (one that refuses to close stops the command before anything has
// changed), then ReLogin. After a log-in, with the window busy, NewUser (the
// window's own follow-up, may be empty) runs and the windows of Table get
// anLogin (the window that owns Table's view is left out). True when a user
// logged in.
bool RunLoginCommand(TQuorForm& Form, TDataSet* Table, const std::function<void()>& NewUser = {});
