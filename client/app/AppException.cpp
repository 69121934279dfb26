#include "AppException.h"

#include "SettingsOnClose.h"
#include "ShellState.h"

#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/routines/CheckedOpen.h"
#include "data/routines/DBIUtils.h"
#include "platform/db/DBErrors.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Seams.h"

#include <cstdio>

namespace kest::shell {

namespace {

namespace errc = kest::db::errc;

QString applicationTitle()
{
    return programState().AppInfo.Title;
}

void showError(const QString& text)
{
    ShowMsgBox(applicationTitle(), text, mtError, 0, mbOK);
}

bool isDeletedRecord(int code)
{
    return code == errc::RecordDeleted || code == errc::NoCurrentRecord || code == errc::RecordNotFound
        || code == errc::DeletedByOtherUser;
}

// Handles an engine error by its first code; false when it is to be shown
// as any other exception.
bool handledByCode(const EDBEngineError& e, const ExceptionHooks& hooks)
{
    if (e.ErrorCount() == 0) {
        return false;
    }
    const int code = e.Errors(0).ErrorCode;
    if (IsFatalDBError(code)) {
        TraceLine(QStringLiteral("DBError"), QStringLiteral("%1 Database engine error").arg(code, 0, 16));
        ShowMsgBox(QStringLiteral("Database Engine Error"),
                   e.Message + QStringLiteral("\r\rThe database engine cannot be used."), mtError, 0, mbOK);
        kest::halt(1);
    }
    if (isDeletedRecord(code)) {
        ShowMsgBox(QStringLiteral("Record Deleted"), e.Message, mtError, 0, mbOK);
        if (hooks.RefreshDetail) {
            try {
                hooks.RefreshDetail();
            } catch (...) {
                // The message has been given; the window catches up on its next refresh.
            }
        }
        return true;
    }
    if (code == errc::IndexOutOfDate) {
        OfferIndexRepair(QString(), e.Message);
    }
    return false;
}

} // namespace

void HandleAppException(std::exception_ptr Error, const ExceptionHooks& Hooks)
{
    if (Hooks.LowerShell) {
        Hooks.LowerShell();
    }
    try {
        std::rethrow_exception(Error);
    } catch (const kest::HaltException&) {
        throw;
    } catch (const EDBEngineError& e) {
        if (!handledByCode(e, Hooks)) {
            showError(e.Message);
        }
    } catch (const EAbort&) {
        // The silent exception: the operation was cancelled on purpose.
    } catch (const kest::EIniError& e) {
        // Said once: the windows' own writes on the way out meet the same
        // file and would only say it again.
        NoteSettingsWriteReported();
        showError(e.Message);
    } catch (const Exception& e) {
        showError(e.Message);
    } catch (const std::exception& e) {
        showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(QStringLiteral("Unknown exception"));
    }
    if (!clientState().StartupComplete) {
        ShowMsgBox(applicationTitle() + QStringLiteral(" Closing"), QStringLiteral("  The program cannot continue."),
                   mtError, 0, mbOK);
        kest::halt(1);
    }
}

bool deliverGuarded(const std::function<bool()>& Deliver, const std::function<void(std::exception_ptr)>& OnException)
{
    try {
        return Deliver();
    } catch (const kest::HaltException&) {
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (OnException) {
            OnException(error);
        } else {
            std::fputs("Kest: an exception reached the event loop with no handler installed\n", stderr);
        }
        return false;
    }
}

} // namespace kest::shell
