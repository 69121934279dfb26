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

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QWidget;
class TDataSource;
class TFilterTable;
class TIndexTabs;
class TQuorTableCache;
class TRules;
class TSpeedBtn;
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
    // Moves to Row of the list; unsaved changes are asked about first.
    void SelectRow(int Row);

    // The shown table's cache; null while the chooser alone is shown.
    TQuorTableCache* Cache() const { return cache_; }
    bool CanEdit() const { return canEdit_; }
    bool ShowInactive() const;
    kest::lookups::TLookupState State() const;
    // The rows listed and the current one (-1 for none).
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
    QListWidget* GDlookup = nullptr;
    TIndexTabs* IndexTabs = nullptr;
    QWidget* TableDetail = nullptr;
    QLabel* StatusText = nullptr;
    QLabel* ModePanel = nullptr;
    QMenu* PopupMenu1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void buildMenus();
    // The rules, table-properties and usage-notes items (LookupTableCommands.cpp).
    void buildTableCommands();
    void switchTable(TQuorTableCache* Cache);
    void showChooser();
    // Posts a pending edit (asking first when Ask is set); errors are shown.
    // False while the row is still being edited.
    bool postPending(bool Ask);
    bool checkBeforePost();
    void afterPost(const QString& OldKey);
    void reloadRows(const QString& Key);
    void selectKey(const QString& Key);
    void buildDetailPanel();
    void clearDetailPanel();
    void updateState();
    void protectAdminFields();
    void exactSearch(const QString& Text);
    void outputToView(TFilterTable& Source, const QString& Key, int Action, const QString& Caption);
    bool isPeople() const;
    QString keyFieldName() const;
    QString currentKey() const;

    std::unique_ptr<TFilterTable> Looktab;
    std::unique_ptr<TDataSource> DataLookup;
    TQuorTableCache* cache_ = nullptr;
    TRules* rules_ = nullptr;
    bool canEdit_ = false;
    bool saveRequested_ = false;
    bool closingSave_ = false;
    bool insertedNew_ = false;
    bool moving_ = false;
    QString oldKey_;
    QString oldGroup_;
    QVector<kest::lookups::TLookupRow> allRows_;
    QVector<kest::lookups::TLookupRow> rows_;
    kest::lookups::TLookupSearchText search_;
    QList<QPair<QString, QPointer<QWidget>>> editors_;
    QAction* showInactive1_ = nullptr;
};

// Makes the single editor when needed and shows TableName positioned on Value.
void ShowLookupEditor(const QString& TableName, QWidget* Button, const QString& Value);
// Lets the Admin menu, the "Bad Value" dialog and the About box open the editor.
void InstallLookupEditor();
