/*
 * Holds each replaceable edge in a function-local static, created on first use, so a setter can
 * run even while other files' statics are still being built. A call looks at its slot first and
 * uses the system when the slot is empty. Programs and message boxes follow the same path. Other
 * layers register their own routines with addSeamReset(), and resetSeams() runs them in the order
 * they were added.
 */
#include "Seams.h"
#include "WatchedPrograms.h"

#include <QProcess>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kest {

namespace {
std::function<QDateTime()>& clockFn() { static std::function<QDateTime()> f; return f; }
std::function<void(int)>& haltFn() { static std::function<void(int)> f; return f; }
ProgramStarter& starterFn() { static ProgramStarter f; return f; }
MessageBoxHandler& boxFn() { static MessageBoxHandler f; return f; }
std::vector<void (*)()>& resets() { static std::vector<void (*)()> r; return r; }

StartResult systemStart(const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDirectory.isEmpty()) {
        process.setWorkingDirectory(workingDirectory);
    }
    StartResult result;
    qint64 pid = 0;
    // Cleared so that a value left by an earlier call cannot pass for the reason of this start's
    // failure.
    errno = 0;
    result.started = process.startDetached(&pid);
    if (!result.started) {
        // ENOENT stands in when the failure left errno at zero, so a failed start has a nonzero
        // code.
        result.errorCode = errno ? errno : ENOENT;
        result.message = process.errorString();
    }
    return result;
}
} // namespace

QDateTime now()
{
    return clockFn() ? clockFn()() : QDateTime::currentDateTime();
}

void setClock(std::function<QDateTime()> clock) { clockFn() = std::move(clock); }

void halt(int exitCode)
{
    // A handler that throws leaves here; one that returns falls through to exit(), which keeps the
    // [[noreturn]] promise.
    if (haltFn()) {
        haltFn()(exitCode);
    }
    std::fflush(nullptr);
    std::exit(exitCode);
}

void setHaltHandler(std::function<void(int)> handler) { haltFn() = std::move(handler); }

StartResult startProgram(const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    return starterFn() ? starterFn()(program, arguments, workingDirectory)
                       : systemStart(program, arguments, workingDirectory);
}

void setProgramStarter(ProgramStarter starter) { starterFn() = std::move(starter); }

StartResult startWatchedProgram(const QString& program, const QStringList& arguments, ProgramEndHandler ended)
{
    return starterFn() ? starterFn()(program, arguments, QString())
                       : systemStartWatched(program, arguments, std::move(ended));
}

int showMessageBox(const MessageBoxRequest& request)
{
    if (boxFn()) {
        return boxFn()(request);
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(request.caption), qPrintable(request.text));
    return NoAnswer;
}

void setMessageBoxHandler(MessageBoxHandler handler) { boxFn() = std::move(handler); }

void addSeamReset(void (*reset)())
{
    // Compares addresses, so a setter may register its routine on every call, as setBeeper() does.
    for (auto* r : resets()) {
        if (r == reset) {
            return;
        }
    }
    resets().push_back(reset);
}

void resetSeams()
{
    // A routine must not add a new one: growing the vector would invalidate this loop.
    for (auto* r : resets()) {
        r();
    }
}

} // namespace kest
