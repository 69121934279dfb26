#include "ViewSeams.h"

#include "platform/sys/Seams.h"

namespace kest {

namespace {

ViewSeams& viewSeamSlots()
{
    static ViewSeams s;
    return s;
}

} // namespace

const ViewSeams& viewSeams()
{
    return viewSeamSlots();
}

// The first change registers the reset with the program's seams, so a run
// that resets its seams (the test main) also empties these.
ViewSeams& changeViewSeams()
{
    static const bool registered = [] {
        addSeamReset(&resetViewSeams);
        return true;
    }();
    (void)registered;
    return viewSeamSlots();
}

void resetViewSeams()
{
    viewSeamSlots() = ViewSeams();
}

} // namespace kest
