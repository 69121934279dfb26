#pragma once
// The program's beep, replaceable so that tests can hear it.

#include <functional>

namespace kest {

// Sounds the system beep (or calls the replacement).
void beep();
// Replaces the beep; an empty function restores the system's. Reset with
// the other seams.
void setBeeper(std::function<void()> beeper);

} // namespace kest
