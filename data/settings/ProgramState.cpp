#include "ProgramState.h"

#include "data/settings/IniMemo.h"
#include "platform/db/LockFiles.h"
#include "platform/sys/Seams.h"

#include <vector>

namespace {

std::vector<void (*)()>& closers()
{
    static std::vector<void (*)()> list;
    return list;
}

std::vector<void (*)()>& upperResets()
{
    static std::vector<void (*)()> list;
    return list;
}

void addOnce(std::vector<void (*)()>& list, void (*routine)())
{
    // The state registers its own reset with the seams before anything
    // that a reset must run is listed.
    programState();
    for (auto* r : list) {
        if (r == routine) {
            return;
        }
    }
    list.push_back(routine);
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
    for (auto* reset : upperResets()) {
        reset();
    }
    programState() = TProgramState();
    // Nobody is logged in: locks name the system login again.
    kest::db::setProgramUserName(QString());
}

void addProgramStateCloser(void (*close)())
{
    addOnce(closers(), close);
}

void addProgramStateReset(void (*reset)())
{
    addOnce(upperResets(), reset);
}
