#pragma once
// What every program does first: its settings identity, the on-screen
// message box and the desktop's document opener.

namespace kest {
// Call once after the QApplication exists.
void setUpProgram();
// A write that meets the file-size limit (a quota, ulimit -f) fails, and
// the program reports it as it reports a full disk, instead of the system's
// signal ending it without a word. The updater keeps the signal: a run it
// ends is a killed run, whose copy the next run removes.
void failWritesAtTheFileSizeLimit();
} // namespace kest
