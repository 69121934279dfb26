#pragma once
// The report window: a grid report of a list view or a crosstab, previewed
// one page at a time and printed (or written as PDF when the system has no
// printer), saved as a report file (".qkr") or exported. The decisions
// live in TReportLogic, the drawing in TReportPainter; this class wires
// them to the widgets.

#include "ReportLogic.h"
#include "ReportPainter.h"
#include "ReportSettings.h"

#include "controls/dialogs/PrintJob.h"
#include "controls/forms/QuorForm.h"
#include "views/charts/ChartProgress.h"
#include "data/views/Crosstab.h"
#include "data/views/FilterTable.h"

#include <QImage>
#include <QPointer>
#include <memory>

class QAction;
class QMenu;
class QLabel;
class QPaintDevice;
class QPrinter;
class QScrollArea;
class TButtonPanel;
class TKestStatusPanel;
class TMyAppUtils;
class TQuorSavedlg;
class TRepProperties;
namespace kest::commands {
class TCommandBuilder;
}
class TSpeedBtn;
class TTable;

class TPrtImage : public TQuorForm {
    Q_OBJECT
public:
    explicit TPrtImage(QWidget* parent = nullptr);
    ~TPrtImage() override;

    TReportLogic Logic;
    TReportSettings Settings;
    // The report's view: the list view, or the crosstab.
    TFilterTable& View();
    bool IsCrosstab() const { return crosstab_; }

    // Sets the report up over a copy of Source (a list view or a crosstab)
    // titled Title. Design shows the window with the first page; otherwise
    // the report prints at once and the window stays hidden. False when the
    // view could not be opened.
    bool SetUpReport(TFilterTable& Source, const QString& Title, bool Portrait, bool Design);
    // Reads a report file into this window and shows it; false (after
    // "Cannot Open File") when it could not be read.
    bool LoadReportFile(const QString& FileName);
    // Writes the report file aside and renames it; false (after "Cannot
    // Save Report") when that failed, the old file staying whole.
    bool WriteReportFile(const QString& FileName);
    // Save (or Save As): true when a report file or an export was written.
    bool SaveClick(bool SaveAs);

    // Draws page Page (from 1) into the preview. When no line fits or the
    // view is empty, the preview says why instead of showing a page.
    void ShowPage(int Page);
    // Redraws the page shown (page 1 when none).
    void RedrawCurrentPage();
    // Measures again and shows page 1.
    void Refresh();
    // The Refresh command: a crosstab report also builds its crosstab again
    // from the source's records first.
    void RefreshClick();
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    void SetPortrait(bool Portrait);
    void SetCenter(bool Center);
    void SetFitMode(bool Fit);
    bool FitMode() const { return fitMode_; }
    // The preview's zoom in percent (100, or what fits the page in).
    int Zoom() const { return zoom_; }
    void DefaultFormat();
    void ShowReportProperties();
    // Prints every page on Printer (through RunPrintJob) and says "Report
    // Printed": false when nothing was printed (empty report, no room, the
    // long printout declined, the printer or its file failing).
    bool PrintReport(QPrinter& Printer);
    // The Print command: the program's printer, or a PDF file asked for
    // when the system has no printer.
    void PrintClick();
    // What a window message asks (codes 0 columns, 1 sort, 2 crosstab,
    // 3 filter, 4 rules, else refresh).
    void WMAppNotify(int Code);
    void UpdateReportCaption();
    // Shows the printer's name, or that there is none (reports then go to PDF).
    void SetPrinterInfo();

    // The Data Properties dialog on Page (0 Sorts, 1 Filters, 2 Columns,
    // 3 Records, 4 Table, -1 keep the page) for the report's view; what it
    // applies comes back as a window message and the report reads its data again.
    void ShowDataPropertiesPage(int Page);
    // A chart window on the report's data: a crosstab report's crosstab, or
    // the list report's view.
    void ChartButtonClick();
    // Mails the view's records through the detail view.
    void SendViewClick();
    // Enables the commands of TReportCommands for the window's state.
    void UpdateCommands();

    // The page drawn last (null before one) and the text shown instead of a
    // page (empty while a page shows).
    const QImage& PageImage() const { return page_; }
    // The columns laid out by the last run (none before the first).
    const TReportPainter* Painter() const { return painter_.get(); }
    QString PreviewNotice() const;
    // The "Reading..." progress while the records are read to measure the
    // columns (or a crosstab report's crosstab is rebuilt).
    const TChartProgress& Progress() const { return progress_; }

