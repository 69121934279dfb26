#pragma once
// The chart window: a crosstab drawn as an area, bar, column, line or pie
// chart, by rows or by columns, saved as a chart file (".qkc"), exported as
// CSV or a picture, copied and printed. Its settings and decisions live in
// TChartLogic and the series in PlanChart; this class wires the widgets.

#include "ChartLogic.h"
#include "ChartProgress.h"
#include "ChartSeries.h"

#include "controls/forms/QuorForm.h"
#include "data/views/Crosstab.h"

#include <QPointer>
#include <memory>

class QAction;
class QImage;
class QMenu;
class QPainter;
class QPrinter;
class QRectF;
class TButtonPanel;
namespace kest::commands {
class TCommandBuilder;
}
class TChartCanvas;
class TGraphProps;
class TKestStatusPanel;
class TMyAppUtils;
class TQuorSavedlg;
class TSpeedBtn;
class TTable;

class TChartForm : public TQuorForm {
    Q_OBJECT
public:
    explicit TChartForm(QWidget* parent = nullptr);
    // Saves the placement (section "Chart"); the crosstab's result goes.
    ~TChartForm() override;

    TChartLogic Logic;
    TCrosstab Crosstab;
    TFilterTable& TabSource() { return Crosstab.SourceDataSet(); }

    // Charts a copy of Source (a view is summarised first); Button (may be
    // null) is held down meanwhile. False when the source could not be
    // opened or summarised: the window stays, without a chart.
    bool ShowChart(TFilterTable& Source, TSpeedBtn* Button);
    bool ShowChart(TCrosstab& Source, TSpeedBtn* Button);

    // Shows the window and loads FileName; a disabled window beeps.
    void OpenChartFile(const QString& FileName);
    // Reads the chart file; false (after "Cannot Open File") when it could
    // not be read, and the window closes.
    bool LoadChartFile(const QString& FileName);
    // Writes the crosstab and [Chart] to FileName, aside and renamed; the
    // changed flags are cleared only when that succeeded.
    bool WriteChartFile(const QString& FileName);
    void ReadChartSettings(TIniMemo& Memo);
    // Save (SaveAs false) or Save As: true when the file was written.
    bool SaveClick(bool SaveAs);

    // Builds the crosstab again from its source (with Rebuild) and sorts it.
    void BuildCrosstab(bool Rebuild);
    // Draws the chart again from the crosstab; SettingsChanged.
    void RebuildChart();
    void ByRows();
    void ByCols();
    // The Data Properties dialog on the chart's crosstab at Page (1 filters,
    // 3 records, 4 table).
    void ShowProperties(int Page);
    void RefreshCrosstab();
    void UpdateChartCaption();
    // The series drawn last.
    const TChartPlan& Plan() const { return plan_; }
    // The "Reading..." progress of the crosstab's last read.
    const TChartProgress& Progress() const { return progress_; }

    // The setters of the Chart Properties dialog: each stores its setting
    // and draws the chart again.
    void SetChartType(int Value);
    void SetStacked(int Value);
    void SetBarStyle(TBarStyle Value);
    void SetPieCircle(bool Value);
    void SetLineStairs(bool Value);
    void SetLinePoints(bool Value);
    void SetPoints3D(bool Value);
    void SetMarkers(bool Value);
    void SetLabelBorder(bool Value);
    void SetLabelTrans(bool Value);
    void SetLabelArrow(bool Value);
    void SetLabelPosition(int Value);
    void SetLabelFont(const TFontSetting& Value);
    void SetAxisVisible(bool Value);
    void SetHorzLines(bool Value);
    void SetVertLines(bool Value);
    void SetShowFrame(bool Value);
    // The chart title and the crosstab's title lines become Lines, as set by the user.
    void SetChartTitle(const QStringList& Lines);
    // Chart settings the dialog sets directly (3D, title, gradient): stored,
    // drawn, SettingsChanged.
    void ChangeSettings(const std::function<void(TChartSettings&)>& Change);

