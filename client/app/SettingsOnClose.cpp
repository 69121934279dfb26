#include "SettingsOnClose.h"

#include "data/services/MsgBox.h"
#include "data/settings/ProgramState.h"
#include "platform/sys/Exceptions.h"

namespace {

// Whether this run has reported a failed write; the program state's reset
// puts it back.
bool& reported()
{
    static bool once = false;
    static const bool registered = [] {
        addProgramStateReset([] { reported() = false; });
        return true;
    }();
    (void)registered;
    return once;
}

// The reason a write failed, as its exception gives it.
QString reasonOf(std::exception_ptr error)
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

} // namespace

void WriteSettingsOnClose(const std::function<void()>& Writes) noexcept
{
    try {
        Writes();
        return;
    } catch (...) {
        if (reported()) {
            return;
        }
        reported() = true;
        const QString reason = reasonOf(std::current_exception());
        try {
            ShowMsgBox(programState().AppInfo.Title,
                       QStringLiteral("Your window settings could not be saved.\r\r") + reason, mtError, 0, mbOK);
        } catch (...) {
            // A box that cannot be shown leaves nothing more to do: the window is going.
        }
    }
}

void NoteSettingsWriteReported()
{
    reported() = true;
}
