#include "ProbForm.h"

#include "client/admin/CustWorkForm.h"
#include "client/app/EditUtil.h"
#include "client/detail/ProbModes.h"
#include "data/services/QuorPermission.h"
#include "platform/ui/Beep.h"

using namespace kest::detail;

void TProbForm::CustomizeClick()
{
    // Shortcuts and window messages reach the handler too: the right is checked here.
    if (!RightsFor(Permissions.Rights(), Permissions.Level()).Delete) {
        kest::beep();
        return;
    }
    if (IsEditing(&TabLog)) {
        SaveButtonClick();
        if (IsEditing(&TabLog)) {
            return;
        }
    }
    ShowCustomizeForm(TabLog);
}
