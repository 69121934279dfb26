// The detail window's commands that hand the shown request to the detail
// view, and its project tree command.

#include "DetailTreeForm.h"
#include "ProbForm.h"
#include "ProbViewCommands.h"

#include "client/app/AppRoutines.h"
#include "client/app/ClientSeams.h"
#include "client/app/MailRule.h"
#include "controls/bars/SpeedBtn.h"
#include "data/gui/PrinterSetup.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "platform/db/Field.h"

#include <QAction>

using namespace kest::detail;

void TProbForm::buildViewCommands()
{
    const std::pair<QAction*, TViewCommand> items[] = {
        {ViewDetail1, TViewCommand::ViewDetail},       {Print1, TViewCommand::Print},
        {ToMailRecipient1, TViewCommand::Mail},        {ToFile1, TViewCommand::ToFile},
        {ToApplication1, TViewCommand::ToApplication}, {ToClipboard1, TViewCommand::ToClipboard},
    };
    // Each item passes its command as an int, the form runViewCommand takes, which casts it back.
    // The Print and Mail buttons reach the same function through their own handlers, so both ways
    // get the same checks.
    for (const auto& [item, command] : items) {
        connect(item, &QAction::triggered, this, [this, command = command] { runViewCommand(static_cast<int>(command)); });
    }
    PrintButton->OnClick = [this](TWin97Button&) { Print1Click(); };
    MailButton->OnClick = [this](TWin97Button&) { MailButtonClick(); };
    connect(ProjectTree1, &QAction::triggered, this, &TProbForm::TreeButtonClick);
    TreeButton->OnClick = [this](TWin97Button&) { TreeButtonClick(); };
}

void TProbForm::ViewDetail()
{
    runViewCommand(static_cast<int>(TViewCommand::ViewDetail));
}

void TProbForm::Print1Click()
{
    runViewCommand(static_cast<int>(TViewCommand::Print));
}

void TProbForm::MailButtonClick()
{
    runViewCommand(static_cast<int>(TViewCommand::Mail));
}

void TProbForm::PrinterSetup1Click()
{
    (void)ExecutePrinterSetup(Portrait);
}

void TProbForm::ToApplication1Click()
{
    runViewCommand(static_cast<int>(TViewCommand::ToApplication));
}

void TProbForm::runViewCommand(int Command)
{
    const auto command = static_cast<TViewCommand>(Command);
    // Shortcuts reach here too: the rights and the state are checked again.
    const auto& open = kest::clientSeams().OpenDetailView;
    // Nothing happens, and no message appears, if no detail view has been set up, the table is
    // closed, or the command is not enabled in this mode. The ID is read only after this check, as
    // it needs an open table.
    if (!open || !TabLog.Active()
        || !ViewCommandEnabled(command, Mode(), programState().Permissions.Rights(), IsMailEnabled())) {
        return;
    }
    const int id = TabLog.FieldByName(fld_ID)->AsInteger();
    const TViewRequest request = ViewRequestFor(command, id);
    // Only printing and mailing have a tool button to hold down while they run; for the other
    // commands the pointer is null, and both the press and the release are skipped.
    TSpeedBtn* pressed = command == TViewCommand::Print  ? PrintButton
                         : command == TViewCommand::Mail ? MailButton
                                                         : nullptr;
    if (pressed) {
        pressed->SetDown(true);
    }
    // The destructor lets the button up on every way out, including an exception that is passed
    // on, so it cannot stay pressed after a failed print.
    struct Release {
        TSpeedBtn* button;
        ~Release()
        {
            if (button) {
                button->SetDown(false);
            }
        }
    } release{pressed};
    // Handed to the detail view as its edit action: it brings this window to the front and then
    // does what the Edit button does. The table and cache it is given are ignored.
    auto edit = [this](TDataSet&, TQuorTableCache*) {
        raise();
        activateWindow();
        EditButtonClick();
    };
    try {
        open(TabLog, QString::number(id), request.FileName, request.Action, 1, edit, GetWorkRequestTitle(TabLog));
    } catch (const std::exception&) {
        // A failed mail has told the user ("Mail Not Sent"); other failures
        // go on to the program's handler.
        if (command != TViewCommand::Mail) {
            throw;
        }
    }
}

void TProbForm::TreeButtonClick()
{
    // A request still being entered is not yet part of a tree, so the command is silently dropped,
    // as it is without an open table.
    if (!TabLog.Active() || Mode() == TProbMode::New) {
        return;
    }
    ShowProjectTree(TabLog.FieldByName(fld_ID)->AsInteger(), true);
}
