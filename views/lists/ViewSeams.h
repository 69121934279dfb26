#pragma once
// The view windows' seams: the report and chart windows that a list,
// crosstab or report window hands its view to, the routines that open a
// report or chart file, and how the mail window runs modally. The report
// and chart windows install theirs when they are built into the program
// (kest::program::assembleClient); while one is missing its commands stay
// off, or the user is told it is not available. Tests replace a single
// member after assembly. Every member is emptied with the program's seams
// (kest::resetSeams). What the client's windows reach of the views is in
// the client's seams (client/app/ClientSeams.h).

#include <QString>
#include <functional>

class QWidget;
class TCrosstab;
class TFilterTable;
class TSMTPForm;
class TSpeedBtn;

namespace kest {

struct ViewSeams {
    // A report of View under Title; Design false prints the default report
    // at once. Portrait is the window's page orientation, which the report
    // may change.
    std::function<QWidget*(TFilterTable& View, const QString& Title, TSpeedBtn* Button, bool& Portrait, bool Design)>
        ShowReportDesigner;
    // A chart of Crosstab when given (a crosstab window charts its own
    // summary), else of View.
    std::function<QWidget*(TFilterTable& View, TCrosstab* Crosstab, TSpeedBtn* Button)> ShowChartWindow;
    // A new report window on a report file; null when it could not be read.
    std::function<QWidget*(const QString& FileName)> OpenReportFile;
    // A new chart window on a chart file; null when it could not be read.
    std::function<QWidget*(const QString& FileName)> OpenChartFile;
    // Runs the mail window modally and answers its result. Empty: the
    // window is shown and waited for.
    std::function<int(TSMTPForm& Form)> RunMailWindow;
};

// The seams in force.
const ViewSeams& viewSeams();
// The seams, to install or replace one.
ViewSeams& changeViewSeams();
// Empties every seam of the view windows.
void resetViewSeams();

} // namespace kest
