#pragma once
// Connects the main window to the list and crosstab windows, view files,
// Quick Find and Save As: the client library cannot reach them directly,
// so the program installs them at start.

class TFilterTable;
class TSpeedBtn;

namespace kest::views {

// Fills the main window's view-window hooks.
void installListWindows();

// Save As from the main window: asks for a file and writes View as a list
// file, CSV, text, RTF or HTML through an invisible list window on a copy
// of it; true when a file was written. View itself is not changed.
bool SaveViewAsList(TFilterTable& View, TSpeedBtn* Button);

} // namespace kest::views
