/*
 * Hands the typed text and both stored forms to verifyPassword, then writes back the renewed hash
 * if one is returned.
 */
#include "UserPassword.h"

#include "data/tables/KestDB.h"
#include "data/services/PasswordHash.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace kest {

bool checkUserPassword(TDataSet& People, const QString& Typed)
{
    // FindField tolerates a table without this column, while FieldByName raises if the legacy one
    // is missing.
    TField* hashField = People.FindField(fld_Password_Hash);
    TField* legacyField = People.FieldByName(fld_Password);
    const QString storedHash = hashField != nullptr ? hashField->AsString() : QString();
    const PasswordCheck check = verifyPassword(Typed, storedHash, legacyField->Value());
    if (!check.accepted || check.newHash.isEmpty() || hashField == nullptr) {
        return check.accepted;
    }
    People.Edit();
    try {
        hashField->SetAsString(check.newHash);
        legacyField->Clear();
        People.Post();
    } catch (...) {
        People.Cancel();
        throw;
    }
    return true;
}

} // namespace kest
