/*
 * Prepares what a new window needs before it shows data: two tables with the utilities over them,
 * and the starting options of a crosstab. The caller owns all three objects.
 */
#include "WindowCrosstab.h"

#include "data/tables/KestDB.h"
#include "data/views/Crosstab.h"
#include "data/routines/AppUtils.h"
#include "platform/db/Table.h"

std::unique_ptr<TMyAppUtils> NewWindowUtils(QObject* Form, std::unique_ptr<TTable>& TabLog,
                                            std::unique_ptr<TTable>& TabRelate)
{
    TabLog = std::make_unique<TTable>();
    TabLog->SetDatabaseName(LogDatabaseName);
    TabLog->SetTableName(tblLog);
    TabRelate = std::make_unique<TTable>();
    TabRelate->SetDatabaseName(LogDatabaseName);
    TabRelate->SetTableName(tblLogRel);
    // The utilities get plain pointers to the tables, so TabLog and TabRelate should be destroyed
    // after them.
    auto utils = std::make_unique<TMyAppUtils>(nullptr, TabLog.get(), TabRelate.get());
    TMyAppUtils::RegisterForm(Form, utils.get());
    return utils;
}

void SetNewWindowCrosstab(TCrosstab& Crosstab)
{
    Crosstab.ColumnFieldName = fld_PRIORITY;
    Crosstab.RowFieldName = fld_OWNER;
    Crosstab.TotalsColumn = QStringLiteral("Totals");
    Crosstab.BlankString = QStringLiteral("Blank");
    Crosstab.FindTableCache = [](TTable& Source, const QString& FieldName) {
        return TMyAppUtils::GetFieldCache(Source, FieldName);
    };
    // An empty handler, so a change of options has no effect until a window sets its own.
    Crosstab.onOptionsChange = [](TDataSet&) {};
}
