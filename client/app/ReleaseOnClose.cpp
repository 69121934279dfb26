/*
 * Runs clean-up steps so that a failure in one neither escapes nor stops the next. The caught
 * exception goes to a report that shows one message box and then stays silent until the program
 * state's reset clears its flag.
 */
#include "ReleaseOnClose.h"

#include "data/services/MsgBox.h"
#include "data/settings/ProgramState.h"
#include "platform/sys/Exceptions.h"

#include <utility>
#include <vector>

namespace {

QString failureReason(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message;
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

// Every report made; the program state's reset starts each one afresh.
std::vector<TCloseFailureReport*>& reports()
{
    static std::vector<TCloseFailureReport*> all;
    // The static's initialiser adds the reset hook once, on the first call.
    static const bool registered = [] {
        addProgramStateReset([] {
            for (TCloseFailureReport* report : reports()) {
                report->Reset();
            }
        });
        return true;
    }();
    (void)registered;
    return all;
}

TCloseFailureReport& releaseReport()
{
    static TCloseFailureReport report(QStringLiteral("A closing window could not let go of its data."));
    return report;
}

} // namespace

TCloseFailureReport::TCloseFailureReport(QString Lead) : lead_(std::move(Lead))
{
    // The list keeps a bare address that nothing removes, so a report must outlive every later
    // reset.
    reports().push_back(this);
}

void TCloseFailureReport::Report(std::exception_ptr Error) noexcept
{
    if (reported_) {
        return;
    }
    // Set before the box opens, so another failure arriving while it is shown is dropped.
    reported_ = true;
    try {
        ShowMsgBox(programState().AppInfo.Title, lead_ + QStringLiteral("\r\r") + failureReason(Error), mtError, 0,
                   mbOK);
    } catch (...) {
        // A box that cannot be shown leaves nothing more to do: the window is going.
    }
}

void ReleaseOnClose(std::initializer_list<std::function<void()>> Steps) noexcept
{
    for (const std::function<void()>& step : Steps) {
        try {
            step();
        } catch (...) {
            releaseReport().Report(std::current_exception());
        }
    }
}
