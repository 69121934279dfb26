#pragma once
// The lookup-table editor: one lookup table (or the People table) at a
// time, its keys listed on the left and the current row's fields on the
// right, with the commands to add, edit, save, cancel, delete or retire a
// value and to show, print, mail or list the values. There is one editor
// for the run; ShowLookupEditor makes it on first use. Its decisions live
// in LookupEditRules; its writes in LookupStore.

#include "client/lookups/LookupEditRules.h"
#include "controls/forms/QuorForm.h"

#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QWidget;
class MyPopUpTextMenu;
class TDataSource;
class TDBCheckBox;
class TField;
class TFilterDBGrid;
class TFilterTable;
class TIndexTabs;
class TKestComboEdit;
class TKestDBMemo;
class TQuorTableCache;
class TRules;
class TSpeedBtn;
class TTableDetail;
class TButtonPanel;
namespace kest::commands {
class TCommandBuilder;
}
class TViewMemoForm;
class TWin97Button;

class TLookupForm : public TQuorForm {
    Q_OBJECT
public:
    explicit TLookupForm(QWidget* parent = nullptr);
    ~TLookupForm() override;

    // The editor of the run, or null when none is open.
    static TLookupForm* Instance();

    // Shows TableName positioned on Value: an unknown Value starts a new
    // record with it as key; no TableName drops the table chooser down.
    // A pending edit that cannot be posted keeps the table as it was.
    void OpenTable(const QString& TableName, const QString& Value);

    // Commands.
    void NewbuttonClick();
    void EditButtonClick();
    // Posts the pending row; true when nothing is left in edit.
    bool SaveButtonClick();
    void cancelButtonClick();
    void DeleteButtonClick();
    void ShowInactiveCheckBoxClick();
    void SendViewClick(int Action);
    void ViewAllClick();
    // The report designer on the shown values (inactive ones only while
    // shown), sorted by key; People's secret columns are never among them.
    void ReportButtonClick();
    // The printer set-up dialog; it sets the page orientation.
    void PrinterSetup1Click();
    // The font dialog for the list; the field panel follows it.
    void Font1Click();
    // Bold on or off for every editing control of the window.
    void BoldFont1Click();
    // Reads the list again (not while a row is being edited).
    void Refresh1Click();
    // People: the user options dialog for the selected person.
    void ShowPersonOptions();
    // People: "Options..." is enabled for an active person when the user
    // may edit People and is above Guest.
    void UpdateOptionsButton();
    // The memo window for the memo of the field panel.
    void ShowNotesButtonClick();
    // A letter button of the index bar: the list goes to the first key not
    // below the letter.
    void IndexTabsButtonClick(const QString& Caption);
    // Shows or hides the index bar (kept in the per-user settings).
    void IndexBarClick();
    // The field rules editor on the shown table, on the focused field.
    void RulesClick();
    // The table-properties dialog for the shown table.
    void TableProperties();
    // The usage notes of the focused field.
    void Notes1Click();
    // A key typed while the record list has the focus.
    void GDLookupKeyPress(QChar Key);
    // Moves to Row of Rows(); unsaved changes are asked about first.
    void SelectRow(int Row);
    // The page orientation for printing and reports.
    bool Portrait() const { return portrait_; }

    // The shown table's cache; null while the chooser alone is shown.
    TQuorTableCache* Cache() const { return cache_; }
    bool CanEdit() const { return canEdit_; }
    bool ShowInactive() const;
    kest::lookups::TLookupState State() const;
    // The rows listed (in key order) and the current one (-1 for none).
    const QVector<kest::lookups::TLookupRow>& Rows() const { return rows_; }
    int CurrentRow() const;
    const kest::lookups::TLookupSearchText& SearchText() const { return search_; }
    TFilterTable& Table() { return *Looktab; }
    // The editor of a field in the field panel, or null.
    QWidget* FieldEditor(const QString& FieldName) const;

    // Components, by their names in the window.
    TSpeedBtn *Newbutton = nullptr, *EditButton = nullptr, *SaveButton = nullptr, *cancelButton = nullptr,
              *DeleteButton = nullptr, *DetailButton = nullptr, *PrintButton = nullptr, *ReportButton = nullptr,
              *RulesButton = nullptr, *TableProp1 = nullptr;
    QCheckBox* ShowInactiveCheckBox = nullptr;
    QLabel* TitlePanel = nullptr;
    TWin97Button* SetupFieldButton = nullptr;
    QListWidget* TablesListBox = nullptr;
    TFilterDBGrid* GDlookup = nullptr;
    TIndexTabs* IndexTabs = nullptr;
    TTableDetail* TableDetail = nullptr;
    // The People group combo, "Options..." button and the "_Inactive" check
    // box of the field panel, and the memo beside which ShowNotesButton
    // stands; null when the shown table has none.
    QPointer<TKestComboEdit> PermCombo;
    QPointer<QPushButton> OptionsButton;
    QPointer<TDBCheckBox> InactiveControl;
    QPointer<TKestDBMemo> MemoControl;
    TSpeedBtn* ShowNotesButton = nullptr;
    QLabel* StatusText = nullptr;
    QLabel* ModePanel = nullptr;
    QMenu* PopupMenu1 = nullptr;
    // The field editors' context menu and its table-properties item.
    MyPopUpTextMenu* TextMenu = nullptr;
    QAction* TextPropsItem = nullptr;

