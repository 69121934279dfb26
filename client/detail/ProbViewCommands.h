#pragma once
// The detail window's commands that hand the shown request to the detail
// view (show, print, mail, save to a file, open in another program, copy),
// without widgets: which action and file name each asks for and when it is
// enabled. The detail view lives in a library above the client; it installs
// itself in the client's seams (OpenDetailView) when the program starts.

#include "ProbModes.h"

#include <QString>

class TDataSet;
class TQuorTableCache;

namespace kest::detail {

enum class TViewCommand { ViewDetail, Print, Mail, ToFile, ToApplication, ToClipboard };

struct TViewRequest {
    int Action = 0;     // the detail view's action number
    QString FileName;   // "Log" + ID for the commands that write a named file
};
// What the command asks the detail view for, for request ID.
TViewRequest ViewRequestFor(TViewCommand Command, int ID);
// Enabled while the request is saved (not New) and the user has the Edit
// Records right; Mail also needs mail enabled.
bool ViewCommandEnabled(TViewCommand Command, TProbMode Mode, unsigned Rights, bool MailEnabled);

} // namespace kest::detail
