#pragma once
// Builds the main window into the program: after the log-in the program
// body makes a TPevForm, and the shell hides itself once its first screen
// is up.

namespace kest::mainwin {

// Installs the main window in the client's seams.
void installMainWindow();

} // namespace kest::mainwin
