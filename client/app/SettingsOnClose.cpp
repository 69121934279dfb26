/*
 * Runs a closing window's settings writes and passes any failure to one shared report, which
 * NoteSettingsWriteReported silences beforehand when the user already knows.
 */
#include "SettingsOnClose.h"

#include "ReleaseOnClose.h"

namespace {

TCloseFailureReport& settingsReport()
{
    static TCloseFailureReport report(QStringLiteral("Your window settings could not be saved."));
    return report;
}

} // namespace

void WriteSettingsOnClose(const std::function<void()>& Writes) noexcept
{
    try {
        Writes();
    } catch (...) {
        settingsReport().Report(std::current_exception());
    }
}

void NoteSettingsWriteReported()
{
    settingsReport().NoteReported();
}
