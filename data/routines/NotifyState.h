#pragma once
// The notification routines' program-wide state: the session's rules, the
// rule being mailed and the session's sender, none of them owned here. The
// program has one (notifyState()); the program state's reset forgets them.

class TQuorNotifications;
class TQuorNotify;
class TQuorNotifyList;

struct TNotifyState {
    // The session's rules, set by the client at start (not owned).
    TQuorNotifications* Notifications = nullptr;
    // The rule being mailed: set by the detail window around its call of the
    // detail view's notification mail, which reads its recipients, subject
    // and title flag. Not owned; null outside that call.
    TQuorNotify* CurrentNotify = nullptr;
    // The session's sender, set by the client at start (not owned).
    TQuorNotifyList* NotifyList = nullptr;
};

// The notification routines' one state.
TNotifyState& notifyState();
