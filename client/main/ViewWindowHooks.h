#pragma once
// The windows the main window hands a view to (list and crosstab windows,
// view files, Quick Find, Save As, Data Properties) live in the views
// library above the client; the program installs them at start. A command
// whose window is not installed stays disabled.

#include <QString>
#include <functional>

class QWidget;
class TDataSet;
class TFilterTable;
class TQuorTableCache;
class TSpeedBtn;

namespace kest::mainwin {

struct TViewWindowHooks {
    // A list window on View under Title; Button is held down meanwhile.
    std::function<QWidget*(TFilterTable& View, const QString& Title, TSpeedBtn* Button)> OpenList;
    // A crosstab window summarising View.
    std::function<QWidget*(TFilterTable& View, TSpeedBtn* Button)> OpenCrosstab;
    // Asks for a view file and opens it; Kind 0 list, 1 crosstab.
    std::function<QWidget*(TSpeedBtn* Button, TFilterTable* View, int Kind)> OpenViewFile;
    // The Find dialog; the result window or null.
    std::function<QWidget*()> QuickFind;
    // Save As: asks for a file and writes View as a list file, CSV, text,
    // RTF or HTML; true when a file was written.
    std::function<bool(TFilterTable& View, TSpeedBtn* Button)> SaveViewAs;
    // A report window on View under Title (Design), or the default report
    // printed at once; Portrait is the page orientation it starts with.
    std::function<QWidget*(TFilterTable& View, const QString& Title, TSpeedBtn* Button, bool Portrait, bool Design)>
        OpenReport;
    // A chart window summarising View.
    std::function<QWidget*(TFilterTable& View, TSpeedBtn* Button)> OpenChart;
    // The Data Properties dialog for Owner, under Title, on View at Page (0
    // sorts, 1 filters, 2 columns, 3 records, -1 reload keeping the page).
    std::function<void(QWidget* Owner, const QString& Title, TFilterTable& View, int Page)> ShowDataProperties;
    // The condition dialog for a quick filter on FieldName of View: true
    // when a condition was added.
    std::function<bool(TFilterTable& View, const QString& FieldName)> AddQuickFilter;
};

// The program's hooks (empty members until installed).
TViewWindowHooks& viewWindowHooks();

} // namespace kest::mainwin

// The detail view's edit callback: opens the request of DataSet's _ID
// field in the detail window.
void OpenRequestFromView(TDataSet& DataSet, TQuorTableCache* Cache);
