#pragma once
// The client's answer to an exception that reached the edge of the event
// loop (or of the program body): database errors by their engine code,
// anything else in a box, and before start-up has completed the end of
// the program.

#include <exception>
#include <functional>

namespace kest::shell {

// What the shell lends the handler.
struct ExceptionHooks {
    // Takes the shell off the top so the boxes are seen.
    std::function<void()> LowerShell;
    // The record of the detail window was deleted by another user: cancel
    // its edit or refresh its view (when it exists).
    std::function<void()> RefreshDetail;
};

// Handles the exception. Fatal engine errors end the program; the
// out-of-date indexes offer the repair and let the program end; others are
// shown and the program carries on, unless start-up has not completed
// ("  The program cannot continue.", then the end).
void HandleAppException(std::exception_ptr Error, const ExceptionHooks& Hooks);

// Runs Deliver, handing any exception to OnException instead of letting it
// pass (the event loop must never see one); false after an exception.
bool deliverGuarded(const std::function<bool()>& Deliver,
                    const std::function<void(std::exception_ptr)>& OnException);

} // namespace kest::shell
