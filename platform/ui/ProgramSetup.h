#pragma once
// What every program does first: its settings identity and the on-screen
// message box.

namespace kest {
// Call once after the QApplication exists.
void setUpProgram();
} // namespace kest
