#pragma once
// Diagnostic lines from layers that sit below the trace window (a database
// driver's statements): they reach the trace when one listens, else
// nowhere. The trace window's layer installs the hook.

#include <QString>
#include <functional>

namespace kest {

// Hands Topic and Message to the hook; costs nothing without one.
void traceHook(const QString& topic, const QString& message);
// Installs the hook; an empty function removes it.
void setTraceHook(std::function<void(const QString& topic, const QString& message)> hook);

} // namespace kest
