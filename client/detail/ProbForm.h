#pragma once
// The detail window: one work request with its notes, relationships and
// attachments, shown and edited in View, Edit and New modes. The program
// keeps one (ProbForm), made by ShowWorkRequest on first use, hidden when
// closed and reused. Its decisions are in ProbModes, ProbDisplay,
// ProbNavigation and ProbEditors; the widget wires them to its controls.

#include "ProbDisplay.h"
#include "ProbModes.h"
#include "RequestSave.h"

#include "client/app/RequestRef.h"

#include "controls/forms/QuorForm.h"
#include "data/views/FilterTable.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kest::detail {
enum class TProbCmd;
struct TProbCommandState;
} // namespace kest::detail

class QAction;
class QFrame;
class QGridLayout;
class QLabel;
class QMenu;
class QListWidget;
class QTableWidget;
class TProbSatellites;
class TButtonPanel;
class TExtPageControl;
class TExtTabControl;
class TKestDBComboEdit;
class TKestDBEdit;
class TKestDBMemo;
class TMyAppUtils;
class TProbNotes;
class TQuorDBText;
class TQuorEdit;
class TField;
class TKestLabel;
class TQuorFormPanel;
class TQuorStatus;
class TRules;
class MyPopUpTextMenu;
class TSpeedBtn;
class TProbSearch;
class TViewMemoForm;

class TProbForm : public TQuorForm, public TRequestSaveHost {
    Q_OBJECT
    friend class TProbSearch;   // turns the find commands off around a search
public:
    // Builds the window on Requested (a new request, or an ID; an ID that
    // is not found, like current(), leaves the first record) (FormCreate).
    // Show: the window comes up at once, so the user sees it load. A table
    // that cannot be opened ends the program.
    explicit TProbForm(kest::TRequestRef Requested, QWidget* parent = nullptr, bool Show = false);
    // Keeps zoom, bold font, the last ID and the placement (FormDestroy).
    ~TProbForm() override;

    // ---- data ----
    TFilterTable TabLog;
    TDataSource DataLog{&TabLog};
    TFilterTable TabComments;
    TDataSource Datacomments{&TabComments};
    TFilterTable TabAttach;
    TDataSource AttachSource{&TabAttach};
    TFilterTable TabRelated;
    TTable TabSearch;
    TMyAppUtils* AppUtils = nullptr;   // owned by the window

    // ---- header, panel, pages ----
    TButtonPanel* ToolPanel = nullptr;
    QFrame* LogPanel = nullptr;
    TQuorDBText* log_ID = nullptr;
    TKestDBEdit* Log_TITLE = nullptr;
    TKestDBComboEdit* Log_PRIORITY = nullptr;
    TKestDBEdit* Log_Days_Open = nullptr;
    QFrame* TopBevel = nullptr;
    TQuorFormPanel* FormPanel = nullptr;
    // The date button the date editors borrow while focused, the info
    // button of the lookup combos, the date-details button inside
    // Log_Days_Open and the up-down of an edit on the next-action date.
    TSpeedBtn* DateButton = nullptr;
    TSpeedBtn* InfoBtn = nullptr;
    TSpeedBtn* DateDetailsBtn = nullptr;
    QWidget* NxtActionUpDown = nullptr;
    // The 5 x 8 marker shown left of the focused edit or combo.
    QWidget* CursorImage = nullptr;
    // The note tabs below the note memo.
    TExtTabControl* Comtab = nullptr;
    // The right-click menu of the window's edits, combos and memos.
    MyPopUpTextMenu* TextMenu = nullptr;
    TExtPageControl* Notebook = nullptr;
    QWidget *DescPage = nullptr, *NotesPage = nullptr, *ResPage = nullptr, *RelPage = nullptr, *AttPage = nullptr;
    TKestDBMemo* Log_DESCRIPT = nullptr;
    TKestDBMemo* Com_COMMENT = nullptr;
    TKestDBMemo* Log_RESOLUTION = nullptr;
    TQuorStatus* StatusPanel = nullptr;
    TQuorEdit* GotoID = nullptr;
    QLabel* GotoLabel = nullptr;

