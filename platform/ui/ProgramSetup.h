#pragma once
// What every program does first: its settings identity, the on-screen
// message box and the desktop's document opener.

namespace kest {
// Call once after the QApplication exists.
void setUpProgram();
} // namespace kest
