#pragma once
// A lookup table's rows shown through the detail view: the lookup editor's
// View, Print and Send commands and the detail window's info button. Only
// the columns that may be shown are read at all, so the People table's
// passwords and settings never reach a document, a printer or a mail.

#include <QString>
#include <functional>

class TDataSet;
class TFilterTable;
class TQuorTableCache;
class TRules;

struct TLookupOutput {
    QString Key;                // one row's key; empty: every row
    bool WithInactive = false;  // with an empty key: the inactive rows too
    int Action = 0;             // the detail view's action
    int Layout = 0;             // the detail view's layout
    QString Caption;
    // The detail view's Edit button; none leaves it off.
    std::function<void(TDataSet&, TQuorTableCache*)> EditCallback;
};

// Hands the rows of Source (an open view of Cache's lookup table) to the
// detail view, leaving out the columns Rules hide (Rules may be none).
// False when the program has no detail view.
bool ShowLookupRows(TFilterTable& Source, const TQuorTableCache& Cache, const TRules* Rules,
                    const TLookupOutput& Output);
