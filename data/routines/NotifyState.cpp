/*
 * Creates the state on first use and registers its reset once.
 */
#include "NotifyState.h"

#include "data/settings/ProgramState.h"

TNotifyState& notifyState()
{
    static TNotifyState state;
    static const bool registered = [] {
        // Assigns in place, so references already handed out stay valid.
        addProgramStateReset([] { notifyState() = TNotifyState(); });
        return true;
    }();
    (void)registered;
    return state;
}
