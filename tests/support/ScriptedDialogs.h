#pragma once
// Scripted answers to modal dialogs, for binaries that link the widgets.

#include <QDialog>
#include <deque>
#include <functional>

namespace kest::test {

// Installs the strict dialog runner: an unexpected dialog fails the case
// (the widgets' test main does before and after each case).
void installStrictDialogRunner();

// Runs modal dialogs by script: each queued step gets the dialog (filled in
// and ready) and returns its result, as the user's clicks would.
class ScriptedDialogs {
public:
    using Step = std::function<int(QDialog&)>;
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs& then(Step step);
    int shownCount() const { return shown_; }

private:
    std::deque<Step> steps_;
    int shown_ = 0;
};

} // namespace kest::test
