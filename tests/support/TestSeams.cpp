/*
 * Swaps the program's seams for handlers that either fail the case or play a scripted part. The
 * helper objects install a handler in their constructor, mostly one that captures this, so they
 * must stay alive and in place while it is set. Apart from FakeClock, which clears just the clock,
 * each handler-installing helper puts back all the strict seams when destroyed, so helpers used
 * together should also end together.
 */
#include "TestSeams.h"

#include "platform/sys/DocumentOpener.h"

#include <gtest/gtest.h>

namespace kest::test {

void installStrictSeams()
{
    setClock({});
    setMessageBoxHandler([](const MessageBoxRequest& r) {
        ADD_FAILURE() << "unexpected message box: " << r.caption.toStdString() << ": " << r.text.toStdString();
        return int(NoAnswer);
    });
    setHaltHandler([](int code) {
        ADD_FAILURE() << "unexpected halt(" << code << ")";
        // Throwing keeps the code after the halt from running, as the real end of the process
        // would; the failure is recorded first, so it counts even if the exception is caught on
        // the way.
        throw HaltRequested(code);
    });
    setProgramStarter([](const QString& program, const QStringList&, const QString&) {
        ADD_FAILURE() << "unexpected program start: " << program.toStdString();
        return StartResult{false, 1, QStringLiteral("not started by tests")};
    });
    setDocumentOpener([](const QString& path) {
        ADD_FAILURE() << "unexpected document open: " << path.toStdString();
        return false;
    });
}

ScriptedBoxes::ScriptedBoxes()
{
    setMessageBoxHandler([this](const MessageBoxRequest& r) {
        // Recorded before onShow runs, so the callback already finds this box in shown().
        shown_.append(r);
        if (onShow) {
            onShow(r);
        }
        if (answers_.empty()) {
            return default_;
        }
        int a = answers_.front();
        answers_.pop_front();
        return a;
    });
}

ScriptedBoxes::~ScriptedBoxes() { installStrictSeams(); }

ScriptedBoxes& ScriptedBoxes::answer(int boxAnswer)
{
    answers_.push_back(boxAnswer);
    return *this;
}

FakeClock::FakeClock(QDateTime start) : now_(std::move(start))
{
    // Reads now_ on each call, so set() and advanceSeconds() take effect at once.
    setClock([this] { return now_; });
}

FakeClock::~FakeClock() { setClock({}); }

ProgramStartRecorder::ProgramStartRecorder(bool succeed) : succeed_(succeed)
{
    setProgramStarter([this](const QString& p, const QStringList& a, const QString& w) {
        starts_.append({p, a, w});
        // The failing result carries code 2 and its usual system text, as for a program that is
        // not there.
        return succeed_ ? StartResult{true, 0, {}} : StartResult{false, 2, QStringLiteral("No such file or directory")};
    });
}

ProgramStartRecorder::~ProgramStartRecorder() { installStrictSeams(); }

DocumentOpenRecorder::DocumentOpenRecorder(bool succeed) : succeed_(succeed)
{
    setDocumentOpener([this](const QString& path) {
        opened_.append(path);
        return succeed_;
    });
}

DocumentOpenRecorder::~DocumentOpenRecorder() { installStrictSeams(); }

ExpectHalt::ExpectHalt()
{
    setHaltHandler([](int code) { throw HaltRequested(code); });
}

ExpectHalt::~ExpectHalt() { installStrictSeams(); }

TempFolder::TempFolder()
{
    if (!dir_.isValid()) {
        throw std::runtime_error("cannot make a temporary folder");
    }
}

} // namespace kest::test
