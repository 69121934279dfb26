/*
 * Maps each command to the detail view's action number and file name, and decides from mode,
 * rights and mail whether it is enabled; both functions depend on their arguments alone.
 */
#include "ProbViewCommands.h"

#include "data/services/QuorPermission.h"

namespace kest::detail {

TViewRequest ViewRequestFor(TViewCommand Command, int ID)
{
    switch (Command) {
    case TViewCommand::ViewDetail:
        return {0, {}};
    case TViewCommand::Print:
        return {1, {}};
    case TViewCommand::Mail:
        return {2, {}};
    case TViewCommand::ToFile:
        return {4, {}};
    case TViewCommand::ToApplication:
        // Request 57 gives "Log57", without an extension.
        return {5, QStringLiteral("Log") + QString::number(ID)};
    case TViewCommand::ToClipboard:
        return {6, QStringLiteral("Log") + QString::number(ID)};
    }
    // Reached only by a value outside the enum; it yields action 0, the same as ViewDetail.
    return {};
}

bool ViewCommandEnabled(TViewCommand Command, TProbMode Mode, unsigned Rights, bool MailEnabled)
{
    const bool enabled = RecordCommandsWanted(Mode) && (Rights & TQuorPermission::EditRecords) != 0;
    return Command == TViewCommand::Mail ? enabled && MailEnabled : enabled;
}

} // namespace kest::detail
