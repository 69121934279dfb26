#include "ClientSeams.h"

#include "platform/sys/Seams.h"

namespace kest {

namespace {

ClientSeams& clientSeamSlots()
{
    static ClientSeams s;
    return s;
}

} // namespace

const ClientSeams& clientSeams()
{
    return clientSeamSlots();
}

// The first change registers the reset with the program's seams, so a run
// that resets its seams (the test main) also empties these.
ClientSeams& changeClientSeams()
{
    static const bool registered = [] {
        addSeamReset(&resetClientSeams);
        return true;
    }();
    (void)registered;
    return clientSeamSlots();
}

void resetClientSeams()
{
    clientSeamSlots() = ClientSeams();
}

} // namespace kest
