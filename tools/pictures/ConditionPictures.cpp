/*
 * Builds a filter of two conditions on the work-request table and pictures the filter dialog
 * twice: once on an existing condition, once starting without one. The conditions hold field
 * pointers taken from the table, so it must stay open until both dialogs are done.
 */
#include "ConditionPictures.h"

#include "PictureBook.h"

#include "data/tables/KestDB.h"
#include "data/views/FilterList.h"
#include "data/routines/AppUtils.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "views/lists/FilterDefForm.h"

#include <memory>
#include <tuple>
#include <vector>

void takeConditionPictures(PictureBook& Book)
{
    TTable log;
    log.SetDatabaseName(LogDatabaseName);
    log.SetTableName(tblLog);
    log.Open();
    // A priority condition with a title list under it; the picture edits the title list.
    std::vector<std::unique_ptr<TFilteritem>> store;
    TFilterItems items;
    const std::tuple<QString, QStringList, int> conditions[] = {
        {fld_PRIORITY, {"1-High", "2-Medium"}, 1},
        {fld_Title, {"Printer", "Network"}, 2},
    };
    for (const auto& [field, values, level] : conditions) {
        auto item = std::make_unique<TFilteritem>();
        item->FieldName = field;
        item->Field = log.FindField(field);
        item->append(values);
        item->Kind = 1;
        item->Level = level;
        // The bare pointer must be taken before the move below, which leaves item null.
        items.append(item.get());
        store.push_back(std::move(item));
    }
    auto findCache = [](TDataSet* DataSet, const QString& FieldName) {
        return TMyAppUtils::GetFieldCache(*DataSet, FieldName);
    };
    Book.TakeDialogs(QStringLiteral("condition"), [&] {
        auto dialog = CreateFilterDialog(QStringLiteral("Filter"), findCache);
        // Index 1 is the title condition, by the order of the conditions array.
        TFilteritem* item = items[1];
        dialog->EditFilterItem(items, item->Field, false, -1, item);
    });
    Book.TakeDialogs(QStringLiteral("condition-simple"), [&] {
        auto dialog = CreateFilterDialog(QStringLiteral("Filter"), findCache);
        TFilteritem* item = nullptr;
        dialog->EditFilterItem(items, log.FieldByName(fld_PRIORITY), true, -1, item);
    });
    log.Close();
}
