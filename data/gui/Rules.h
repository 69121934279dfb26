#pragma once
// Field rules: the label, hint, text case, access level, default, lookup
// table, date-picker flag and required conditions that administrators give
// the fields of a table, kept in the tables Rules and RulesReq, and put
// into effect on the data controls of a window.
//
// The program's own labelled controls are reached through Qt, not by class:
// - "CharCase" (a declared property, 0 mixed, 1 upper, 2 lower case);
// - "DisplayLabel" (a declared QWidget*/QLabel* property: the caption
//   label), else a QLabel whose buddy is the control;
// - "BaseHint" (declared: writing it sets the base hint) and "DefaultHint"
//   (declared: the designed hint); a control without them keeps its
//   designed tool tip in a dynamic "DefaultHint" property of its own.
// A memo's tab page is the nearest page of a QTabWidget among its parents;
// a page's mark for a missing field is its dynamic property "Tag".

#include "data/gui/GuiState.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QTabWidget;
class QWidget;
class TDataSet;
class TDataSource;
class TField;
class TQuorTableCache;
class TRuleControl;
class TTable;

// One condition of a conditionally required field.
struct MandRec {
    int Relation = 0;
    QString MasterFld;                // the check field, converted
    QPointer<QWidget> MasterControl;  // the window's control of the check field, or null
    QString Value;                    // the value it must have; empty: not blank
};

// The rule of one field, and the control that shows it.
struct PropRec {
    bool HasLabel = false;
    QPointer<QWidget> Control;
    int Protected = 0;                // 0 User, 1 Admin, 2 System
    bool OrigReadOnly = false;        // the control's read-only state when it was bound
    bool Calendar = false;
    int Flags = 0;
    bool Hidden = false;              // Flags bit 1
    unsigned char CharCase = 0;       // 0 mixed, 1 upper, 2 lower
    short Required = 0;               // 0 never, 1 always, 2 conditionally (only with conditions)
    QList<MandRec> Conditions;        // in RulesReq order
    QString Default;
    QString LookupTab;
    QString Label;                    // the rule's label, else the label shown
    QString Hint;
    QPointer<QWidget> TabSheet;       // the tab page holding a data memo, or null
};

// The rules of one table, bound to the controls of one window. Owned by
// the TRuleControl that made it.
class TRules {
public:
    explicit TRules(TRuleControl& Owner);
    ~TRules();
    TRules(const TRules&) = delete;
    TRules& operator=(const TRules&) = delete;

    // Binds Form's controls, reads the rules of DataSet's table unless
    // Loaded, and applies them to the window and the fields.
    void LoadRules(TDataSet& DataSet, QWidget* Form);
    // Reads the Rules table's current record and its conditions.
    void LoadRuleInfo(TDataSet& DataSet);
    // BindControls, then ApplyToForm.
    void Refresh(TDataSet& DataSet);
    // Registers the data controls of Form by field name; nothing without Form.
    void BindControls(TDataSet& DataSet);
    // Display labels of the fields; labels, hints, case and access of the controls.
    void ApplyToForm(TDataSet& DataSet);
    // Display labels and hiding of the data set's fields.
    void ApplyFieldLabels(TDataSet& DataSet);
    // Read-only state and colour of R's control (nothing without one).
    void ApplyAccessLevel(PropRec& R);
    void ApplyAccessLevels();

    // The first bound control whose field is required and empty, or null;
    // the reason is in RequiredMessage. Marks and shows the tab pages of memos.
    QWidget* FindMissingRequired(TDataSet& DataSet);
    QString GetRequiredMessage() const { return RequiredMessage; }
    // Whether C's field is required now and empty; composes RequiredMessage.
    bool IsMissing(TDataSet& DataSet, QWidget* C, const PropRec& R);
    // Whether the field is required for the current values.
    bool IsRequiredNow(TDataSet& DataSet, QWidget* C, const PropRec& R);
    // Marks the conditionally required fields while the data set is edited,
    // and takes the marks away once editing has ended.
    void MarkConditionalFields(TDataSet& DataSet);
    // Fills the empty fields of a new record with the rules' defaults.
    void ApplyDefaults(TDataSet& DataSet);

