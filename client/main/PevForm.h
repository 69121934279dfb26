#pragma once
// The main window: the work requests in tabs of saved views over one grid,
// made by the program body after the log-in; closing it ends the program.
// Its decisions are in TPevState and TTabSaveCheck; the tab profile and the
// tab commands are TTabProfile and TTabCommands.

#include "PevState.h"

#include "controls/forms/QuorForm.h"
#include "controls/tabs/ExtTabLayout.h"
#include "data/settings/Globals.h"
#include "data/views/FilterTable.h"
#include "data/routines/QuorTabList.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class QAction;
class QFrame;
class QMenu;
class QPainter;
class FormBusy;
class TButtonPanel;
class TFilterDBGrid;
class TKestCallBack;
class TKestStatusPanel;
class TMyAppUtils;
struct TTabMenuState;
class TQuorTabControl;
class TRules;
class TSpeedBtn;
class TTabCommands;
class TTabProfile;
class TTitleFrame;
class TIniMemo;
namespace kest::commands {
class TCommandBuilder;
}

class TPevForm : public TQuorForm {
    Q_OBJECT
public:
    // Builds the window and shows its first screen (FormCreate). A failure
    // to set the window up or to open the work-request table ends the
    // program; "/Halt" 3 and 4 end it after the table open and after the
    // tab profile.
    explicit TPevForm(QWidget* parent = nullptr);
    // Keeps the grid's font and settings, the fit-width check, the tab
    // style and the placement in the per-user settings (FormDestroy).
    ~TPevForm() override;

    // ---- parts ----
    TButtonPanel* ToolPanel = nullptr;
    QFrame* FrameTab = nullptr;
    TQuorTabControl* NoteBook = nullptr;
    QFrame* FrameGrid = nullptr;
    TTitleFrame* TitlePanel = nullptr;
    TFilterDBGrid* Grid = nullptr;
    TKestStatusPanel* StatusPanel = nullptr;
    TSpeedBtn* NewButton = nullptr;
    TSpeedBtn* RefreshButton = nullptr;
    TSpeedBtn* SizeButton = nullptr;

    // Menu commands the window sets and reads.
    QAction* NewRequest1 = nullptr;
    QAction* Login1 = nullptr;
    QAction* Refresh1 = nullptr;
    QAction* Reload1 = nullptr;
    QAction* RowLines1 = nullptr;
    QAction* ColumnLines1 = nullptr;
    QAction* AutosizeColumns1 = nullptr;
    QAction* FitWidth1 = nullptr;
    QAction* FitWidth2 = nullptr;   // the grid menu's copy
    QAction* NewTab1 = nullptr;
    QAction* ModifyTab1 = nullptr;
    QAction* DeleteTab1 = nullptr;
    QAction* ReloadTabs1 = nullptr;
    QAction* SaveTabSettings1 = nullptr;
    QAction* TabStyle1 = nullptr;
    QAction* SetTitle1 = nullptr;   // in the Tabs menu and the grid's popup
    QAction* LargeButtons1 = nullptr;
    QMenu* PopupOpen = nullptr;
    // The lookup tables the Tables button drops down, listed afresh each time.
    QMenu* PopupFields = nullptr;

    // ---- data ----
    TQuorTabList TabList;
    // The work-request table: the shell's, which the change poll reads.
    TFilterTable& LogTable;
    TTable TabRelate;
    TDataSource MainDataSource;
    TMyAppUtils* AppUtils = nullptr;   // owned by the window
    TRules* Rules = nullptr;           // owned by the rule control
    QStringList ColumnList;
    QString DefaultColumnsKey;
    TIniMemo* Registry = nullptr;      // the program's per-user settings
    TPevState State;

    // Pictures drawn in code: the marker columns' header signs, the filter
    // funnel, and the row markers the grid draws (list windows use them too).
    QPixmap FilterImage, DiscussBtnImage, ClockBtnImage, FlagBtnImage;
    QList<QPixmap> DiscussImageList, ClockImageList, FlagImageList;
    // The fill of the selected tab; made on first use (MakeTabDitherBitmap).
    QPixmap TabDitherBitmap;

    // The view of the current tab; LogTable until the first tab is shown.
    TFilterTable* CurrentView() const { return currentView_; }

