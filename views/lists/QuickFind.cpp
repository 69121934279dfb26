/*
 * Turns a search text into filter conditions on the work-request table, and keeps the last search
 * in memory for the dialog.
 */
#include "QuickFind.h"

#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "platform/sys/Seams.h"

#include <algorithm>

namespace kest::views {

QStringList QuickFindFields(const TDataSet& LogTable, bool Description, bool Resolution)
{
    QStringList names;
    for (int i = 0; i < LogTable.FieldCount(); ++i) {
        const TField* field = LogTable.Fields(i);
        const bool text = field->DataType() == ftString || field->DataType() == ftMemo;
        // Only text that a user could see is searched; a hit in a hidden field would be hard to
        // explain.
        if (!text || field->Calculated() || (field->Tag() & NeverShownTag) != 0) {
            continue;
        }
        const QString& name = field->FieldName();
        if (!Description && name.compare(fld_DESCRIPTION, Qt::CaseInsensitive) == 0) {
            continue;
        }
        if (!Resolution && name.compare(fld_Resolution, Qt::CaseInsensitive) == 0) {
            continue;
        }
        names << name;
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

void ApplyQuickFind(TFilterTable& Tab, const QStringList& Fields, const QString& Text)
{
    Tab.Filters.FreeItems();
    if (Fields.isEmpty()) {
        // Without MatchWhole the 0 would also be found inside an ID such as 10, and the empty
        // search would return records.
        Tab.Filters.AddValue(fld_ID, QStringLiteral("0"))->MatchWhole = true;
    }
    for (const QString& name : Fields) {
        // One group of ORed items: the default match is anywhere, any case.
        Tab.Filters.AddOrValue(name, Text);
    }
    Tab.ConditionsChanged = true;
    Tab.SetSortOrFilter(true);
}

QString QuickFindTitle(const QString& Text)
{
    return QStringLiteral("Find: ") + Text;
}

TQuickFindMemory& QuickFindMemory()
{
    static TQuickFindMemory memory;
    // The static initializer registers the reset once, on first use. The reset assigns an empty
    // memory, which brings RecordSet back to 3.
    static const bool registered = [] {
        addSeamReset([] { QuickFindMemory() = {}; });
        return true;
    }();
    (void)registered;
    return memory;
}

} // namespace kest::views
