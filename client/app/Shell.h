#pragma once
// What the windows may ask of the program's hidden shell, and where to find
// it. The shell (TSplashForm) registers itself while it lives; windows and
// rules take it from currentShell() and never see the shell's class.
//
//     if (kest::TShell* shell = kest::currentShell()) {
//         shell->OwnRequestChanged(false);
//     }

class QWidget;
class TChangeReader;
class TFilterTable;

namespace kest {

class TShell {
public:
    virtual ~TShell() = default;

    // The program's work-request table, owned by the shell; the main window
    // shows it and opens it (closed before that).
    virtual TFilterTable& LogTable() = 0;
    // The panel with the product's name, version and copyright. The About
    // box borrows it while it is up and gives it back.
    virtual QWidget* ProductPanel() = 0;
    // The height of the shell's window (the About box is as tall, plus its buttons).
    virtual int WindowHeight() const = 0;
    // Closes the shell's window, which ends the program (the main window closed).
    virtual void CloseWindow() = 0;
    // The detail window stored or deleted a work request. The change poll
    // runs at once and tells the windows: the views read the change, the
    // detail window takes it as its own and seen. RelationsChanged: the
    // save also wrote a relationship pair, which every view is told of
    // even when the poll is held.
    virtual void OwnRequestChanged(bool RelationsChanged) = 0;
    // The shell's change poll, as the windows read it.
    virtual TChangeReader& Changes() = 0;

protected:
    TShell() = default;
    TShell(const TShell&) = delete;
    TShell& operator=(const TShell&) = delete;
};

// The running program's shell; none before it is made and after it goes.
TShell* currentShell();
// The shell registers itself when it is made and clears itself (none) when
// it goes; a test may register a stand-in.
void setCurrentShell(TShell* Shell);

} // namespace kest
