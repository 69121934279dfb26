/*
 * Holds the argument list in a function-local static and registers its reset on first use.
 */
#include "ShellState.h"

#include "platform/sys/Seams.h"

QStringList& ClientArguments()
{
    static QStringList arguments;
    static const bool registered = [] {
        kest::addSeamReset([] { ClientArguments().clear(); });
        return true;
    }();
    (void)registered;
    return arguments;
}
