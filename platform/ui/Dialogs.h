#pragma once
// Modal windows and the message box on screen. Every modal dialog runs
// through execDialog, so tests can script what the user does in it.

#include "platform/sys/Seams.h"

#include <functional>

class QDialog;

namespace kest {

// Shows the request as a QMessageBox above all windows (the handler that
// the programs install at start).
int widgetMessageBox(const MessageBoxRequest& request);

// Installs widgetMessageBox as the program's message box.
void installWidgetMessageBox();

// Runs a dialog modally and returns its result (QDialog::Accepted or Rejected).
int execDialog(QDialog& dialog);
using DialogRunner = std::function<int(QDialog&)>;
// Replaces how dialogs run; an empty function restores QDialog::exec.
void setDialogRunner(DialogRunner runner);

} // namespace kest
