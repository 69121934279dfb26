/*
 * Adds one condition to a view by editing a copy of its condition list in the filter dialog, and
 * writes the list back only after the user confirms.
 */
#include "QuickFilter.h"

#include "ConditionOutline.h"
#include "FilterDefForm.h"

#include "data/views/FilterTable.h"
#include "data/routines/AppUtils.h"
#include "platform/db/Field.h"

namespace kest::views {

bool AddQuickFilter(TFilterTable& View, const QString& FieldName)
{
    TField* field = View.FindField(FieldName);
    if (!field) {
        return false;
    }
    // The dialog places the condition among copies; the view's list takes
    // them back only on OK.
    ConditionOutline outline;
    outline.SetDataSet(&View);
    outline.LoadConditions(FilterItemsOf(View.Filters));
    auto dialog = CreateFilterDialog(QStringLiteral("Filter"), [](TDataSet* DataSet, const QString& Name) {
        return TMyAppUtils::GetFieldCache(*DataSet, Name);
    });
    TFilteritem* item = nullptr;
    const TFilteritem* result = dialog->EditFilterItem(outline.Items(), field, false, -1, item);
    if (!result) {
        return false;
    }
    // The outline takes over the dialog's new item before it is filled and placed. The dialog must
    // stay alive until then, because the result, the chosen target and the AND or OR choice are
    // still read from it.
    TFilteritem* added = outline.Adopt(dialog->State().TakeNewItem());
    added->CopyFrom(*result);
    outline.Place(added, dialog->State().SelectedTarget(), dialog->AndSelected());
    outline.SaveConditions(View.Filters);
    return true;
}

} // namespace kest::views
