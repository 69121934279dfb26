#pragma once
// The body of the Kest program: the shell, the data module, the log-in,
// the main window and the message loop, in that order. main() makes the
// application object, prepares the program and runs the body; tests run
// the body on their own application with their own seams.

#include <QStringList>

class QWidget;
class TSplashForm;

namespace kest::shell {

// What the program sets up before its body: the settings identity, the
// database drivers, the busy marker, the controlled exit, and boxes that
// never wait when nobody can answer them (a headless run writes them to
// standard error).
void prepareProgram();

// The program up to its message loop: the shell on the command line
// Arguments (program name first), the data module, the log-in and the main
// window, run as ProgramFile. Gives the shell, which nobody owns; every
// run that ends before the loop goes through the halt seam instead.
TSplashForm* StartProgram(const QStringList& Arguments);

// Destroys the program's windows, newest first, except Shell: each writes
// its settings as it goes.
void DestroyProgramWindows(const QWidget* Shell);

// Runs a started program (Shell as StartProgram gave it) until its last
// window closes, then ends it through the halt seam with 0; a failure in
// the loop goes to the shell's exception handler first.
int RunStartedProgram(TSplashForm* Shell);

// Runs the program on the command line Arguments (program name first).
// Every path ends through the halt seam: 0 for a normal end, a refused
// log-in and the "/Halt" stages 5 and 6; another code after a failure.
int RunProgram(const QStringList& Arguments);

} // namespace kest::shell
