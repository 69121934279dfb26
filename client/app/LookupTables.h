#pragma once
// The lookup tables the user may set up, and the opening of their editor.
// The editor itself lives above the base (client/lookups); the base reaches
// it through the client's seams.

#include "data/tables/QuorLookupCache.h"

#include <QString>

// Strings := the lookup tables of the fields placed on the work-request
// form, and Priority, as (label, cache) pairs: the tables the Admin menu
// offers to set up.
void FillLookupTableList(TLabelledCaches& Strings);

// Opens the lookup-table editor on a table positioned on Value. The editor
// is installed in the client's seams (OpenLookupEditor); until then the
// user is told that it is not available.
void ShowLookupSetup(const QString& TableName, const QString& Value);
