#pragma once
// Scripted stand-ins for the program's seams. The test main installs the
// strict defaults before every case: an unexpected message box, halt or
// program start fails the case. A case that expects one installs the
// matching helper below (each restores the strict default when destroyed).

#include "platform/sys/Seams.h"
#include "tests/support/QtPrinters.h"

#include <QDateTime>
#include <QList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <stdexcept>

namespace kest::test {

// Thrown by the test halt handler in place of ending the process.
struct HaltRequested : std::runtime_error, HaltException {
    explicit HaltRequested(int code) : std::runtime_error("halt"), exitCode(code) {}
    int exitCode;
};

// Installs the strict seams of the program's core (used by the test main
// before and after each case, and by the helpers below when they go).
void installStrictSeams();

// Answers message boxes from a queue and records every box shown.
class ScriptedBoxes {
public:
    ScriptedBoxes();
    ~ScriptedBoxes();
    // Queues the answer for the next box.
    ScriptedBoxes& answer(int boxAnswer);
    // Boxes shown so far, in order.
    const QList<MessageBoxRequest>& shown() const { return shown_; }
    // Answer given when the queue is empty (default NoAnswer, and no failure).
    void setDefaultAnswer(int boxAnswer) { default_ = boxAnswer; }
    // Called with each box as it is shown, before it is answered: what the
    // program's state is while the box is up.
    std::function<void(const MessageBoxRequest&)> onShow;

private:
    std::deque<int> answers_;
    QList<MessageBoxRequest> shown_;
    int default_ = NoAnswer;
};

// A clock that stands still until the test moves it.
class FakeClock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    ~FakeClock();
    void set(const QDateTime& t) { now_ = t; }
    void advanceSeconds(qint64 s) { now_ = now_.addSecs(s); }
    QDateTime now() const { return now_; }

private:
    QDateTime now_;
};

// Records program starts instead of starting anything.
class ProgramStartRecorder {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    explicit ProgramStartRecorder(bool succeed = true);
    ~ProgramStartRecorder();
    const QList<Start>& starts() const { return starts_; }

private:
    QList<Start> starts_;
    bool succeed_;
};

// Records documents handed to the desktop instead of opening them.
class DocumentOpenRecorder {
public:
    explicit DocumentOpenRecorder(bool succeed = true);
    ~DocumentOpenRecorder();
    const QStringList& opened() const { return opened_; }

private:
    QStringList opened_;
    bool succeed_;
};

// Lets halt() throw HaltRequested (the strict default fails the case too).
class ExpectHalt {
public:
    ExpectHalt();
    ~ExpectHalt();
};

// A temporary folder that lives as long as the object; path() ends without "/".
class TempFolder {
public:
    TempFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

} // namespace kest::test
