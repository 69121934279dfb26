/*
 * Works out what a record mode and a user's permission bits allow, in functions that depend on
 * their arguments alone. ProbModeOf turns a data set state into the mode that most of the others
 * take; ActionFor then says what a command does and ButtonState how it shows. Nothing is
 * remembered between calls, so callers must ask again when the mode or the rights change.
 */
#include "ProbModes.h"

#include "data/services/QuorPermission.h"

namespace kest::detail {

TProbMode ProbModeOf(TDataSetState State)
{
    switch (State) {
    case dsInsert:
        return TProbMode::New;
    case dsEdit:
        return TProbMode::Edit;
    // Falling back to View is the cautious choice: ActionFor never answers Post or ConfirmCancel
    // there.
    default:
        return TProbMode::View;
    }
}

QString ModeText(TProbMode Mode)
{
    switch (Mode) {
    case TProbMode::Edit:
        return QStringLiteral("Edit");
    case TProbMode::New:
        return QStringLiteral("New");
    case TProbMode::View:
        break;
    }
    return QStringLiteral("View");
}

int StatusModeOf(TProbMode Mode)
{
    switch (Mode) {
    case TProbMode::Edit:
        return 1;
    case TProbMode::New:
        return 2;
    case TProbMode::View:
        break;
    }
    return 0;
}

TProbAction ActionFor(TProbCommand Command, TProbMode Mode, unsigned Rights)
{
    // Tested before the mode, so Cancel in View mode without rights gives Nothing and not Beep.
    if (Rights == 0) {
        return TProbAction::Nothing;
    }
    switch (Command) {
    case TProbCommand::Edit:
        return Mode == TProbMode::View ? TProbAction::StartEdit : TProbAction::Nothing;
    case TProbCommand::Save:
        return Mode == TProbMode::View ? TProbAction::Nothing : TProbAction::Post;
    case TProbCommand::Cancel:
        return Mode == TProbMode::View ? TProbAction::Beep : TProbAction::ConfirmCancel;
    case TProbCommand::New:
        switch (Mode) {
        case TProbMode::View:
            return TProbAction::Insert;
        case TProbMode::Edit:
            return TProbAction::InsertAfterEdit;
        case TProbMode::New:
            return TProbAction::Nothing;
        }
    }
    return TProbAction::Nothing;
}

TProbButtonState ButtonState(TProbCommand Command, TProbMode Mode, unsigned Rights)
{
    TProbButtonState s;
    // The mode plays no part: Save stays enabled in View mode, where ActionFor answers Nothing.
    s.Enabled = Rights != 0;
    switch (Command) {
    case TProbCommand::Edit:
        s.Caption = QStringLiteral("&Edit");
        s.Down = Mode == TProbMode::Edit;
        break;
    case TProbCommand::Save:
        s.Caption = QStringLiteral("&Save");
        break;
    case TProbCommand::Cancel:
        s.Caption = QStringLiteral("C&ancel");
        break;
    case TProbCommand::New:
        s.Caption = QStringLiteral("New Work &Request");
        s.Down = Mode == TProbMode::New;
        break;
    }
    return s;
}

bool FindEnabled(TProbMode Mode)
{
    return Mode != TProbMode::New;
}

TRecordCommands RecordCommands(bool Enabled, unsigned Rights, bool DiscussProtected, bool MailEnabled)
{
    TRecordCommands r;
    // Only this one bit counts; other rights do not replace it. The three flags below build on the
    // result, so none can contradict it.
    r.Enabled = Enabled && (Rights & TQuorPermission::EditRecords) != 0;
    r.NoteReadOnly = !r.Enabled;
    r.Discuss = r.Enabled && !DiscussProtected;
    r.Mail = r.Enabled && MailEnabled;
    return r;
}

TProbRights RightsFor(unsigned Rights, int Level)
{
    TProbRights r;
    r.EditCommands = Rights != 0;
    r.Delete = (Rights & TQuorPermission::EditRules) != 0;
    r.AdminItems = Level > 0;
    // The exact opposite of EditCommands; change both tests together.
    r.TablesReadOnly = Rights == 0;
    return r;
}

} // namespace kest::detail
