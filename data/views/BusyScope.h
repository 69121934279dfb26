#pragma once
// Marks the window that shows a view busy while the view is scanned or a
// crosstab built, so that the user starts nothing else there meanwhile. The
// data layer has no widgets: the program installs BusyWindowHook, which
// does the marking and hands back what undoes it.
//     kest::BusyScope busy(table.Owner());
//     ... scan ...   // undone on leaving the scope, also by an exception

#include <QObject>
#include <functional>

namespace kest {

// Marks Owner's window (may be null: no window) busy and returns the routine
// that restores it. Installed once at start-up; skipped while empty.
extern std::function<std::function<void()>(QObject* Owner)> BusyWindowHook;

class BusyScope {
public:
    explicit BusyScope(QObject* Owner);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::function<void()> end_;
};

} // namespace kest