    // ---- first screen and appearance ----
    void ShowFirstScreen();
    void UpdateUserState();
    void SetWindowCaption(const QString& TabLabel);
    void UpdateTabHints();
    // The client width is the grid's content width, and never less than
    // the tool bar's row of buttons.
    void FitWindowToGrid();
    void SetTitleFont();
    // Yes (6), No (7), Cancel (2), or 0 when nothing is asked; Yes saves.
    int ConfirmSaveTabs();
    // The header image columns of the marker fields (_Discuss, _OVERDUE,
    // _Flag), in that order, on a grid of the work requests.
    void SetMarkerColumnImages(TFilterDBGrid& Target);
    // Fills the selected tab with the dither and sinks it, then lets the
    // strip draw the caption.
    void NoteBookDrawTab(QPainter& Canvas, int Index, bool Active, QRect Rect, TOwnerDrawState DrawState);
    // The dither in the strip's present highlight colour; made again when
    // that colour changed.
    const QPixmap& MakeTabDitherBitmap();
    // The user panel follows the session when the window is activated or resized.
    void FormActivate();
    void FormResize();

    // ---- work requests ----
    // New Work Request: the detail window on a new request.
    void NewItemClick();
    // The change-history window on the current ID: shown when Show (the menu
    // item), otherwise only re-rendered while visible.
    void ShowChangeHistory(bool Show);
    // A click in the grid: the project tree and the change-history window,
    // where they are up, follow the current work request.
    void UpdateDetail();
    // Opens the current work request in the detail window (double click,
    // Enter in the grid).
    void ShowItem();

    // ---- views and documents (MainViewCommands.cpp) ----
    // The _ID text of the current row; empty without rows.
    QString CurrentID() const;
    // Enables every command for the user, the current row and the installed windows.
    void UpdateCommands();
    void ViewDetailClick();
    void PrintDetail1Click();
    void ViewAllDetail1Click();
    void Send1Click();
    void OpenListView();
    void SaveAsClick();
    void List1Click();
    void Crosstabs1Click();
    void FindBtnClick();
    // The project tree on the current request; nothing on a row without a number.
    void TreeButtonClick();
    // The Data Properties dialog for the current tab at Page.
    void ShowTabDataProperties(int Page);
    // Report and chart of the current view.
    void PrintButtonClick();
    void ReportDesigner1Click();
    void ChartButtonClick();
    void PrinterSetup1Click();
    void Font1Click();
    void BoldFontClick();
    // Autosize Columns: the menu check, the Size button and the grid's
    // squeezing follow On.
    void SizeButtonClick(bool On);
    // Fit Width: both items follow On, and the window fits its grid.
    void SetFitWidth(bool On);
    // The lookup editor on People.
    void People1Click();
    // The rules editor for the current view, titled "Work Request".
    void RulesClick();
    // Opens one more detail window beside the one the grid drives.
    void NewWorkRequestWindow1Click();
    // The header's quick menu (right button) for FieldName of View.
    void ShowQuickSortFilter(TFilterTable& View, const QString& FieldName, QWidget* Owner, QPoint Global,
                             Qt::MouseButton Button);
    void QuickSortClick();
    void QuickFilterClick();
    // The popup's "Open", "View Detail" and "Print" captions and enabling.
    void PopupOpenPopup();

    QMenu* QuickSortFilt = nullptr;
    QAction* QuickSort = nullptr;
    QAction* QuickFilter = nullptr;
    QAction* BoldFont1 = nullptr;
    QAction* BoldFont2 = nullptr;

    // ---- user ----
    // "Log In...": the save-tabs question first (Cancel stops), then the
    // log-in dialog again; after a log-in the window follows the new user.
    void Login1Click();

    // ---- tabs ----
    // Reads the tabs again from the user's profile; once the window shows
    // its first screen, the first tab is selected and shown.
    void LoadTabSettings();
    void SelectTab(int Index);
    void ShowTabCaption(int Index);
    void TabChanged();
    void NoteBookChanging(bool& AllowChange);
    void NewTabClick();
    void ModifyTabClick();
    void DeleteTabClick();
    void ReloadTabsClick();
    void SaveTabSettingsClick();
    // "Set Title": the title panel starts editing the current view's title.
    void SetTitle1Click();
    // An ended title edit: the current view takes the panel's text as its
    // title (marked changed when it differs) and the tab hints follow.
    void TitlePanelChange();
    // Writes the current tabs to FileName (the options dialog's "Save to
    // File"); false after the failure was shown.
    bool WriteTabSettings(const QString& FileName);

