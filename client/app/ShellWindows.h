#pragma once
// The shell's well-known windows: the main window and the single detail
// window. Each sets its pointer when it is made; the pointers clear
// themselves when the window is destroyed.

#include "client/app/ClientState.h"
#include <QPointer>
#include <QWidget>

// The main window of tabbed views; none before the log-in and after it closes.
inline QPointer<QWidget>& PevForm = clientState().PevForm;
// The detail window; none until a work request is first opened.
inline QPointer<QWidget>& ProbForm = clientState().ProbForm;
