/*
 * Passes trace lines through one stored function; while the slot is empty a line is dropped, and
 * installing a hook replaces the previous one.
 */
#include "TraceHook.h"

namespace kest {

namespace {
std::function<void(const QString&, const QString&)>& hookSlot()
{
    static std::function<void(const QString&, const QString&)> hook;
    return hook;
}
} // namespace

void traceHook(const QString& topic, const QString& message)
{
    if (hookSlot()) {
        hookSlot()(topic, message);
    }
}

void setTraceHook(std::function<void(const QString&, const QString&)> hook)
{
    hookSlot() = std::move(hook);
}

} // namespace kest