    // A double click on a date editor of the field panel: the date picker.
    void TableDetailDateDblClick(QWidget* Editor);

    // Window messages: anRules rebuilds the field panel with the rules
    // read again; anTableLabel renews the table button.
    void WMAppNotify(int Code, qint64 Param);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    // The window's parts: the tool row, the table's list and its detail.
    QWidget* buildToolRow(QWidget* client);
    QWidget* buildListFrame(QWidget* body);
    QWidget* buildDetailFrame(QWidget* body);
    // The tool buttons and then the menus, from the shared command table;
    // the builder lives between the two.
    void buildToolButtons(TButtonPanel* Tools);
    void buildMenus();
    std::unique_ptr<kest::commands::TCommandBuilder> commands_;
    // The rules, table-properties and usage-notes items (LookupTableCommands.cpp).
    void buildTableCommands();
    // The field editors' text menu (LookupTextMenu.cpp).
    void buildTextMenu();
    // The field rules editor on the shown table, on Control's field.
    void rulesFor(QWidget* Control);
    void switchTable(TQuorTableCache* Cache);
    void showChooser();
    // Posts a pending edit (asking first when Ask is set); errors are shown.
    // False while the row is still being edited.
    bool postPending(bool Ask);
    bool checkBeforePost();
    void afterPost(const QString& OldKey);
    void reloadRows(const QString& Key);
    void selectKey(const QString& Key);
    // The field panel (LookupPanel.cpp).
    void buildDetailPanel();
    void clearDetailPanel();
    void setupDetailPanel();
    void tableDetailBeforeFieldCreate(TField& Field, int& Kind);
    void tableDetailAfterFieldCreate(TField& Field, QWidget* Control, int& Top);
    // The field column as wide as the panel of PanelWidth leaves it beside
    // the labels, and never wider than 386; whether it changed.
    bool fitFieldColumn(int PanelWidth);
    // Which rows the list shows: the inactive ones only with Show Inactive.
    void setTableRange();
    // Only the key column shows in the list.
    void restoreFieldVisibility();
    // The shown values as a read-only copy for the report designer.
    void fillReportTable(TFilterTable& Report);
    QList<QAction*> boldItems() const;
    // The list frame as wide as the keys (and the letter buttons when shown).
    void formSize();
    void updateState();
    void protectAdminFields();
    void exactSearch(const QString& Text);
    void outputToView(TFilterTable& Source, const QString& Key, int Action, const QString& Caption);
    bool isPeople() const;
    // Whether the shown table's properties may be opened: a table is shown
    // and the user has the Edit Rules right. The button and the three
    // items are on exactly then; the command itself asks again.
    bool tablePropertiesAllowed() const;
    void updateTablePropertiesCommands();
    // Whether the shown person's options may be opened: not a Guest, the
    // table editable, the person active.
    bool personOptionsAllowed() const;
    QString keyFieldName() const;
    QString currentKey() const;
    // Whether two keys are one key of the open table's index.
    kest::db::KeyEquality sameKey() const;
    // People: the row's user ID, network login, password columns, group and
    // inactive flag, as the save compares them.
    QStringList personIdentity() const;

    std::unique_ptr<TFilterTable> Looktab;
    std::unique_ptr<TDataSource> DataLookup;
    TQuorTableCache* cache_ = nullptr;
    TRules* rules_ = nullptr;
    bool canEdit_ = false;
    bool saveRequested_ = false;
    bool closingSave_ = false;
    bool insertedNew_ = false;
    bool moving_ = false;
    bool portrait_ = true;
    bool optionsChanged_ = false;
    QPointer<TViewMemoForm> memoViewer_;
    QString oldKey_;
    QString oldGroup_;
    QStringList oldIdentity_;
    QVector<kest::lookups::TLookupRow> allRows_;
    QVector<kest::lookups::TLookupRow> rows_;
    kest::lookups::TLookupSearchText search_;
    QList<QPair<QString, QPointer<QWidget>>> editors_;
    QAction* showInactive1_ = nullptr;
    QAction* cancelItem_ = nullptr;
    // The popup's own items and the command flag that enables each.
    std::vector<std::pair<QAction*, bool kest::lookups::TLookupCommands::*>> popupCommands_;
};

// Makes the single editor when needed and shows TableName positioned on Value.
void ShowLookupEditor(const QString& TableName, QWidget* Button, const QString& Value);
// Lets the Admin menu, the "Bad Value" dialog and the About box open the editor.
void InstallLookupEditor();
