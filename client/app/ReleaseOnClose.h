#pragma once
// What a window or the data module lets go of as it is destroyed: its
// tables and cursors, result tables, the user's sign-off. No exception may
// leave a destructor, and a server that can no longer be reached (stopped,
// or the connection dropped) must not end the program or keep the next
// step from running: each step runs on its own, the first failure of the
// run is reported, later ones are dropped.
//
//     TSomeForm::~TSomeForm()
//     {
//         ReleaseOnClose({[&] { Table.Close(); }, [&] { Crosstab.DeleteResultTable(); }});
//     }

#include <QString>

#include <exception>
#include <functional>
#include <initializer_list>

// Runs each step in turn; what one throws is reported once per run and
// goes no further.
void ReleaseOnClose(std::initializer_list<std::function<void()>> Steps) noexcept;

// A kind of failure on the way out, shown to the user the first time it
// happens in a run (the program state's reset starts a new run) and passed
// by after that.
class TCloseFailureReport {
public:
    // Lead is the message's first line; the failure's reason follows it.
    // Made once for the program's life (a function's static).
    explicit TCloseFailureReport(QString Lead);
    void Report(std::exception_ptr Error) noexcept;
    // The user has already been told by other means.
    void NoteReported() { reported_ = true; }
    void Reset() { reported_ = false; }

private:
    QString lead_;
    bool reported_ = false;
};
