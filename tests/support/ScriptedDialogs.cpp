/*
 * Replaces the shared dialog runner so that code answers modal dialogs. A ScriptedDialogs object
 * serves its queued steps first in, first out, and when destroyed installs the strict runner,
 * whatever was set before it.
 */
#include "ScriptedDialogs.h"

#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

namespace kest::test {

void installStrictDialogRunner()
{
    setDialogRunner([](QDialog& d) {
        ADD_FAILURE() << "unexpected dialog: " << d.windowTitle().toStdString();
        return int(QDialog::Rejected);
    });
}

ScriptedDialogs::ScriptedDialogs()
{
    setDialogRunner([this](QDialog& d) {
        ++shown_;
        if (steps_.empty()) {
            ADD_FAILURE() << "unscripted dialog: " << d.windowTitle().toStdString();
            return int(QDialog::Rejected);
        }
        // The step leaves the queue before it runs, so a dialog it brings up itself gets the next
        // step.
        Step step = std::move(steps_.front());
        steps_.pop_front();
        return step(d);
    });
}

ScriptedDialogs::~ScriptedDialogs() { installStrictDialogRunner(); }

ScriptedDialogs& ScriptedDialogs::then(Step step)
{
    steps_.push_back(std::move(step));
    return *this;
}

} // namespace kest::test
