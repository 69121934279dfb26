#pragma once
// What a window writes of itself as it is destroyed: its placement and
// size, fonts, grid options, zoom. No exception may leave a destructor, and
// a settings file that cannot be written (a full disk, a quota, a read-only
// home folder) must not end the program: the first failed write of the run
// is reported, later ones are dropped, and the file stays as it was (a
// write replaces it whole or not at all).
//
//     TSomeForm::~TSomeForm()
//     {
//         WriteSettingsOnClose([&] { SaveFormPlacement(*this, FormInfo.Registry, Section, true); });
//         ...
//     }

#include <functional>

// Runs Writes; whatever they throw is reported once per run and goes no further.
void WriteSettingsOnClose(const std::function<void()>& Writes) noexcept;
// Tells the guard that the user has already been shown that a settings
// file could not be written (the program's exception handler showed it),
// so a window's failed write on the way out is not reported a second time.
void NoteSettingsWriteReported();
