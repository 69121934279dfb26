#include "ProbCustomize.h"

#include "ProbForm.h"
#include "client/admin/CustWorkForm.h"
#include "client/app/EditUtil.h"
#include "client/detail/ProbModes.h"
#include "data/settings/ProgramState.h"
#include "platform/ui/Beep.h"

void CustomizeClick(TProbForm& Form)
{
    // Shortcuts and window messages reach the command too: the right is checked here.
    if (!kest::detail::RightsFor(programState().Permissions.Rights(), programState().Permissions.Level()).Delete) {
        kest::beep();
        return;
    }
    if (IsEditing(&Form.TabLog)) {
        Form.SaveButtonClick();
        if (IsEditing(&Form.TabLog)) {
            return;
        }
    }
    ShowCustomizeForm(Form.TabLog, &Form);
}
