#pragma once
// The replaceable edges of the programs: the clock, program end, starting
// another program and the message box. Production code calls these and never
// the system directly, so tests can fix the time, catch a halt, record a
// program start and script the answer to every box.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace kest {

// ---- clock ---------------------------------------------------------------
// The program's idea of "now" (local time).
QDateTime now();
// Replaces the clock; an empty function restores the system clock.
void setClock(std::function<QDateTime()> clock);

// ---- program end -----------------------------------------------------------
// Ends the program at once with the exit code, as the platform's Halt does.
// A replacement may throw instead (tests do), an exception derived from
// HaltException; if it returns, the process exits.
[[noreturn]] void halt(int exitCode = 0);
// The base of what a throwing halt replacement throws. Code that catches
// every exception to report it lets this one pass: the program is ending.
struct HaltException {
    virtual ~HaltException() = default;
};
void setHaltHandler(std::function<void(int exitCode)> handler);

// ---- program start ---------------------------------------------------------
struct StartResult {
    bool started = false;
    int errorCode = 0;    // the system's reason code when not started
    QString message;      // a readable reason when not started
};
// Starts a program without waiting for it: an argument list, never a shell line.
[[nodiscard]] StartResult startProgram(const QString& program, const QStringList& arguments,
                         const QString& workingDirectory = QString());
using ProgramStarter = std::function<StartResult(const QString&, const QStringList&, const QString&)>;
void setProgramStarter(ProgramStarter starter);

// How a watched program ended.
struct ProgramEnd {
    bool crashed = false;      // ended by a signal
    int exitCode = 0;          // its exit status when it exited
    QString errorOutput;       // what it wrote to standard error (the end of a long text)
    bool failed() const { return crashed || exitCode != 0; }
};
using ProgramEndHandler = std::function<void(const ProgramEnd&)>;
// Starts a program without waiting for it, as startProgram does, and calls
// Ended on the event loop once it has ended. Its standard input and output
// are empty; what it writes to standard error is kept for Ended. A program
// still running when this process ends runs on (Ended is never called),
// and holds this process's folders of handed files (HandedFiles.h) until
// it ends, so that no start removes what it has yet to read. An installed
// program starter is used in its place; Ended is then never called either.
[[nodiscard]] StartResult startWatchedProgram(const QString& program, const QStringList& arguments,
                                              ProgramEndHandler ended);
// The watched programs that have not ended yet.
int runningWatchedPrograms();

// ---- message box -----------------------------------------------------------
enum class BoxIcon { None, Exclamation, Stop, Information, Question };
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel };

// Answers, numbered as the programs have always numbered them.
enum BoxAnswer { NoAnswer = 0, IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7 };

struct MessageBoxRequest {
    QString caption;
    QString text;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    bool helpButton = false;
    bool topmost = true;   // above all windows and brought to the foreground
};

// Shows a modal box and returns the answer (a BoxAnswer value).
int showMessageBox(const MessageBoxRequest& request);
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
// Installs the handler that shows boxes; an empty function restores the
// fallback, which writes the box to standard error and answers NoAnswer
// (programs without a window never wait on a box).
void setMessageBoxHandler(MessageBoxHandler handler);

// ---- resets ------------------------------------------------------------------
// Adds a routine that empties a layer's own seams (once per routine);
// resetSeams() runs every routine added, so one call puts the whole
// program's replaceable edges back (the test main does before every case).
void addSeamReset(void (*reset)());
void resetSeams();

} // namespace kest
