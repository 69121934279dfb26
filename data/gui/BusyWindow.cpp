#include "BusyWindow.h"

#include "data/services/DataSeams.h"

#include <QApplication>
#include <memory>

namespace kest {

BusyWindow::BusyWindow(QWidget* Window) : window_(Window)
{
    if (window_ != nullptr) {
        wasEnabled_ = window_->isEnabled();
        window_->setEnabled(false);
    }
    // Only an application with a screen has a cursor.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet_ = true;
    }
}

BusyWindow::~BusyWindow()
{
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
    }
    // A window closed meanwhile is gone; one disabled before stays disabled.
    if (window_ != nullptr && wasEnabled_) {
        window_->setEnabled(true);
    }
}

void installBusyWindowHook()
{
    setBusyWindowHook([](QObject* Owner) -> std::function<void()> {
        auto* widget = qobject_cast<QWidget*>(Owner);
        auto busy = std::make_shared<BusyWindow>(widget != nullptr ? widget->window() : nullptr);
        return [busy]() mutable { busy.reset(); };
    });
}

} // namespace kest
