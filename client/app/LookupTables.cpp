/*
 * Builds the list of lookup tables offered for setup from the shared cache and the form's fields,
 * and passes a request to edit one on to the installed editor.
 */
#include "LookupTables.h"

#include "client/app/ClientSeams.h"
#include "data/gui/Rules.h"
#include "data/services/MsgBox.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorTableCache.h"

#include <algorithm>

void FillLookupTableList(TLabelledCaches& Strings)
{
    Strings.clear();
    // The list is already cleared here, so without a shared cache the caller gets an empty list,
    // not a stale one.
    if (!sharedLookupCache()) {
        return;
    }
    QStringList names;
    if (guiState().LogRules != nullptr) {
        guiState().LogRules->GetLookupTables(&LogFormFields, names);
    }
    sharedLookupCache()->FillTableLabels(Strings, names);
    // Priority is added only when no entry points to the same cache; comparing pointers rather
    // than labels keeps it from appearing twice.
    if (TQuorTableCache* priority = sharedLookupCache()->FindTableCache(tblPriority)) {
        const bool listed = std::any_of(Strings.cbegin(), Strings.cend(),
                                        [priority](const auto& entry) { return entry.second == priority; });
        if (!listed) {
            Strings.append({priority->GetTableLabel(), priority});
        }
    }
}

void ShowLookupSetup(const QString& TableName, const QString& Value)
{
    if (const auto& handler = kest::clientSeams().OpenLookupEditor) {
        handler(TableName, Value);
        return;
    }
    ShowMsgBox(QStringLiteral("Setup"), QStringLiteral("The lookup-table editor is not available."), mtInformation, 0,
               mbOK);
}
