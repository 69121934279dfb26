#include "ClientState.h"

#include "client/app/WorkData.h"
#include "data/settings/ProgramState.h"
#include "data/settings/QuorSQLConnect.h"
#include "platform/db/Database.h"

namespace {

// Frees an owned object even when closing it fails: a reset must finish.
template <class Owner>
void freeQuietly(Owner& owner)
{
    try {
        owner.reset();
    } catch (...) {
        owner.release();
    }
}

} // namespace

TClientState::TClientState() = default;
TClientState::~TClientState() = default;
TClientState& TClientState::operator=(TClientState&&) noexcept = default;

TClientState& clientState()
{
    static TClientState state;
    static const bool registered = [] {
        addProgramStateReset(&resetClientState);
        return true;
    }();
    (void)registered;
    return state;
}

void resetClientState()
{
    TClientState& state = clientState();
    // The data module holds tables of the databases: it goes first, the
    // databases' connection settings and the databases after it.
    try {
        state.WorkData.reset();
    } catch (...) {
    }
    freeQuietly(state.SQLConnection);
    freeQuietly(state.LookupsDatabase);
    freeQuietly(state.MainDatabase);
    state = TClientState();
}
