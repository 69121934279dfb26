#pragma once
// The outcome of checking a value typed for a lookup field. Every result
// but lvValid means the value may not be saved as it is.

enum TLookupResult : unsigned char {
    lvValid = 0,       // an active key (or a date in a calendar field, or the inactive value the record was loaded with)
    lvNotInList = 1,   // no key of the table, or no lookup table for the field
    lvQuickAdd = 2,    // the user chose to add the missing value
    lvSetup = 3,       // the user chose to open the lookup-table editor
    lvInactive = 4,    // the key of a retired row
    lvMakeActive = 5,  // the user chose to bring the retired value back
};
