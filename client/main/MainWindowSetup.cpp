#include "MainWindowSetup.h"

#include "PevForm.h"

#include "client/app/MainWindowHook.h"

namespace kest::mainwin {

void installMainWindow()
{
    auto& hook = kest::shell::mainWindowHook();
    hook.Create = []() -> QWidget* { return new TPevForm; };
    hook.FirstScreenDone = [](QWidget* MainWindow) {
        const auto* form = qobject_cast<const TPevForm*>(MainWindow);
        return form && form->State.FirstScreenDone;
    };
}

} // namespace kest::mainwin