    // ---- tool buttons ----
    TSpeedBtn *Newbutton = nullptr, *EditButton = nullptr, *SaveButton = nullptr, *CancelButton = nullptr;
    TSpeedBtn *FirstButton = nullptr, *PriorButton = nullptr, *NextButton = nullptr, *LastButton = nullptr;
    TSpeedBtn *AddCommentButton = nullptr, *DeleteMemoButton = nullptr, *AddRelButton = nullptr, *OleAdd = nullptr;
    TSpeedBtn *FlagButton = nullptr, *DiscussBtn = nullptr, *ClearMarkButton = nullptr, *PrintButton = nullptr;
    TSpeedBtn *MailButton = nullptr, *CutButton = nullptr, *CopyButton = nullptr, *pasteButton = nullptr,
             *FindButton = nullptr;
    TSpeedBtn *FindNextButton = nullptr, *FindPriorButton = nullptr, *ChangeButton = nullptr,
             *TreeButton = nullptr;

    // ---- Related and Attachments pages (run by Satellites, owned by the window) ----
    QTableWidget* RelGrid = nullptr;
    QListWidget* ListView = nullptr;
    TSpeedBtn *GotoRelButton = nullptr, *DelRelButton = nullptr, *OleOpen = nullptr, *OleDelete = nullptr;
    TProbSatellites* Satellites = nullptr;

    // ---- menu items ----
    QAction *NewPeer1 = nullptr, *NewChild1 = nullptr, *NewParent1 = nullptr, *Duplicate1 = nullptr,
            *DuplicatePeer1 = nullptr, *DuplicateChild1 = nullptr, *DuplicateParent1 = nullptr;
    QAction *New1 = nullptr, *DuplicateMenu1 = nullptr, *editRecord1 = nullptr, *Save1 = nullptr,
            *Cancel1 = nullptr, *Delete1 = nullptr, *Undo1 = nullptr, *Cut1 = nullptr, *Copy1 = nullptr,
            *Paste1 = nullptr, *Find1 = nullptr, *FindNext1 = nullptr, *FindPrior1 = nullptr, *Replace1 = nullptr,
            *Discuss1 = nullptr, *SetFlags1 = nullptr, *Print1 = nullptr, *ViewDetail1 = nullptr, *Send1 = nullptr,
            *ToMailRecipient1 = nullptr, *Refresh1 = nullptr, *First1 = nullptr, *Previous1 = nullptr,
            *Next1 = nullptr, *Last1 = nullptr, *Goto1 = nullptr, *Login1 = nullptr, *Customize1 = nullptr,
            *BoldFont1 = nullptr, *DBUtility1 = nullptr, *BackupRem1 = nullptr;
    QMenu* Zoom1 = nullptr;

    // ---- menu bar, hints and enabling (ProbFormMenus.cpp) ----
    QAction *NewWorkRequest1 = nullptr, *SelectAll1 = nullptr, *LargeButtons1 = nullptr, *Close1 = nullptr,
            *Notes1 = nullptr;
    // Enables every menu item and tool button the command table decides,
    // for the present mode, rights and settings.
    void UpdateCommandItems();
    // Whether the window's own Command is on now, and whether the record
    // commands (notes, markers, relationships, attachments) are: a command
    // reached past its item or button (a shortcut, a window message, a
    // stale menu) asks here again.
    bool CommandOn(kest::detail::TProbCmd Command) const;
    bool RecordCommandsOn() const;
    // Opening the Edit menu: its items follow the focused control.
    void Edit1Click();
    void Close1Click();
    // The usage notes of the active control's field, brought to the front.
    void Notes1Click();

    // ---- window state ----
    // The save rules bound to TabLog's events.
    std::unique_ptr<TRequestSave> SaveRules;
    // The Notes page: note tabs, note commands and markers.
    std::unique_ptr<TProbNotes> Notes;
    bool Ready = false;
    bool Rebuilding = false;
    bool Saving = false;
    // The change-table position of the last other users' change taken in.
    qint64 LastSeenChange = 0;

    // ---- modes and rights ----
    TProbMode Mode() const;
    void NewRecord();
    void EditButtonClick();
    void SaveButtonClick();
    void CancelButton1Click();
    // A new request related to the shown one: Kind 0 peer, 1 child, 2 parent.
    void NewRelated(int Kind);
    // A copy of the shown request; Tag -1 plain, else the relation's kind.
    void Duplicate1Click(int Tag);
    void viewModeSet();
    // A page change: the Description, Notes and Resolution pages put the
    // focus into their memo.
    void TabbedMemosClick();
    void DataLogStateChange();
    void DataLogpdoxDataChange();
    void ApplyRights();

