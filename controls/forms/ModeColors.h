#pragma once
// The colours of the record modes, chosen once by the screen's colour
// depth: a window's focused data control takes the view colour while
// browsing and the edit colour while editing. Colours are $00BBGGRR.

#include "controls/bars/ControlChoices.h"
#include <QtGlobal>
#include <array>

enum TModeColor { mcView = 0, mcEdit = 2, mcNew = 3, mcWorking = 5 };

// Sets ModeColors and the status bar's mode colours for a screen of
// BitsPerPixel: lighter tints above 8 bits, safer ones on a palette screen.
void InitColorScheme(int BitsPerPixel);
// The same for the primary screen (the main window calls it at its creation).
void InitColorScheme();
