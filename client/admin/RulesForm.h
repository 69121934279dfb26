#pragma once
// The rules editor ("Rules Administration"): the field rules of one table
// at a time - label, default, lookup table, hint, usage notes, access
// level, text case and when the field is required, with the conditions of
// a conditionally required field. One window at most (OpenRulesEditor);
// the decisions live in RulesLogic, this class wires the controls and the
// tables Rules and RulesReq to them.

#include "RulesLogic.h"

#include "controls/forms/QuorForm.h"

#include <QPointer>
#include <memory>

class QAction;
class QGridLayout;
class QScrollArea;
class QLabel;
class QPushButton;
class TButtonPanel;
namespace kest::commands {
class TCommandBuilder;
}
class TDataSet;
class TDataSource;
class TField;
class TFilterTable;
class TKestDBEdit;
class TKestDBMemo;
class TKestLabel;
class TQuorDBIncCombo;
class TQuorEdit;
class TQuorListBox;
class TQuorStatus;
class TQuorTableCache;
class TQuorUniqueID;
class TSpeedBtn;
class TTable;
class TViewMemoForm;

class TRulesForm : public TQuorForm {
    Q_OBJECT
public:
    explicit TRulesForm(QWidget* parent = nullptr);
    ~TRulesForm() override;

    // Loads the rules of Source's table into the window; Title names the
    // table in captions, FieldName (may be empty) is selected. A table that
    // cannot be opened has been reported by then: false, and the caller
    // closes the window.
    bool OpenTable(TDataSet& Source, const QString& Title, const QString& FieldName, TSpeedBtn* Button);

    // ---- the field list and the selected rule ----
    void RefillFieldList();
    void FieldListClick();
    void ShowRuleState(bool HasRule);
    void FillConditionList(bool Conditional);
    void UpdateCaption();
    void FillLookupTables();
    // The entries of the field list, in list order.
    const QList<TRuleFieldEntry>& Entries() const { return entries_; }
    // The field list's entry of the selected field, or null.
    const TRuleFieldEntry* SelectedEntry() const;
    // Selects the entry of FieldName (any case); false when it is not listed.
    bool SelectField(const QString& FieldName);

    // ---- commands ----
    // New and Edit: edits the selected field's rule, or makes it.
    void NewEditClick();
    // Save button: posts without asking. F2 (SaveMenuClick) asks first.
    void SaveButtonClick();
    void SaveMenuClick();
    void CancelClick();
    void DeleteClick();
    void RefreshForm();
    // The conditions: a new one, the selected one edited or deleted.
    void EditCondition(bool IsNew);
    void DeleteCondition();
    void ShowNotesButtonClick();
    void TablePropBtnClick();
    void TableProp1Click();
    // Report button and Tools > Report...: the report designer on a view
    // of this table's rules; nothing while no report window is installed.
    void ReportClick();
    // Run when the window becomes active: the lookup tables and the rules
    // are read again (other users may have changed them), unless a rule is
    // being edited.
    void FormActivate();

    QString TableName() const { return tableName_; }
    bool IsLogTable() const { return isLogTable_; }
    TTable& RuleTab() { return *ruleTab_; }
    TTable& MandRuleTab() { return *mandRuleTab_; }

    // The components by their names.
    TButtonPanel* ToolPanel = nullptr;
    TSpeedBtn* Newbutton = nullptr;
    TSpeedBtn* EditButton = nullptr;
    TSpeedBtn* SaveButton = nullptr;
    TSpeedBtn* cancelButton = nullptr;
    TSpeedBtn* DeleteButton = nullptr;
    TSpeedBtn* ReportButton = nullptr;
    TSpeedBtn* TableProp1 = nullptr;
    TKestLabel* FieldPanel = nullptr;
    TQuorListBox* FieldList = nullptr;
    TQuorEdit* DatabaseColumn = nullptr;
    TKestDBEdit* Rules_Label = nullptr;
    TQuorEdit* LookupFieldName = nullptr;
    TKestDBEdit* Rules_Default = nullptr;
    TQuorDBIncCombo* Rules_Lookup = nullptr;
    TSpeedBtn* TablePropBtn = nullptr;
    TKestDBEdit* Rules_Hint = nullptr;
    TKestDBMemo* Rules_Help = nullptr;
    TSpeedBtn* ShowNotesButton = nullptr;
    TQuorDBIncCombo* AccessEdit = nullptr;
    TQuorDBIncCombo* CaseEdit = nullptr;
    TQuorDBIncCombo* RequireEdit = nullptr;
    QLabel* MandHeader = nullptr;
    QWidget* ReqToolPanel = nullptr;
    TQuorListBox* MandList = nullptr;
    QPushButton* mandNewButton = nullptr;
    QPushButton* MandEditButton = nullptr;
    QPushButton* mandDeleteButton = nullptr;
    TQuorStatus* StatusPanel = nullptr;
    QAction* New1 = nullptr;
    QAction* Edit1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Cancel1 = nullptr;
    QAction* Delete1 = nullptr;
    QAction* Refresh1 = nullptr;
    QAction* BoldFont1 = nullptr;
    QAction* Report1 = nullptr;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    // The tool buttons and then the menus, from the shared command table;
    // the builder lives between the two.
    void buildToolButtons();
    void buildMenus();
    // The rule controls of the selected field, in a scroll box on Body.
    QScrollArea* buildRulesPanel(QWidget* Body);
    // The lookup table's combo and its Table Properties button; the usage
    // notes and their Expand button.
    void buildLookupEditor(QWidget* Panel);
    void buildHelpEditor(QWidget* Panel);
    // The conditions of a conditionally required field and their buttons,
    // from Row on of Grid.
    void buildMandPanel(QWidget* Panel, QGridLayout& Grid, int& Row);
    void connectRuleControls();
    std::unique_ptr<kest::commands::TCommandBuilder> commands_;
    void bindTables();
    bool openRuleTables();
    void setEditRights(bool Right);
    void updateButtons();
    bool hasRight() const;
    void requireRight() const;
    bool seekRule(const QString& FieldName);
    void ruleBeforePost(TDataSet& DataSet);
    void ruleBeforeDelete(TDataSet& DataSet);
    void mandBeforePost(TDataSet& DataSet);
    void mandAfterChange();
    QString conditionLabel(const QString& MasterFld) const;
    bool ruleFlag(int Mask) const;
    bool locateCondition();
    void sendUpdateMessage();
    void reloadRules();
    void applyHints();
    void setMinimumTrackSize();

    std::unique_ptr<TTable> ruleTab_;
    std::unique_ptr<TDataSource> dataRule_;
    std::unique_ptr<TTable> mandRuleTab_;
    std::unique_ptr<TDataSource> dataMand_;
    std::unique_ptr<TFilterTable> inTab_;
    std::unique_ptr<TQuorUniqueID> mandID_;
    QList<TRuleFieldEntry> entries_;
    QString tableName_;
    QString title_;
    TQuorTableCache* tableCache_ = nullptr;
    bool isLogTable_ = false;
    bool editRight_ = false;
    bool explicitSave_ = false;
    bool closeSave_ = false;
    bool conditionsChanged_ = false;
    bool filling_ = false;
    bool declined_ = false;
    int propsLeft_ = 0;
    QPointer<TViewMemoForm> memoWindow_;
};

// The single rules editor, made on first use, on Source's table; false
// (the window closed again) when it could not load. The busy cursor shows
// meanwhile and Button (may be null) is held down.
bool OpenRulesEditor(TDataSet& Source, const QString& Title, const QString& FieldName, TSpeedBtn* Button = nullptr);
// The rules editor while it exists.
TRulesForm* RulesEditor();
