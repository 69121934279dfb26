#pragma once
// Connects the client's windows to the detail view: the client library
// cannot reach it directly, so the program installs it at start.

namespace kest::views {

// The detail window's show, print, mail, send-to commands then reach ShowDetailView.
void installDetailView();

} // namespace kest::views
