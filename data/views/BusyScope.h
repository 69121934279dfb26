#pragma once
// Marks the window that shows a view busy while the view is scanned or a
// crosstab built, so that the user starts nothing else there meanwhile. The
// data layer has no widgets: the program sets the BusyWindowHook seam
// (DataSeams.h), which does the marking and hands back what undoes it.
//     kest::BusyScope busy(table.Owner());
//     ... scan ...   // undone on leaving the scope, also by an exception

#include <QObject>
#include <functional>

namespace kest {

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
