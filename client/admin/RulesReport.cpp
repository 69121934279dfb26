#include "RulesReport.h"

#include "client/app/ClientSeams.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/routines/CheckedOpen.h"
#include "data/routines/FieldRoutines.h"
#include "platform/db/Table.h"

std::unique_ptr<TFilterTable> MakeRulesReportView(TTable& Rules, const QString& TableName,
                                                  const QString& FieldsCaption)
{
    auto view = std::make_unique<TFilterTable>();
    view->AssignTable(Rules);
    // The conditions and the sort do the selecting; an index would only
    // narrow what the report may sort by.
    view->SetIndexName(QString());
    view->SetIndexFieldNames(QString());
    view->Filters.AddValue(fldTableName, TableName);
    view->Sorts = QStringList{fldTableName, fldFieldName};
    view->SetTitle(QStringLiteral("Rules for ") + FieldsCaption);
    if (!OpenTableChecked(*view)) {
        return nullptr;
    }
    // Switched on when open, so the view is scanned now.
    view->SetSortOrFilter(true);
    SetFieldRangeVisible(*view, 1, -1, true);
    SetFieldLabels(*view);
    return view;
}

bool RulesReportAvailable()
{
    return bool(kest::clientSeams().OpenReport);
}

bool ShowRulesReport(TTable& Rules, const QString& TableName, const QString& FieldsCaption, TSpeedBtn* Button)
{
    const auto& open = kest::clientSeams().OpenReport;
    if (!open) {
        return false;
    }
    const std::unique_ptr<TFilterTable> view = MakeRulesReportView(Rules, TableName, FieldsCaption);
    if (!view) {
        return false;
    }
    // The report window works on its own copy; this view goes with the call.
    return open(*view, view->GetTitle(), Button, false, true) != nullptr;
}
