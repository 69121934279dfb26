#include "ProgramState.h"

#include "data/settings/IniMemo.h"
#include "data/settings/QuorSQLConnect.h"
#include "platform/db/Database.h"
#include "platform/db/LockFiles.h"
#include "platform/sys/Seams.h"

#include <vector>

namespace {

std::vector<void (*)()>& closers()
{
    static std::vector<void (*)()> list;
    return list;
}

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

TProgramState::TProgramState() = default;
TProgramState::~TProgramState() = default;
TProgramState& TProgramState::operator=(TProgramState&&) noexcept = default;

TProgramState& programState()
{
    static TProgramState state;
    static const bool registered = [] {
        kest::addSeamReset(&resetProgramState);
        return true;
    }();
    (void)registered;
    return state;
}

void resetProgramState()
{
    for (auto* close : closers()) {
        close();
    }
    TProgramState& state = programState();
    // The data module holds tables of the databases (as do the caches, which
    // the closers freed): it goes first, the databases' connection settings
    // and the databases after it.
    try {
        state.WorkData.reset();
    } catch (...) {
    }
    freeQuietly(state.SQLConnection);
    freeQuietly(state.LookupsDatabase);
    freeQuietly(state.MainDatabase);
    state = TProgramState();
    // Nobody is logged in: locks name the system login again.
    kest::db::setProgramUserName(QString());
}

void addProgramStateCloser(void (*close)())
{
    for (auto* c : closers()) {
        if (c == close) {
            return;
        }
    }
    closers().push_back(close);
}
