#pragma once
// The log-in of the session.

// Logs the user in (the dialog only when needed, or always with
// AlwaysShow); true when a user is logged in.
bool RunLogin(bool AlwaysShow);
