#include "ReLogin.h"

#include "AppRoutines.h"
#include "BarToggles.h"
#include "FormBusy.h"
#include "Login.h"
#include "QuorFormSetup.h"
#include "ViewWindows.h"
#include "WindowMessages.h"

#include "controls/forms/QuorForm.h"
#include "data/gui/Rules.h"
#include "data/services/MsgBox.h"

void ApplyLoginToForm(TQuorForm& Form)
{
    UpdateUserPanel(Form);
    EnableAdminMenus(&Form, true);
    const FormInfoType& info = Form.FormInfo;
    if (info.DataSet != nullptr) {
        if (info.Rules != nullptr) {
            info.Rules->ApplyAccessLevels();
        }
        UpdateActiveControl(Form);
    }
}

bool ReLogin(TQuorForm& Form)
{
    const LoginOutcome outcome = RunLoginAttempt(true);
    // Also after a failure: while the dialog ended, the session was cleared
    // for a moment and the window may have shown that (its activation
    // handling runs as the dialog closes); it shows the restored one again.
    ApplyLoginToForm(Form);
    if (outcome == LoginOutcome::LoggedIn) {
        return true;
    }
    if (outcome == LoginOutcome::Refused) {
        ShowMsgBox(QStringLiteral("Invalid User ID"), QStringLiteral("Invalid User ID"), mtError, 0, mbOK);
    }
    return false;
}

bool RunLoginCommand(TQuorForm& Form, TDataSet* Table, const std::function<void()>& NewUser)
{
    if (!CloseViewWindows()) {
        return false;
    }
    if (!ReLogin(Form)) {
        return false;
    }
    const FormBusy busy(Form);
    if (NewUser) {
        NewUser();
    }
    NotifyTableWindows(Table, anLogin);
    return true;
}
