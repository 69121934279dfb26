#pragma once
// What the lookup list control of the views takes from a lookup-table
// cache. The control itself lives with the combos; the choice of items is
// kept here, beside the cache, so it works without a window.

#include <QFlags>
#include <QStringList>

class TQuorTableCache;

enum TKestLookupListOption {
    tloUseHistory = 0x01,   // the items are a history of typed values
    tloAddBlank = 0x02,     // a blank item before a cache's keys
    tloActiveOnly = 0x04,   // only a cache's active keys
    tloYesNo = 0x08,        // the items are "Yes" and "No"
};
Q_DECLARE_FLAGS(TKestLookupListOptions, TKestLookupListOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKestLookupListOptions)

namespace kest {

// The items a lookup list shows for a cache: its keys in table order (only
// the active ones with tloActiveOnly), after a blank item with tloAddBlank.
QStringList lookupListItems(TQuorTableCache& Cache, TKestLookupListOptions Options);

} // namespace kest
