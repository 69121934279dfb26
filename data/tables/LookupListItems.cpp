/*
 * Takes a cache's keys, filtered by 0 (active) or -1 (all), and puts the optional blank in front.
 */
#include "LookupListItems.h"

#include "data/tables/QuorTableCache.h"

namespace kest {

QStringList lookupListItems(TQuorTableCache& Cache, TKestLookupListOptions Options)
{
    QStringList keys;
    Cache.FillList(keys, Options.testFlag(tloActiveOnly) ? 0 : -1);
    if (Options.testFlag(tloAddBlank)) {
        keys.prepend(QString());
    }
    return keys;
}

} // namespace kest
