/*
 * Fills in a missing TZ before tzset(), which reads it from the environment.
 */
#include "TimeZone.h"

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace kest {
void settleTimeZone()
{
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    }
    tzset();
}
} // namespace kest
