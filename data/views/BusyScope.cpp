/*
 * Keeps what the hook returns and runs it on destruction; without a hook nothing happens.
 */
#include "BusyScope.h"

#include "data/services/DataSeams.h"

namespace kest {

BusyScope::BusyScope(QObject* Owner)
{
    if (const auto& hook = dataSeams().BusyWindowHook) {
        end_ = hook(Owner);
    }
}

BusyScope::~BusyScope()
{
    if (end_) {
        end_();
    }
}

} // namespace kest
