/*
 * Holds the program's single hook object, built on first use.
 */
#include "MainWindowHook.h"

namespace kest::shell {

MainWindowHook& mainWindowHook()
{
    static MainWindowHook hook;
    return hook;
}

} // namespace kest::shell
