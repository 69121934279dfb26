#pragma once
// The hint handlers of the base windows. The hint options and the hint
// text (a short text, "|" and a long text) are those of the status bar
// below them; NotifyQuorForms makes open windows follow a change of the
// options.

#include "controls/bars/HintText.h"
#include <QString>

class QWidget;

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
