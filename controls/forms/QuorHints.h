#pragma once
// The program-wide hint options and the hint handlers. A hint is a short
// text, "|" and a long text: the short part is the tool tip, the long part
// goes to the window's status bar. The options follow the user's settings
// for the whole run; NotifyQuorForms makes open windows follow a change.

#include "data/settings/ProgramState.h"
#include <QString>

class QWidget;

// Tool panels show hints.
inline bool& ToolBarHints = programState().ToolBarHints;
// The windows show their controls' hints.
inline bool& FieldHints = programState().FieldHints;
// Tool tips show the long part of a hint too.
inline bool& LongHints = programState().LongHints;

// The part before the first "|" (the whole hint without one).
QString GetShortHint(const QString& Hint);
// The part after the first "|" (the whole hint without one).
QString GetLongHint(const QString& Hint);

// The tool-tip text of Hint: its short part, and with ShowLong a line
// break and the long part when that is not empty and differs from the
// short part (case ignored).
QString QuorHintText(const QString& Hint, bool ShowLong);

// Whether Control's tool tip is shown: the "ShowHint" setting of the
// nearest window part that has one (a tool panel, the window), else true.
bool HintShownFor(const QWidget* Control);

// The application hint: when the active window is a base window, Hint goes
// to its status bar in simple-panel mode (or, without one, to its plain
// status bar in simple-panel mode). Nothing for other windows, nor into a
// bar whose panels are showing.
void QuorAppHint(const QString& Hint);

// Every base window's tool panel shows hints as ToolBarHints says and the
// window as FieldHints says; then each is sent the window message with
// Code (the options dialog sends the hints code after a change).
void NotifyQuorForms(int Code);

// Installs the hint handler on the application once: tool tips are given
// by QuorHintText with LongHints and HintShownFor, and a hinted control
// under the mouse puts its long hint into the application hint.
void InstallQuorHints();

// The application's hint timing, in milliseconds: a hint shows after the
// mouse rested Pause on a control and hides after HidePause. While a hint
// was shown a moment ago, the next one follows at once (Qt's own short
// pause, a few milliseconds).
void SetHintPauses(int Pause, int HidePause);
