#pragma once
// The list window and the crosstab window: a view taken out of the main
// window into a window of its own, shown in a record-list grid under its
// title, saved as a view file (".qkl", ".qkx") or exported. One class
// serves both; TListViewForm is the list. The window's decisions live in
// TCrossTabLogic.

#include "CrossTabLogic.h"

#include "controls/forms/QuorForm.h"
#include "data/views/Crosstab.h"
#include "data/views/FilterTable.h"
#include "platform/db/DataSource.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class TButtonPanel;
class TFilterDBGrid;
class TKestStatusPanel;
class TMyAppUtils;
class TQuorSavedlg;
class TSpeedBtn;
class TTable;
class TTitleFrame;
namespace kest::commands {
class TCommandBuilder;
}

class TCrossTabForm : public TQuorForm {
    Q_OBJECT
public:
    explicit TCrossTabForm(QWidget* parent = nullptr) : TCrossTabForm(false, parent) {}
    // Writes the grid options, "FitPage" and the placement to the window's
    // registry section; the crosstab's result table goes with the window.
    ~TCrossTabForm() override;

    TCrossTabLogic Logic;
    TCrosstab Crosstab;
    // The window's view: the list's view, or the crosstab.
    TFilterTable& View();
    // The list's view, or the records the crosstab summarises.
    TFilterTable& TabSource();
    bool FromFile = false;
    bool FitWidth = true;

    // Shows Source's records under Title (list windows); Button (may be
    // null) is held down meanwhile. A second call while one loads beeps.
    void ShowList(TFilterTable& Source, const QString& Title, TSpeedBtn* Button);
    // Summarises a copy of Source and shows it (crosstab windows).
    void ShowCrosstab(TFilterTable& Source, TSpeedBtn* Button);
    // Reads the view file's INI text into this window's view and shows it.
    // False (after "Cannot Open File") when it could not be read.
    bool LoadViewFile(const QString& FileName, TIniMemo& Memo);

    // Save (SaveAs false) or Save As: true when the view file or the
    // export was written; false when cancelled or failed.
    bool SaveClick(bool SaveAs);
    // Asks for a file and writes the view file or the export chosen.
    bool SaveViewAs();
    // Writes the view to FileName as a view file, aside and renamed; the
    // changed flags are cleared only when that succeeded. A failure is
    // shown as "Cannot Save"; the old file stays whole.
    bool SaveViewFile(const QString& FileName);

    // Reads the view again, fits the grid and the window.
    void Redisplay();
    // Builds the crosstab again from its source view.
    void Rebuild();
    // Around a sort from a header button: busy on and the window's Data
    // Properties dialog disabled, then both undone.
    void GridBeforeScan();
    void GridAfterScan();
    // Ends the busy state and mark of ShowList and ShowCrosstab.
    void endBusy();
    void UpdateDocumentCaption();
    // Reads the records other users changed (list windows); a change table
    // marked stale is reopened first.
    void RefreshChangedRecords();
    // A new list view (not from a file) shows the user's default list
    // columns ("List:DefaultColumns", read once per window), the ID first.
    void ApplyDefaultListColumns();
    // The list's visible columns and their widths become the user's
    // default list columns.
    void SaveDefaultListColumns();
    // The narrowest a crosstab window may be made: its whole status bar.
    void SetMinimumCrosstabWidth();
    // What a window message asks; only a visible window acts.
    void WMAppNotify(int Code);
    // Opens the Data Properties dialog on this window's view at Page (0
    // Sorts, 1 Filters, 2 Columns, 3 Records, 4 Table).
    void ShowProperties(int Page);

    // ---- commands (ListWindowCommands.cpp) ----
    // The _ID text of the current row; empty without rows.
    QString CurrentID() const;
    // Enables the commands for the user, the mode and the current row.
    void UpdateListCommands();
    // Open...: a view file in a new window.
    void OpenClick();
    // Open Work Request, double click, Enter: the request in the detail
    // window (list), the current cell's records (crosstab).
    void ShowDetails();
    void NewButtonClick();
    void ViewDetail1Click();
    void PrintDetailClick();
    // View All Detail (Action 0) and Send (2).
    void SendViewAllDetail(int Action);
    void FindBtnClick();
    // The project tree on the current request; nothing on a row without a number.
    void TreeButtonClick();
    void ShowChangeHistory(bool Show);
    void Crosstab1Click();
    void Reload1Click();
    void PrinterSetup1Click();
    // Print Default Report (Design false) and Report...: the installed
    // report window on the view, under the title panel's caption.
    void PrintReport(bool Design);
    // The installed chart window on the view.
    void ChartButtonClick();
    void Font1Click();
    void BoldFont1Click();
    void SetTitle();
    // Fit Width on or off, both items checked alike.
    void FitWidthClick(bool On);
    // A click in the grid: the detail window, project tree and history follow.
    void UpdateDetails();
    void PopupOpenPopup();
    bool Portrait = true;

