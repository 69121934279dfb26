#include "GuiState.h"

#include "data/gui/Rules.h"
#include "data/settings/ProgramState.h"

namespace {

// The program's field rules are made once per program and belong to the
// application object; a reset frees them while the database their tables
// read is still open (their destructor forgets them here).
void resetGuiState()
{
    delete guiState().RuleControl;
    guiState() = TGuiState();
}

} // namespace

TGuiState& guiState()
{
    static TGuiState state;
    static const bool registered = [] {
        addProgramStateCloser(&resetGuiState);
        return true;
    }();
    (void)registered;
    return state;
}
