/*
 * Keeps the one installed handler in a function-local static, which is constructed empty on first
 * use.
 */
#include "PersonOptions.h"

namespace {

TPersonOptionsHandler& handler()
{
    static TPersonOptionsHandler installed;
    return installed;
}

} // namespace

void SetPersonOptionsHandler(TPersonOptionsHandler Handler)
{
    handler() = std::move(Handler);
}

const TPersonOptionsHandler& PersonOptionsHandler()
{
    return handler();
}
