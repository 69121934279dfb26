#pragma once
// Where the shell and the program body meet the windows that come after
// the log-in. The main window sets these when it is built into the
// program; until then the program starts without one. The windows
// themselves, once made, are PevForm and ProbForm (ShellWindows.h).

#include <QPointer>
#include <QWidget>
#include <functional>

namespace kest::shell {

struct MainWindowHook {
    // Makes and shows the main window after a successful log-in; its window
    // is the main window of the run.
    std::function<QWidget*()> Create;
    // Whether the main window has finished its first screen.
    std::function<bool(QWidget* MainWindow)> FirstScreenDone;
};

// The hook in force (empty by default).
MainWindowHook& mainWindowHook();

} // namespace kest::shell
