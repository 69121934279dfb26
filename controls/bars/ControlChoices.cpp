/*
 * Holds the single set of choices and, on first use, registers a reset to the defaults.
 */
#include "ControlChoices.h"

#include "data/settings/ProgramState.h"

TControlChoices& controlChoices()
{
    static TControlChoices choices;
    static const bool registered = [] {
        addProgramStateReset([] { controlChoices() = TControlChoices(); });
        return true;
    }();
    (void)registered;
    return choices;
}
