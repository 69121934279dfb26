#include "ProbForm.h"
#include "ProbNavigation.h"

#include "client/app/FormBusy.h"
#include "client/app/FormPlacement.h"
#include "client/app/ClientState.h"
#include "client/app/WindowMessages.h"
#include "controls/bars/QuorStatus.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/forms/FormList.h"
#include "controls/tabs/ExtPageControl.h"
#include "data/gui/Rules.h"
#include "data/settings/Globals.h"
#include "platform/db/Field.h"

#include <QApplication>
#include <QGuiApplication>

namespace {

// Holds the button down and shows the hourglass for as long as it lives;
// the user panel follows the session at the end, also after a failure.
class OpeningScope {
public:
    explicit OpeningScope(TSpeedBtn* button) : button_(button)
    {
        if (button_) {
            wasDown_ = button_->Down();
            button_->SetDown(true);
        }
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~OpeningScope()
    {
        if (auto* form = qobject_cast<TProbForm*>(clientState().ProbForm.data())) {
            form->StatusPanel->GetInfoPanel()->SetText(programState().LoginInfo.FullName);
            if (form->TabLog.State() != dsInsert && form->FormInfo.BusyDepth > 0) {
                form->setEnabled(true);
            }
        }
        if (button_) {
            button_->SetDown(wasDown_);
        }
        QGuiApplication::restoreOverrideCursor();
    }
    OpeningScope(const OpeningScope&) = delete;
    OpeningScope& operator=(const OpeningScope&) = delete;

private:
    QPointer<TSpeedBtn> button_;
    bool wasDown_ = false;
};

} // namespace

void ShowWorkRequest(TSpeedBtn* Button, kest::TRequestRef Request, bool Show)
{
    using kest::detail::TRequestMove;
    OpeningScope scope(Button);
    auto* form = qobject_cast<TProbForm*>(clientState().ProbForm.data());
    switch (kest::detail::RequestMoveFor(Request, form != nullptr, form ? form->ShownRequestID() : 0)) {
    case TRequestMove::Create:
        new TProbForm(Request, nullptr, Show);
        form = qobject_cast<TProbForm*>(clientState().ProbForm.data());
        if (form && Show) {
            form->show();
            // A saved zoom scaled the saved size: the window comes whole
            // onto the screen.
            ResizeFormOnScreen(*form, form->size());
            // A new request's title takes the keys, also when the window
            // becomes active only later (opened from the welcome window,
            // which stays above it).
            if (Request.isNew()) {
                form->Log_TITLE->setFocus();
            }
            form->raise();
            form->activateWindow();
        }
        return;
    case TRequestMove::StartNew:
        form->NewRecord();
        break;
    case TRequestMove::Stay:
        break;
    case TRequestMove::Goto:
        if (form->GotoRequest(Request.requestID())) {
            form->update();
        }
        break;
    }
    if (Show) {
        if (form->isMinimized() || form->isMaximized()) {
            form->showNormal();
        }
        if (form->isVisible()) {
            form->raise();
            form->activateWindow();
        } else {
            if (form->Rebuilding) {
                SendAppNotify(form, anRules);
            }
            form->show();
            form->Notebook->SetActivePage(form->DescPage);
            form->Log_TITLE->setFocus();
        }
    }
    form->ApplyRights();
    if (form->FormInfo.Rules) {
        form->FormInfo.Rules->ApplyAccessLevels();
    }
}
