#pragma once
// The detail window's Goto box and its rule for other users' changes.

#include "client/app/RequestRef.h"

#include <QString>

namespace kest::detail {

// What the Goto box was given.
struct TGotoEntry {
    enum Kind { Empty, NotANumber, Number };
    Kind What = Empty;
    int ID = 0;
};
// The trimmed text read as a request ID. A text that is not a whole
// number, or one too large for an ID, is NotANumber.
TGotoEntry ParseGotoID(const QString& Text);
// The messages of the "Not Found" box, the entry as typed.
QString GotoNotValidText(const QString& Text);   // text + " is not a valid ID"
QString GotoNotFoundText(const QString& Text);   // text + " not found."

// What a message about other users' changes does to the window.
enum class TChangeAction {
    Ignore,   // editing, or nothing newer than what the window has seen
    Stamp,    // newer changes, but not to the shown request: only the scan time
    Hold,     // the shown request changed while a lookup list is open: wait
    Refresh   // the shown request changed: read it again
};
// Browsing: the window's table is in browse state. Refresh happens only
// then, never while the user edits or enters a request, so that another
// user's save never overwrites what is being typed; an open lookup list
// holds the refresh too (its position stays behind for the next message).
TChangeAction ChangeActionFor(bool Browsing, qint64 LastSeen, qint64 LastChangeID, bool ShownChanged,
                              bool LookupListOpen);

// What ShowWorkRequest does with the detail window for a request.
enum class TRequestMove {
    Create,   // no window yet: make one that opens on the request
    StartNew, // begin a new work request in the window
    Stay,     // the window already shows it (or was asked for its current one)
    Goto      // move the window to the requested ID
};
// WindowExists: the detail window is there. ShownID: the ID field of the
// record it shows (0 for none or a request not yet written).
TRequestMove RequestMoveFor(TRequestRef Ref, bool WindowExists, int ShownID);

} // namespace kest::detail
