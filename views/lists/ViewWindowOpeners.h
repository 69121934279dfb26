#pragma once
// The report and chart windows a list or crosstab window hands its view
// to; installed by those windows when they exist. While one is missing
// its commands stay disabled.

#include <QString>
#include <functional>

class QWidget;
class TCrosstab;
class TFilterTable;
class TSpeedBtn;

namespace kest::views {

// A report of View under Title; Design false prints the default report at
// once. Portrait is the window's page orientation, which the report may change.
using TReportOpener =
    std::function<QWidget*(TFilterTable& View, const QString& Title, TSpeedBtn* Button, bool& Portrait, bool Design)>;
// A chart of Crosstab when given (a crosstab window charts its own
// summary), else of View.
using TChartOpener = std::function<QWidget*(TFilterTable& View, TCrosstab* Crosstab, TSpeedBtn* Button)>;

TReportOpener& ReportOpener();
TChartOpener& ChartOpener();

} // namespace kest::views
