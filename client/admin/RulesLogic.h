#pragma once
// The decisions of the rules editor, without widgets: the entries of its
// field list, the duplicate-label check before a rule is saved, the texts
// of the condition list, what the controls allow for the selected field,
// the window caption, and the OK button of the condition dialog.

#include <QList>
#include <QString>
#include <optional>

// A field of the edited table as the field list sees it.
struct TRuleFieldInfo {
    QString FieldName;       // as the table has it
    bool NeverShown = false; // tag bit 0x8000
    bool HasRule = false;    // a Rules record exists for it
    bool Hidden = false;     // its rule carries the Hidden flag
    QString RuleLabel;       // the rule's current label (its label, else the one made from the name)
    QString DefaultLabel;    // the label made from the field name
    bool IsLookupKey = false;// the key field of an edited lookup table
    QString KeyLabel;        // the table cache's field label for that key
};

// One entry of the field list.
struct TRuleFieldEntry {
    QString Text;
    QString FieldName;
    bool HasRule = false;    // a rule without the Hidden flag
};

// The entries for Fields: never-shown fields and hidden rules left out,
// each named by the key label, the rule's label or the default label, and
// sorted by text without regard to case.
QList<TRuleFieldEntry> BuildRuleFieldList(const QList<TRuleFieldInfo>& Fields);

// The entry other than FieldName's whose text equals Label, ignoring case
// and outer blanks; none for an empty label or no clash.
std::optional<TRuleFieldEntry> FindDuplicateLabel(const QString& Label, const QString& FieldName,
                                                  const QList<TRuleFieldEntry>& Entries);
// The text of the "Duplicate Field Name" box.
QString DuplicateLabelText(const QString& Label, const QString& OtherFieldName);

// The check field's name in a condition: its rule label, else its display
// label, else the stored field name.
QString ConditionFieldLabel(const QString& RuleLabel, const QString& DisplayLabel, const QString& MasterFld);
// "<label> is equal to <value>", or "<label> is not blank" for an empty value.
QString DescribeCondition(const QString& CheckLabel, const QString& Value);
// The heading above the conditions: LabelText is a blank and the entry text.
QString ConditionHeader(const QString& LabelText, bool Conditional, const QString& RequireText);

// What the controls of the selected field allow.
struct TRuleState {
    bool DataShown = false;      // the data controls show the rule
    bool Editable = false;       // the rule's controls can be changed
    bool LookupEditable = false; // the Lookup Table combo
    bool Notes = false;          // the notes button
    bool Delete = false;
    bool New = false;
};
// HasRule: the field has a rule (or one is being inserted); Right: the
// edit-rules right; CannotDelete: the rule's flag; Inserting: a new rule
// is being made; LookupCandidate: the field may take a lookup table.
TRuleState RuleStateFor(bool HasRule, bool Right, bool CannotDelete, bool Inserting, bool LookupCandidate);

// A field of the work-request table that may take a lookup table: a
// stored string field of 16 to 20 characters managed by the form layout
// and not among the fields with a fixed lookup table.
bool IsLookupCandidate(bool WorkRequestTable, bool IsString, int Size, bool Calculated, const QString& FieldName);

// The window caption: "Rules" with no selection, else the entry text,
// " - ", the prefix ("Work Request ", a lookup table's label and a blank,
// or nothing) and "Rules".
QString RulesCaption(const QString& EntryText, bool WorkRequestTable, const QString& LookupLabel);

// The condition dialog's OK: a check field chosen, and a match value typed
// while the condition is "Is Equal To".
bool RequireOKEnabled(const QString& CheckField, bool IsEqualTo, const QString& MatchValue);
