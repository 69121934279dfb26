#pragma once
// The controls' program-wide choices: which hints show and the colours of
// the record modes. The user's settings set the hints for the whole run;
// the main window picks the colours by the screen. The program has one
// (controlChoices()); the program state's reset puts it back.

#include <QtGlobal>
#include <array>

struct TControlChoices {
    // Tool panels show hints.
    bool ToolBarHints = true;
    // The windows show their controls' hints.
    bool FieldHints = true;
    // Tool tips show the long part of a hint too.
    bool LongHints = true;
    // The record modes' colours ($00BBGGRR) of the focused data control:
    // 0 view, 1 the same as 0, 2 edit, 3 new, 4 the same as 3, 5 working.
    std::array<quint32, 6> ModeColors = {0x00FFFFEE, 0x00FFFFEE, 0x00D5FFFF, 0x00A2FFA2, 0x00A2FFA2, 0x00C6FFFF};
    // The status bar's colours of record modes 0 to 4.
    std::array<quint32, 5> StatusModeColors = {0x00FFFF00, 0x0000FFFF, 0x00008000, 0x0000FFFF, 0x0000FFFF};
};

// The controls' one set of choices.
TControlChoices& controlChoices();
