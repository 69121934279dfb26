#include "ReleaseOnClose.h"

#include "data/services/MsgBox.h"
#include "data/settings/ProgramState.h"
#include "platform/sys/Exceptions.h"

namespace {

// Whether this run has reported a failed release; the program state's
// reset puts it back.
bool& releaseReported()
{
    static bool once = false;
    static const bool registered = [] {
        addProgramStateReset([] { releaseReported() = false; });
        return true;
    }();
    (void)registered;
    return once;
}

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

void reportRelease(std::exception_ptr error) noexcept
{
    if (releaseReported()) {
        return;
    }
    releaseReported() = true;
    try {
        ShowMsgBox(programState().AppInfo.Title,
                   QStringLiteral("A closing window could not let go of its data.\r\r") + failureReason(error), mtError,
                   0, mbOK);
    } catch (...) {
        // A box that cannot be shown leaves nothing more to do: the window is going.
    }
}

} // namespace

void ReleaseOnClose(std::initializer_list<std::function<void()>> Steps) noexcept
{
    for (const std::function<void()>& step : Steps) {
        try {
            step();
        } catch (...) {
            reportRelease(std::current_exception());
        }
    }
}
