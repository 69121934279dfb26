#include "Shell.h"

namespace kest {

namespace {

TShell*& registeredShell()
{
    static TShell* shell = nullptr;
    return shell;
}

} // namespace

TShell* currentShell()
{
    return registeredShell();
}

void setCurrentShell(TShell* Shell)
{
    registeredShell() = Shell;
}

} // namespace kest
