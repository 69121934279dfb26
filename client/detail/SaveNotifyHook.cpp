/*
 * Keeps the one save handler in a function-local static, built on first use, so installing it
 * works even during static initialisation.
 */
#include "SaveNotifyHook.h"

namespace {

TSaveNotificationHandler& handler()
{
    static TSaveNotificationHandler installed;
    return installed;
}

} // namespace

void NotifySavedRequest(TFilterTable& TabLog, const QString& Caption)
{
    if (const TSaveNotificationHandler& h = handler()) {
        h(TabLog, Caption);
    }
}

void SetSaveNotificationHandler(TSaveNotificationHandler Handler)
{
    handler() = std::move(Handler);
}
