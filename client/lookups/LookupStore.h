#pragma once
// The lookup-table editor's writes and reads on the table it shows: every
// post and delete commits together with the table's new revision stamp (a
// failure of either leaves neither), and the rows the editor lists.
//
//     PostLookupRow(Looktab, *cache);    // the row and the stamp, or neither

#include "client/lookups/LookupEditRules.h"

class TQuorTableCache;
class TTable;

namespace kest::lookups {

// Every row of Cache's table as stored now in the database (for a table
// kept in the shared table, only its own rows): key and inactive flag.
QVector<TLookupRow> ReadLookupRows(const QString& DatabaseName, TQuorTableCache& Cache);
// The field holding the key: the second for a table kept in the shared
// table, else the first.
int KeyFieldIndex(const TQuorTableCache& Cache);
// Positions Table on Key's row of Cache's table (any case); false when none.
bool LocateLookupRow(TTable& Table, TQuorTableCache& Cache, const QString& Key);
// Posts Table's pending row and renews Cache's revision stamp in one
// transaction; on failure nothing is stored and the row stays in edit.
void PostLookupRow(TTable& Table, TQuorTableCache& Cache);
// Deletes Table's current row and renews the stamp in one transaction.
void DeleteLookupRow(TTable& Table, TQuorTableCache& Cache);

} // namespace kest::lookups
