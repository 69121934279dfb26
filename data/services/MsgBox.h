#pragma once
// The system's message box and the trace line, used by all three programs.

#include <QString>
#include <functional>

// Kinds of message boxes (the value picks the icon).
enum TMsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// Button set bits; only Yes, No, OK, Cancel and Help decide what a box shows.
enum TMsgDlgBtn : unsigned {
    mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32,
    mbIgnore = 64, mbAll = 128, mbNoToAll = 256, mbYesToAll = 512, mbHelp = 1024,
};
using TMsgDlgButtons = unsigned;

// Shows a modal box above all windows; returns the button pressed:
// 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, any other 0.
// HelpCtx is ignored.
int ShowMsgBox(const QString& Caption, const QString& Text, int Kind, int HelpCtx, TMsgDlgButtons Buttons);

// Appends "date time<TAB>Topic<TAB>Message" to the trace window when there
// is one; costs nothing otherwise.
void TraceLine(const QString& Topic, const QString& Message);

namespace kest {
// Where trace lines go: set by the trace window while it lives. Shown
// tells whether the window is on the screen; a sink without it always is.
void setTraceSink(std::function<void(const QString& line)> sink, std::function<bool()> shown = {});
// Whether a trace window exists.
bool hasTraceSink();
// Whether a trace window exists and is shown.
bool traceShown();
} // namespace kest