    TFilterDBGrid* Grid = nullptr;
    TTitleFrame* TitlePanel = nullptr;
    TKestStatusPanel* StatusPanel = nullptr;
    TButtonPanel* ToolPanel = nullptr;
    TSpeedBtn* saveButton = nullptr;
    TSpeedBtn* RefreshButton = nullptr;
    // The crosstab's Cell List button (none in a list window).
    TSpeedBtn* OpenViewButton = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* Close1 = nullptr;
    QAction* Refresh1 = nullptr;
    QAction* FitWidth1 = nullptr;
    QAction* FitWidth2 = nullptr;
    // Autosize Columns and its Size button follow each other and the grid.
    QAction* AutosizeColumns1 = nullptr;
    TSpeedBtn* SizeButton = nullptr;
    void AutoSizeClick(bool On);
    // Data > Sort... (page Sorts) and, in a crosstab, Data > Table...
    QAction* Sort1 = nullptr;
    QAction* Table1 = nullptr;
    // Tools > Find... (list windows).
    QAction* Find1 = nullptr;
    // The popup's first item: the current request (list), the cell list (crosstab).
    QAction* Details1 = nullptr;
    QMenu* PopupOpen = nullptr;
    // The save dialog of the last Save As (null before one); kept for tests.
    QPointer<TQuorSavedlg> SaveDialog;

protected:
    TCrossTabForm(bool IsList, QWidget* parent);
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildWidgets();
    // The list commands' menus, buttons, popup items and grid events
    // (ListWindowCommands.cpp), from the shared command table.
    void buildListCommands();
    QMenu* addBarMenu(const QString& Name, const QString& Caption, const QString& Hint);
    void buildListFileCommands(kest::commands::TCommandBuilder& Build);
    void buildListViewCommands(kest::commands::TCommandBuilder& Build);
    void buildListFormatCommands(kest::commands::TCommandBuilder& Build);
    void buildListToolCommands(kest::commands::TCommandBuilder& Build);
    void buildListDataCommands(kest::commands::TCommandBuilder& Build);
    void buildListButtons(kest::commands::TCommandBuilder& Build);
    void buildListPopup(kest::commands::TCommandBuilder& Build);
    void buildListGridEvents();
    void showDetailView(bool AllRecords, int Action);
    void setupMode();
    void setupView(TFilterTable& View);
    void setButtons();
    void titlePanelChange();
    void clearDisplay();
    bool exportTo(TCrossTabLogic::TSaveTarget Target, const QString& FileName);

    TFilterTable list_;
    TDataSource DataCross;
    std::unique_ptr<TTable> tabLog_;
    std::unique_ptr<TTable> tabRelate_;
    std::unique_ptr<TTable> tabChange_;
    std::unique_ptr<TMyAppUtils> utils_;
    bool busy_ = false;
    bool redisplaying_ = false;
    bool refreshing_ = false;
    bool changeTableStale_ = false;
    bool placed_ = false;
    std::optional<QStringList> defaultColumns_;
};

class TListViewForm : public TCrossTabForm {
    Q_OBJECT
public:
    explicit TListViewForm(QWidget* parent = nullptr) : TCrossTabForm(true, parent) {}
};

// A new list (or crosstab) window, deleted when it closes.
TCrossTabForm* CreateListWindow();
TCrossTabForm* CreateCrosstabWindow();

namespace kest::views {
// Opens FileName in a new window of its kind (see ViewFileKindOf); the
// window, or null when the file could not be opened (after telling why).
// Report and chart files open through the view seams (OpenReportFile,
// OpenChartFile); without one such a file is refused with "Cannot Open File".
QWidget* OpenViewFileNamed(const QString& FileName);
} // namespace kest::views

// Asks for a view file and opens it (OpenViewFileNamed). Kind (0 list, 1
// crosstab, 2 chart, 3 report; low seven bits) picks the first file type.
// View is not used.
QWidget* OpenViewFile(TSpeedBtn* Button, TFilterTable* View, int Kind);
