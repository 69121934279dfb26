/*
 * Fills three client seams with functions that create a TPevForm, tell whether its first screen is
 * up and reload its tabs; for a window of another type they answer false or do nothing.
 */
#include "MainWindowSetup.h"

#include "PevForm.h"

#include "client/app/ClientSeams.h"

namespace kest::mainwin {

void installMainWindow()
{
    auto& seams = kest::changeClientSeams();
    seams.CreateMainWindow = []() -> QWidget* { return new TPevForm; };
    seams.MainWindowFirstScreenDone = [](QWidget* MainWindow) {
        const auto* form = qobject_cast<const TPevForm*>(MainWindow);
        return form && form->State.FirstScreenDone;
    };
    seams.ReloadMainWindowTabs = [](QWidget* MainWindow) {
        if (auto* form = qobject_cast<TPevForm*>(MainWindow)) {
            form->LoadTabSettings();
        }
    };
}

} // namespace kest::mainwin