    // ---- navigation ----
    void First1Click();
    void Previous1Click();
    void Next1Click();
    void Last1Click();
    void Goto1Click();
    // Enter in the Goto box.
    void GotoIDKeyPress();
    void GotoIDExit();
    void Refresh1Click();
    // Positions on ID with a key search; false (record kept) when absent.
    bool GotoRequest(int ID);
    // The ID field of the shown record; 0 when none is shown or the shown
    // one is not written yet.
    int ShownRequestID() const;

    // ---- display ----
    QString GetCaptionText(const QString& Title) const;
    void ShowFlags();
    void CheckClock();
    void ShowDiscuss();
    void UpdateDaysOpenHint();

    // ---- field editors ----
    void FormPanelCreateField(TField* Field, QWidget*& Control, TKestLabel* Label);
    void FormPanelAfterCreateControl(TField* Field, QWidget* Control, TKestLabel* Label);
    void FormPanelAfterLoadForm();
    void FormPanelBeforeClearForm();
    // The lookup double click: the calendar for a date text, else the list.
    void ShowLookup(QWidget* Control);
    // Leaving a lookup combo: false (focus kept, lookup shown) when the
    // typed value is refused.
    bool checkfield(QWidget* Control);
    void DateDetailsClick();
    // The info button: the detail view of the lookup row that Control (the
    // focused editor when none) shows, when it is a lookup combo on an
    // active key of its table.
    void InfoClick(QWidget* Control = nullptr);

    // ---- lookup tables of the active combo (ProbTableCommands.cpp) ----
    // The lookup editor on the active lookup combo's table, positioned on
    // its text; nothing when the active control is no lookup combo.
    void TableButtonClick();
    // The table-properties dialog for the last active lookup combo's table.
    void TablePropertiesClick();
    // Shows, enables and captions both table-properties items for the
    // active control.
    void UpdateTableMenuItems();
    QAction* TableProperties1 = nullptr;  // Admin menu
    QAction* TableProperties2 = nullptr;  // text menu

    // ---- next-action date ----
    void IncDate();
    void DecDate();

    // ---- messages, log-in, activation ----
    void WMAppNotify(int Code, qint64 Param);
    void Login1Click();
    void FormActivate();
    void ZoomClick(QAction* Item);
    // Holds the width and keeps the page control its minimum height (not
    // while the window is being loaded).
    void FormResize();
    void BoldFont1Click();
    // Places the note tab row and sizes the Related grid's columns after
    // the pages have their bounds (part of FormResize).
    void LayoutPages();
    // The header's and the editors' colours for the desktop's present
    // colours (at creation and when the desktop's colours change).
    void ApplyColours();

    // ---- deleting, find and replace, history, memo viewers (ProbFormTools.cpp) ----
    QAction* ChangeHistory1 = nullptr;
    // Find and replace; made with the window, its dialog on first use.
    std::unique_ptr<TProbSearch> Search;
    // One memo viewer each for the description, note and resolution memo.
    QPointer<TViewMemoForm> MemoViewers[3];
    // Asks twice, then deletes the shown request whole (System users only).
    void Delete1Click();
    void ChangeHistory1Click();
    // Opens the viewer of Memo (a double click on it); only a beep for the
    // note memo while the request is new.
    void viewMemoShow(TKestDBMemo* Memo);
    // The "Show" buttons of the Description, Notes and Resolution pages.
    void ShowDescription() { viewMemoShow(Log_DESCRIPT); }
    void ShowNote() { viewMemoShow(Com_COMMENT); }
    void ShowResolution() { viewMemoShow(Log_RESOLUTION); }
    TSpeedBtn *ShowDescButton = nullptr, *ShowNoteButton = nullptr, *ShowResButton = nullptr;