    // The chart as a picture of the window's chart area.
    QImage ChartImage();
    // Draws the chart as the window lays it out, scaled to fill Target.
    void PaintChart(QPainter& Painter, const QRectF& Target);
    // The Print command: the chart on the program's printer (see RunPrintJob).
    void PrintClick();
    // Prints the chart on one page of Printer, in the orientation Portrait
    // asks; false when the printer did not start or failed.
    bool PrintChart(QPrinter& Printer);
    void WMAppNotify(int Code);
    void PropertiesButtonClick();

    // Draws the chart (what it draws: ChartView->Scene).
    TChartCanvas* ChartView = nullptr;
    TButtonPanel* ToolPanel = nullptr;
    TKestStatusPanel* StatusPanel = nullptr;
    TSpeedBtn* OpenButton = nullptr;
    TSpeedBtn* SaveButton = nullptr;
    TSpeedBtn* PrintButton = nullptr;
    TSpeedBtn* RefreshButton = nullptr;
    TSpeedBtn* ByRowsButton = nullptr;
    TSpeedBtn* ByColsButton = nullptr;
    TSpeedBtn* LabelsButton = nullptr;
    TSpeedBtn* LegendButton = nullptr;
    TSpeedBtn* PropsButton = nullptr;
    TSpeedBtn* FilterButton = nullptr;
    TSpeedBtn* RecsButton = nullptr;
    TSpeedBtn* TableButton = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* PrintSetup1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* Close1 = nullptr;
    QAction* CopyBitmap1 = nullptr;
    QAction* CopyDrawing1 = nullptr;
    QAction* Refresh1 = nullptr;
    QAction* ByRows1 = nullptr;
    QAction* ByColumns1 = nullptr;
    QAction* ValueLabels1 = nullptr;
    QAction* ChartLegend1 = nullptr;
    QAction* ChartProperties1 = nullptr;
    QAction* Filter1 = nullptr;
    QAction* Records1 = nullptr;
    QAction* Table1 = nullptr;
    // F1: the window's help topic.
    QAction* ChartHelp1 = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* PopupChartProperties1 = nullptr;
    QAction* PopupDataProperties1 = nullptr;
    QPointer<TQuorSavedlg> SaveDialog;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildWidgets();
    void buildMenus();
    void buildFileMenu(kest::commands::TCommandBuilder& Build);
    void buildEditMenu();
    void buildFormatMenu();
    void buildToolButtons(kest::commands::TCommandBuilder& Build);
    void buildPopup();
    // Open: a view file chosen by the user replaces the chart (Button is held down meanwhile).
    void openViewFile(TSpeedBtn* Button);
    void setButtons();
    void setDefaultChartTitle();
    void drawChart();
    // The scene of the current settings, title and plan on the screen.
    void showScene(const QString& Title, const QString& ValueTitle);
    bool exportTo(TChartLogic::TSaveTarget Target, const QString& FileName);
    bool beginShow(TSpeedBtn* Button);
    template <class T> void setSetting(T TChartSettings::*Member, T Value);

    TChartPlan plan_;
    TChartProgress progress_;
    std::unique_ptr<TTable> tabLog_;
    std::unique_ptr<TTable> tabRelate_;
    std::unique_ptr<TMyAppUtils> utils_;
    QPointer<TGraphProps> props_;
    bool busy_ = false;
    bool placed_ = false;
};

// A new chart window over a view or a crosstab (the Chart commands); Button
// (may be null) is held down meanwhile. The window deletes itself when closed.
TChartForm* ShowChartWindow(TSpeedBtn* Button, TFilterTable& Source);
TChartForm* ShowChartWindow(TSpeedBtn* Button, TCrosstab& Source);

namespace kest::views {
// Lets the view-file opener open chart files in chart windows.
void installChartWindows();
} // namespace kest::views