    // ---- questions by field name (any case); neutral answers without a rule ----
    QString GetLabel(const QString& FieldName) const;
    bool HasCalendar(const QString& FieldName) const;
    QString GetLookupTable(const QString& FieldName) const;
    // List := the distinct lower-case lookup tables of the rules (of the
    // fields in FieldFilter, lower case, when given), sorted, none empty.
    void GetLookupTables(const QStringList* FieldFilter, QStringList& List) const;
    // The field has a rule that the current user may not edit under.
    bool IsProtected(const QString& FieldName) const;
    // The rule's Flags and Mask (low byte).
    unsigned char HasFlag(const QString& FieldName, int Mask) const;
    // Required always, or conditionally with at least one condition.
    bool IsRequired(const QString& FieldName) const;
    // The control registered under the name, or null.
    QWidget* FindControl(const QString& FieldName) const;
    // The record of the field, made empty when there is none.
    PropRec& GetPropRec(const QString& FieldName);
    // Forgets the controls (registrations and PropRec.Control).
    void ClearControls();
    // Forgets every rule.
    void Clear();

    QPointer<QWidget> Form;
    QString TableName;                // upper case, set by LoadRules
    // Upper-case field name -> rule, in the order the rules were made.
    std::vector<std::pair<QString, std::unique_ptr<PropRec>>> Props;
    // Upper-case field name -> control, in registration order.
    QList<std::pair<QString, QPointer<QWidget>>> Controls;
    TQuorTableCache* TableCache = nullptr;  // not owned
    QString RequiredMessage;
    bool Marked = false;
    int Options = 0;                  // bit 1: leave check-box captions alone
    bool Loaded = false;

private:
    const PropRec* findProp(const QString& fieldName) const;
    bool conditionHolds(TDataSet& dataSet, const MandRec& m, QString* message);
    void markControl(PropRec& r, bool required);

    TRuleControl& owner_;
};

// The owner of the rule tables and of one TRules per table.
class TRuleControl : public QObject {
public:
    // Makes Rules and RulesReq (detail of Rules) on DatabaseName, read-only,
    // and opens both (through OpenCallback when it is set).
    TRuleControl(QObject* Owner, const QString& DatabaseName,
                 std::function<bool(TTable&)> OpenCallback = {});
    ~TRuleControl() override;

    // The rules object of DataSet's table (RulesTableName, any case); a new
    // one, owned here, when none carries that name yet.
    TRules& GetRules(TDataSet& DataSet);

    QString DatabaseName() const { return databaseName_; }
    TTable& RulesTable() { return *rulesTable_; }
    TTable& RulesReqTable() { return *rulesReqTable_; }
    std::function<bool(TTable&)> OpenCallback;
    const std::vector<std::unique_ptr<TRules>>& RulesList() const { return rules_; }

private:
    QString databaseName_;
    std::unique_ptr<TTable> rulesTable_;
    std::unique_ptr<TDataSource> rulesSource_;
    std::unique_ptr<TTable> rulesReqTable_;
    std::vector<std::unique_ptr<TRules>> rules_;
};

// The name rules are kept under: a filtered table's cache name when it has
// a cache, else the table name (empty for a data set that is not a table).
QString RulesTableName(const TDataSet& DataSet);
// The nearest tab page among the control's parents, or null; Pages (when
// given) receives its tab widget.
QWidget* GetParentTabSheet(const QWidget* Control, QTabWidget** Pages = nullptr);
// The caption label of a labelled data control, or null.
QLabel* GetEditLabel(const QWidget* Control);
// The text a control shows (cut to 255 characters) and the field behind it;
// without a control, DataSet's field FieldName and its text. ELogicError
// "Invalid control" for a control of no known kind.
void GetControlValue(QWidget* Control, TDataSet& DataSet, const QString& FieldName, QString& Text, TField*& Field);

// Gives DataSet's fields the labels and hiding of the work-request table's
// rules (LogRules); without those rules the fields stay as they are.
void takeLogLabels(TDataSet& DataSet);
