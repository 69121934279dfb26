#pragma once
// A window that is busy for as long as this guard lives: disabled, and the
// busy cursor over the application. Both are restored when it is destroyed,
// also when an exception leaves the scope; guards nest.
//     kest::BusyWindow busy(window);
//     longOperation();

#include <QPointer>
#include <QWidget>

namespace kest {

class BusyWindow {
public:
    // Window may be null: then only the cursor changes.
    explicit BusyWindow(QWidget* Window);
    ~BusyWindow();
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    QPointer<QWidget> window_;
    bool wasEnabled_ = false;
    bool cursorSet_ = false;
};

// Sets the BusyWindowHook seam (DataSeams.h) so that the data layer's scans and
// crosstab builds mark the top-level window of their view's owner busy.
void installBusyWindowHook();

} // namespace kest
