#include "BusyScope.h"

namespace kest {

std::function<std::function<void()>(QObject* Owner)> BusyWindowHook;

BusyScope::BusyScope(QObject* Owner)
{
    if (BusyWindowHook) {
        end_ = BusyWindowHook(Owner);
    }
}

BusyScope::~BusyScope()
{
    if (end_) {
        end_();
    }
}

} // namespace kest