    // ---- refresh and other users' changes ----
    // 1 refresh, 2 reload, 3 redisplay; only after the first screen.
    void RefreshView(int Mode);
    void SyncTabLayouts();
    void UpdateStatusPanel();
    void UpdateStatusAndPermissions();
    void SetSortFilterButtons();
    void WMAppNotify(int Code);
    // Takes in the IDs the shell's change poll gathered. Nothing while the window is
    // disabled or a modal dialog is up (the IDs stay for the next poll) or
    // while a poll runs; otherwise the views take the IDs and the shell's
    // list is marked taken by the views.
    void PollChanges();
    void TableChangedCallBack();
    // After another user logged in: the rows, the tabs and the status bar
    // are those of the new session.
    void RefreshForNewUser();
    // A tab view reading its rows: the status bar shows "Reading..." with
    // the view's record count and then the position reached; Stop ends it.
    void TabPercentStart(TFilterTable& View);
    void TabPercentChange(TFilterTable& View);
    void TabPercentStop(TFilterTable& View);
    // Around a scan of a tab view, after the first screen: busy on and the
    // Data Properties dialog of this window disabled, then both undone.
    // Paired; nested scans undo at the outermost end.
    void DisableProperties();
    void EnableProperties();
    // "Refresh" (F5): releases the button, takes the focus off the title
    // editor, refreshes the current view.
    void DoRefreshSqueeze();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWidgets();
    // The menus, tool buttons and popups from the command table (MainMenus.cpp).
    void buildMenus();
    QMenu* addBarMenu(const char* Name, const char* Caption, const char* Hint);
    void buildFileMenu(kest::commands::TCommandBuilder& Build);
    void buildViewMenus(kest::commands::TCommandBuilder& Build);
    void buildTabMenu(QMenu* Format);
    // Which tab commands the user's group and the tabs allow now; the
    // menu shows it and each command asks it again.
    TTabMenuState tabMenuState() const;
    void buildToolsMenus(kest::commands::TCommandBuilder& Build);
    void buildToolButtons(kest::commands::TCommandBuilder& Build);
    // The grid's popup and the header's quick sort and filter menu.
    void buildPopupCommands(kest::commands::TCommandBuilder& Build);
    // Sends code 3 to Owner, or refreshes this window's view when it is Owner.
    void clickFormsRefreshButton(QWidget* Owner);
    void showDetailView(bool AllRecords, int Action);
    void FormCreate();
    void openLogTable();
    void readColumnList();
    void onTabsChanged(int Select);
    // The tab made by New Tab or Modify Tab selected; a view without a
    // title starts the title's in-place edit.
    void showEditedTab(int Select);
    void setUpPictures();
    // The width the tool bar's row of buttons takes; 0 while the bar is hidden.
    int toolRowWidth() const;
    // Leaves the tab views before the tab list is rebuilt.
    void detachViews();
    // The tabs read again from the user's profile, the first one selected.
    void reloadTabs();
    // The tab list and strip made from the profile, nothing selected.
    void readTabs();
    void attachTabEvents();
    // The events every tab view gets from the window (TabListCreateTable).
    void prepareTabView(TFilterTable& Table);
    // Asks every other open window to close; false when one refused.
    bool closeOtherWindows();

    TFilterTable* currentView_ = nullptr;
    std::unique_ptr<TTabProfile> profile_;
    std::unique_ptr<TTabCommands> commands_;
    std::unique_ptr<TKestCallBack> tableChanged_;
    // The last session the window has seen.
    loginInformation prevLogin_;
    QColor ditherHighlight_;
    bool printPortrait_ = true;
    // The quick menu's window, view and field.
    QPointer<QWidget> quickOwner_;
    TFilterTable* quickView_ = nullptr;
    QString quickField_;
    bool destroying_ = false;
    // Held while tab views scan (DisableProperties), innermost last.
    std::vector<std::unique_ptr<FormBusy>> scanBusy_;
};
