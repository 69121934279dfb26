/*
 * Calls the installed replacement, else Qt's beep. Installing one also registers resetBeeper(), so
 * that resetSeams() empties the slot again.
 */
#include "Beep.h"

#include "platform/sys/Seams.h"

#include <QApplication>

namespace kest {

namespace {
std::function<void()>& beeperFn()
{
    static std::function<void()> f;
    return f;
}
void resetBeeper() { beeperFn() = {}; }
} // namespace

void beep()
{
    if (beeperFn()) {
        beeperFn()();
        return;
    }
    QApplication::beep();
}

void setBeeper(std::function<void()> beeper)
{
    addSeamReset(&resetBeeper);
    beeperFn() = std::move(beeper);
}

} // namespace kest
