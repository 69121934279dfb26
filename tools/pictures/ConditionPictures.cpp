#include "ConditionPictures.h"

#include "PictureBook.h"

#include "data/tables/KestDB.h"
#include "data/views/AppUtils.h"
#include "data/views/FilterList.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "views/lists/FilterDefForm.h"

#include <memory>
#include <vector>

void takeConditionPictures(PictureBook& Book)
{
    TTable log;
    log.SetDatabaseName(LogDatabaseName);
    log.SetTableName(tblLog);
    log.Open();
    // Two conditions to place the new one after.
    std::vector<std::unique_ptr<TFilteritem>> store;
    TFilterItems items;
    for (const auto& [field, value, level] : {std::tuple{fld_PRIORITY, "1-High", 1}, std::tuple{fld_Title, "Printer", 2}}) {
        auto item = std::make_unique<TFilteritem>();
        item->FieldName = field;
        item->Field = log.FindField(field);
        item->append(QString::fromLatin1(value));
        item->Level = level;
        items.append(item.get());
        store.push_back(std::move(item));
    }
    for (const bool simple : {false, true}) {
        const QString name = simple ? QStringLiteral("condition-simple") : QStringLiteral("condition");
        Book.TakeDialogs(name, [&] {
            auto dialog = CreateFilterDialog(QStringLiteral("Filter"), [](TDataSet* DataSet, const QString& FieldName) {
                return TMyAppUtils::GetFieldCache(*DataSet, FieldName);
            });
            TFilteritem* item = nullptr;
            dialog->EditFilterItem(items, log.FieldByName(fld_PRIORITY), simple, -1, item);
        });
    }
    log.Close();
}