    // ---- the detail view, the project tree (ProbFormViewCommands.cpp) ----
    QAction *ToApplication1 = nullptr, *ToClipboard1 = nullptr, *ToFile1 = nullptr, *ProjectTree1 = nullptr;
    // Each hands the shown request to the detail view (show, print, mail,
    // open in the desktop's program); nothing while the command
    // is not allowed or no detail view is installed.
    void ViewDetail();
    void Print1Click();
    void MailButtonClick();
    void ToApplication1Click();
    // The printer's page set-up, opened in the window's orientation, which
    // keeps what the user chose there for the next time.
    void PrinterSetup1Click();
    QAction* PrinterSetup1 = nullptr;
    bool Portrait = true;
    // Opens the project tree of the shown request.
    void TreeButtonClick();

    // ---- TRequestSaveHost ----
    bool IsShowing() const override;
    void FocusFieldEditor(const QString& FieldName) override;
    bool IsFieldOnForm(const QString& FieldName) const override;
    bool IsFieldProtected(const QString& FieldName) const override;
    bool FindMissingRequired(QString& FieldName, QString& Message) override;
    bool ValidateLookupFields() override;
    void MarkConditionalFields() override;
    void ShowProgress(const QString& Text) override;
    void EndProgress() override;
    void UpdateModeButtons() override;
    void ViewModeSet() override;
    void ShowDescriptionPage() override;
    void RefreshMarkers() override;
    void ReloadRelatedPage() override;
    void SyncNoteMarkers() override;
    bool SyncingNoteMarkers() const override;
    void CheckNotifications() override;
    void FreeMemoViewers() override;
    void Beep() override;
    QString Caption() const override;
    void EnableRecordCommands(bool Enabled) override;
    void RefreshDisplay() override;
    void RefreshTabCaptions() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    // The parts of the window, made by buildWidgets in this order.
    void buildToolBar(QWidget* client);
    void buildGotoBox(int left);
    QGridLayout* buildLogHeader();
    // The calendar and information buttons the editors borrow.
    void buildEditorButtons(QWidget* client);
    // The header's editors read and write the request's fields.
    void bindLogHeader();
    void buildPages();
    void buildMenus();
    // "&Customize Work Request..." after the Admin menu's rules item.
    void buildAdminItems();
    // Every menu, item and tool button gets its hint from the hint table.
    void applyHints();
    // The window's own items, submenus and buttons by the command each is
    // enabled as (a submenu is enabled as a widget: its item follows it, and
    // a busy window that enables its children again leaves it as it is).
    std::vector<std::pair<kest::detail::TProbCmd, QPointer<QObject>>> ownCommands_;
    // What the window last asked EnableRecordCommands for.
    bool recordCommandsAsked_ = true;
    // What the enabling of the commands depends on now.
    kest::detail::TProbCommandState commandState() const;
    // The items and handlers of ProbFormTools.cpp.
    void buildToolCommands();
    // The table items of the Admin and text menus (ProbTableCommands.cpp).
    void buildTableCommands();
    void updateTableMenuItems(QWidget* Control);
    QPointer<QWidget> lastLookupCombo_;
    // The items and handlers of ProbFormViewCommands.cpp.
    void buildViewCommands();
    void runViewCommand(int Command);
    bool toolEventFilter(QObject* watched, QEvent* event);
    void FormCreate(kest::TRequestRef Requested, bool Show);
    void openTables();
    // Opens the request and note tables again with ReadOnly (another
    // user's rights), on the request shown before; false when they could
    // not be opened.
    bool reopenTables(bool ReadOnly);
    // The box that holds the focus lets it go, its focus marker and the
    // hint icon hidden, as in a window just made.
    void releaseFocusedBox();
    void updateModeButtons();
    void applyMode(TProbMode Mode);
    void setFindCommands(bool Enabled);
    bool lookupListOpen() const;
    void buildFormPanel();
    void placeDateDetailsButton();
    void buildUpDown(QWidget* Editor);
    void placeUpDown();
    void buildPageExtras();
    void onRecordsChanged();
    // The change poll's notice of the window's own save: taken as seen.
    void onOwnSave();
    QString fullNameOf(const QString& UserID) const;
    int intField(const QString& Name) const;

    // The ID the display was last refreshed for (ShownRequestID then).
    int displayedID_ = 0;
    TProbMode shownMode_ = TProbMode::View;
};

// Opens the detail window on Request: a new request, the one it shows, or
// a request ID. Button (may be none) is held down meanwhile; Show brings
// the window to the front (shown when hidden).
void ShowWorkRequest(TSpeedBtn* Button, kest::TRequestRef Request, bool Show);
