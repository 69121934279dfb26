#pragma once
// The program-wide hint options and the hint text. A hint is a short text,
// "|" and a long text: the short part is the tool tip, the long part goes
// to the window's status bar. The options follow the user's settings for
// the whole run.

#include "controls/bars/ControlChoices.h"
#include <QString>

// The part before the first "|" (the whole hint without one).
QString GetShortHint(const QString& Hint);
// The part after the first "|" (the whole hint without one).
QString GetLongHint(const QString& Hint);

// The tool-tip text of Hint: its short part, and with ShowLong a line
// break and the long part when that is not empty and differs from the
// short part (case ignored).
QString QuorHintText(const QString& Hint, bool ShowLong);