    TButtonPanel* ToolPanel = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QLabel* PrintImage = nullptr;
    QWidget* PagePanel = nullptr;
    QLabel* PageInfo = nullptr;
    QLabel* PageStat = nullptr;
    QLabel* PrinterInfo = nullptr;
    TKestStatusPanel* StatusPanel = nullptr;
    TSpeedBtn* OpenButton = nullptr;
    TSpeedBtn* PrintButton = nullptr;
    TSpeedBtn* SaveButton = nullptr;
    TSpeedBtn* RefreshButton = nullptr;
    TSpeedBtn* btnFirst = nullptr;
    TSpeedBtn* BtnPrior = nullptr;
    TSpeedBtn* BtnNext = nullptr;
    TSpeedBtn* BtnLast = nullptr;
    TSpeedBtn* PortraitButton = nullptr;
    TSpeedBtn* LandscapeButton = nullptr;
    TSpeedBtn* Zoom100Button = nullptr;
    TSpeedBtn* FitButton = nullptr;
    TSpeedBtn* LeftButton = nullptr;
    TSpeedBtn* CenterButton = nullptr;
    TSpeedBtn* PropsButton = nullptr;
    QAction* Save1 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* Close1 = nullptr;
    QAction* Refresh1 = nullptr;
    QAction* Zoom100 = nullptr;
    QAction* FitPage1 = nullptr;
    QAction* PageStatusBar1 = nullptr;
    QAction* Portrait1 = nullptr;
    QAction* Landscape1 = nullptr;
    QAction* Left1 = nullptr;
    QAction* Center1 = nullptr;
    QAction* ReportProperties1 = nullptr;
    QAction* DefaultFormat1 = nullptr;
    QAction* First1 = nullptr;
    QAction* Prior1 = nullptr;
    QAction* Next1 = nullptr;
    QAction* Last1 = nullptr;
    TSpeedBtn* SortButton = nullptr;
    TSpeedBtn* FilterButton = nullptr;
    TSpeedBtn* ColsButton = nullptr;
    TSpeedBtn* RecsButton = nullptr;
    // Crosstab reports only: a list report's window has no Table command.
    QPointer<TSpeedBtn> TableButton;
    TSpeedBtn* ChartButton = nullptr;
    QAction* Send1 = nullptr;
    QAction* Chart1 = nullptr;
    QAction* Sort1 = nullptr;
    QAction* Filter1 = nullptr;
    QAction* Columns1 = nullptr;
    QAction* Records1 = nullptr;
    QPointer<QAction> Table1;
    QAction* DataProperties1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QPointer<TQuorSavedlg> SaveDialog;
    TRepProperties* ReportProperties = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWidgets();
    // The menus, tool buttons and the page's popup, the shared commands
    // from the command table.
    void buildMenus();
    void buildFileMenu(kest::commands::TCommandBuilder& Build);
    void buildViewMenu(kest::commands::TCommandBuilder& Build);
    void buildFormatMenu();
    // The Tools and Data menus.
    void buildDataCommands(kest::commands::TCommandBuilder& Build);
    void buildPageMenu();
    void buildToolButtons(kest::commands::TCommandBuilder& Build);
    void buildPopup(kest::commands::TCommandBuilder& Build);
    void PrinterSetup1Click();
    // The status bar: the view's counts and record set, and the user.
    void updateStatus();
    // Fits the commands to the report's kind once it is known: a list
    // report loses the Table command.
    void fitCommandsToKind();
    // Lets the Data Properties dialog go of this window's view.
    void releaseDataProperties();
    void setupView(TFilterTable& View);
    // The status bar's progress bar follows View's reads.
    void showProgressOf(TFilterTable& View);
    void updatePageButtons();
    void showNotice(const QString& Text);
    bool exportTo(TReportLogic::TSaveTarget Target, const QString& FileName);
    bool saveAs();
    // The printer's page metrics for the report's orientation (LinesPerPage
    // is worked out on them for the preview too).
    void printerMetrics(QPrinter& Printer, TPageMetrics& Metrics);
    // Empty or no room: says so (notice and preview text); true when a
    // page can be drawn.
    bool prepareRun(bool Printing, QPrinter& Printer, TPageMetrics& Metrics);
    // Whether every visible column fits across the printer's page in the
    // orientation Portrait (the widths are measured once and kept).
    bool columnsFitAcross(bool Portrait);
    // Builds the crosstab again; when it cannot be built, says why
    // ("Cannot Create Crosstab") and the preview keeps saying it.
    void rebuildCrosstab();
    // "Report Too Wide" for a layout that left LeftOut columns out, unless
    // the user was told of this very layout already.
    void tellTooWide(int LeftOut);
    // Draws every page on Printer: the print job of PrintReport.
    TPrintOutcome printPages(QPrinter& Printer);
    // Widens Metrics' page (lengthening it alike) to what every visible
    // column needs across it, the columns measured on Device; gives the
    // scale that brings the widened page back to the paper (1: they fit).
    double fitColumnsAcross(TPageMetrics& Metrics, QPaintDevice* Device);
    // The scale of the printer's page of the latest run (prepareRun).
    double fitScale_ = 1.0;

    TFilterTable list_;
    TCrosstab crosstabView_;
    bool crosstab_ = false;
    std::unique_ptr<TReportPainter> painter_;
    std::unique_ptr<TTable> tabLog_;
    std::unique_ptr<TTable> tabRelate_;
    std::unique_ptr<TMyAppUtils> utils_;
    TChartProgress progress_;
    QImage page_;
    QString notice_;
    bool fitMode_ = false;
    int zoom_ = 100;
    int tooWideShown_ = 0;   // columns left out when the user was last told
    bool busy_ = false;
};

namespace kest::views {
// A report window over a copy of Source (see TPrtImage::SetUpReport); the
// window when Design, else null after printing.
TPrtImage* ShowReportDesigner(TFilterTable& Source, const QString& Title, TSpeedBtn* Button, bool Portrait,
                              bool Design);
// Opens a report file in a new window; null when it could not be read.
QWidget* OpenReportFileWindow(const QString& FileName);
// Lets the open-file routine open report files in report windows.
void installReportWindows();
} // namespace kest::views
