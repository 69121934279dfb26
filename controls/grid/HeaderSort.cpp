/*
 * Edits a view's sort list from header presses and clicks; a press that toggled a column leaves a
 * flag, which the next click uses up.
 */
#include "HeaderSort.h"

#include "data/views/FilterTable.h"

bool THeaderSort::MouseDown(TFilterTable& Table, const QString& FieldName, bool LeftButton, bool Shift, bool SortModeSeen)
{
    if (!SortModeSeen || !LeftButton || !Shift || FieldName.isEmpty()) {
        return false;
    }
    shiftToggled_ = true;
    if (Table.HasSort(FieldName)) {
        Table.RemoveSort(FieldName);
    } else {
        Table.Sorts.append(FieldName);
    }
    return true;
}

bool THeaderSort::Click(TFilterTable& Table, const QString& FieldName)
{
    if (shiftToggled_) {
        shiftToggled_ = false;
        return false;
    }
    // Read before the clear, after which no column would count as sorted.
    const bool wasSorted = Table.HasSort(FieldName);
    Table.Sorts.clear();
    if (!wasSorted) {
        Table.Sorts.append(FieldName);
    }
    return true;
}
