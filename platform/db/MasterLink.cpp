/*
 * Passes the master's notices on to the detail table, leaving out changes to fields it is not
 * linked by.
 */
#include "MasterLink.h"

#include "Field.h"
#include "Table.h"

namespace kest::db {

void MasterLink::ActiveChanged()
{
    detail_.masterChanged();
}

void MasterLink::RecordChanged(TField* field)
{
    if (DataSource() == nullptr || DataSource()->State() == dsSetKey) {
        return;
    }
    // No field given means no name to compare, so the detail is always told.
    if (field == nullptr) {
        detail_.masterChanged();
        return;
    }
    for (const QString& n : names_) {
        if (n.compare(field->FieldName(), Qt::CaseInsensitive) == 0) {
            detail_.masterChanged();
            return;
        }
    }
}

} // namespace kest::db
