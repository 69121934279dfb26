#pragma once
// Builds the main window into the program: after the log-in the program
// body makes a TPevForm, and the shell hides itself once its first screen
// is up.

namespace kest::mainwin {

// Sets the program body's main-window hook.
void installMainWindow();

} // namespace kest::mainwin
