#pragma once
// Test code run in a process of its own: the test binary started again as
// "<binary> --child <name> <arguments>", for several programs on one file
// or for limits that must not touch the test process. A child is declared
// at namespace scope and returns its exit code:
//
//     KEST_TEST_CHILD(writeKeys) { ...use args...; return 0; }
//     ChildResult r = runChild("writeKeys", {path});
//
// In the child, message boxes are printed to standard output as
// "box: <caption>: <text>" and get no answer.

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kest::test {

using ChildMain = int (*)(const QStringList& args);

// Makes the child known under Name (KEST_TEST_CHILD does this; a Gui
// child, one that lays out text or draws, KEST_TEST_GUI_CHILD).
bool registerChild(const char* name, ChildMain main, bool gui = false);

// The application a Gui child runs under, made by the test main of a
// binary that links the widgets.
using ChildApplication = std::unique_ptr<QCoreApplication> (*)(int& argc, char** argv);

// The test main's first step: runs the child that argv asks for and gives
// its exit code; nothing when argv asks for none. A child runs under a
// QCoreApplication, a Gui child under what Gui makes (exit code 2 when
// this binary makes none).
std::optional<int> runChildIfAsked(int argc, char** argv, ChildApplication gui = nullptr);

// Starts the child; the caller waits for it.
void startChild(QProcess& process, const QString& name, const QStringList& args);

struct ChildResult {
    int exitCode = -1;   // -1: the child crashed or did not end in time
    QString output;
    QString errors;
};
// Runs the child to its end (a failure of the case when it crashes or hangs).
ChildResult runChild(const QString& name, const QStringList& args);

// In a child: no file may grow beyond Bytes. A write past that fails with
// EFBIG, as a write on a full disk fails with ENOSPC (the signal the system
// sends instead is ignored).
void limitFileSize(qint64 bytes);

// In a child: the process may map at most Bytes of memory; an allocation
// past that fails, so a case that would take gigabytes ends (an exception
// or a crash) instead of taking the machine's memory.
void limitAddressSpace(qint64 bytes);

// In a child: the process may use at most Seconds of processor time, then
// the system ends it (SIGXCPU). A bound on the work a case does, which a
// machine whose cores are busy does not shorten as it shortens a bound on
// the time that passes.
void limitProcessorTime(int seconds);

} // namespace kest::test

#define KEST_TEST_CHILD(name)                                                                   \
    static int kestChild_##name(const QStringList& args);                                       \
    [[maybe_unused]] static const bool kestChildKnown_##name =                                  \
        kest::test::registerChild(#name, &kestChild_##name);                                    \
    static int kestChild_##name([[maybe_unused]] const QStringList& args)

#define KEST_TEST_GUI_CHILD(name)                                                               \
    static int kestChild_##name(const QStringList& args);                                       \
    [[maybe_unused]] static const bool kestChildKnown_##name =                                  \
        kest::test::registerChild(#name, &kestChild_##name, true);                              \
    static int kestChild_##name([[maybe_unused]] const QStringList& args)
