#include "ReportCommands.h"

#include "data/tables/KestDB.h"
#include "views/lists/DataPropLogic.h"

namespace {

void addAll(QSet<QString>& Set, bool When, std::initializer_list<const char*> Names)
{
    if (!When) {
        return;
    }
    for (const char* name : Names) {
        Set.insert(QString::fromLatin1(name));
    }
}

} // namespace

QStringList TReportCommands::Commands()
{
    return {QStringLiteral("Save1"),        QStringLiteral("Send1"),         QStringLiteral("Chart1"),
            QStringLiteral("ChartButton"),  QStringLiteral("Sort1"),         QStringLiteral("SortButton"),
            QStringLiteral("Filter1"),      QStringLiteral("FilterButton"),  QStringLiteral("Columns1"),
            QStringLiteral("ColsButton"),   QStringLiteral("Records1"),      QStringLiteral("RecsButton"),
            QStringLiteral("Table1"),       QStringLiteral("TableButton"),   QStringLiteral("DataProperties1")};
}

QStringList TReportCommands::CrosstabOnly()
{
    return {QStringLiteral("Table1"), QStringLiteral("TableButton")};
}

QSet<QString> TReportCommands::Enabled(const TReportCommandInput& In)
{
    QSet<QString> on;
    if (!In.Idle) {
        return on;
    }
    addAll(on, In.ViewChanged, {"Save1"});
    addAll(on, In.HasView, {"Send1", "Sort1", "SortButton", "Filter1", "FilterButton", "Columns1", "ColsButton",
                            "Records1", "RecsButton", "DataProperties1"});
    addAll(on, In.HasView && In.Crosstab, {"Table1", "TableButton"});
    addAll(on, In.HasView && In.ChartWindows && IsLogTable(In.TableName), {"Chart1", "ChartButton"});
    return on;
}

bool TReportCommands::IsLogTable(const QString& TableName)
{
    return !TableName.isEmpty() && TableName.compare(tblLog, Qt::CaseInsensitive) == 0;
}

int TReportCommands::DataPropFlags(bool Crosstab, const QString& TableName)
{
    if (Crosstab) {
        return TDataPropLogic::dfFixedColumn | TDataPropLogic::dfLogTable;
    }
    int flags = 0;
    if (TableName == tblLog) {
        flags |= TDataPropLogic::dfFixedColumn;
    }
    if (IsLogTable(TableName)) {
        flags |= TDataPropLogic::dfLogTable;
    }
    return flags;
}

bool TReportCommands::PassesDefaultColumns(bool Crosstab, const QString& TableName)
{
    return !Crosstab && TableName == tblLog;
}

int TReportCommands::PopupDataPage(bool Crosstab)
{
    return Crosstab ? TDataPropLogic::TabDefPage : TDataPropLogic::SortPage;
}

int TReportCommands::RepeatIntervalFor(const QString& ButtonName)
{
    if (ButtonName == QLatin1String("BtnPrior") || ButtonName == QLatin1String("BtnNext")) {
        return PageRepeatInterval;
    }
    return 0;
}
