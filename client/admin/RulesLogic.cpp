/*
 * Turns plain values about fields, rules and rights into the lists, texts and switches that a
 * rules editor shows. The functions keep no state and touch no widgets, so each result depends on
 * the arguments, apart from the lookup-candidate test, which also reads two shared field lists.
 * The entries built by the first function have the type that the duplicate-label check searches.
 */
#include "RulesLogic.h"

#include "data/tables/KestDB.h"

#include <algorithm>

QList<TRuleFieldEntry> BuildRuleFieldList(const QList<TRuleFieldInfo>& Fields)
{
    QList<TRuleFieldEntry> entries;
    for (const TRuleFieldInfo& f : Fields) {
        // A field with a hidden rule is dropped altogether rather than listed as a field without
        // one, so HasRule in an entry means a visible rule.
        if (f.NeverShown || (f.HasRule && f.Hidden)) {
            continue;
        }
        TRuleFieldEntry e;
        e.FieldName = f.FieldName;
        e.HasRule = f.HasRule;
        // The key label wins even when the field has a rule label. An empty key label falls
        // through to the default label below, not to the rule's label.
        if (f.IsLookupKey) {
            e.Text = f.KeyLabel;
        } else if (f.HasRule && !f.RuleLabel.isEmpty()) {
            e.Text = f.RuleLabel;
        }
        if (e.Text.isEmpty()) {
            e.Text = f.DefaultLabel;
        }
        entries.append(e);
    }
    // The stable sort keeps fields whose texts differ only in case, such as "Status" and "status",
    // in the order of Fields.
    std::stable_sort(entries.begin(), entries.end(), [](const TRuleFieldEntry& a, const TRuleFieldEntry& b) {
        return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

std::optional<TRuleFieldEntry> FindDuplicateLabel(const QString& Label, const QString& FieldName,
                                                  const QList<TRuleFieldEntry>& Entries)
{
    const QString wanted = Label.trimmed();
    if (wanted.isEmpty()) {
        return std::nullopt;
    }
    for (const TRuleFieldEntry& e : Entries) {
        // The field's own entry is skipped by name, so saving a rule with its label unchanged is
        // no clash.
        if (e.FieldName.compare(FieldName, Qt::CaseInsensitive) != 0
            && e.Text.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            return e;
        }
    }
    return std::nullopt;
}

QString DuplicateLabelText(const QString& Label, const QString& OtherFieldName)
{
    return QStringLiteral("'") + Label + QStringLiteral("' has already been used for the ") + QStringLiteral("\r")
        + QStringLiteral("'") + OtherFieldName + QStringLiteral("' Field.") + QStringLiteral("\r\r")
        + QStringLiteral("You must use a different Field Label.") + QStringLiteral("\r");
}

QString ConditionFieldLabel(const QString& RuleLabel, const QString& DisplayLabel, const QString& MasterFld)
{
    if (!RuleLabel.isEmpty()) {
        return RuleLabel;
    }
    return DisplayLabel.isEmpty() ? MasterFld : DisplayLabel;
}

QString DescribeCondition(const QString& CheckLabel, const QString& Value)
{
    return Value.isEmpty() ? CheckLabel + QStringLiteral(" is not blank")
                           : CheckLabel + QStringLiteral(" is equal to ") + Value;
}

QString ConditionHeader(const QString& LabelText, bool Conditional, const QString& RequireText)
{
    if (Conditional) {
        return LabelText + QStringLiteral(" is Required when:");
    }
    // Only the exact text "Never" gives "is not required"; any other value, an empty one included,
    // reads as always required.
    return LabelText
        + (RequireText == QLatin1String("Never") ? QStringLiteral(" is not required") : QStringLiteral(" is always required"));
}

TRuleState RuleStateFor(bool HasRule, bool Right, bool CannotDelete, bool Inserting, bool LookupCandidate)
{
    // With the right, a field without a rule gets only New. An existing rule gets the editing
    // controls and, unless CannotDelete is set, Delete. While inserting, New stays on and Delete
    // is off.
    TRuleState s;
    s.DataShown = HasRule;
    // Without the right a rule is shown but nothing of it can be changed.
    const bool editable = HasRule && Right;
    s.Editable = editable;
    s.LookupEditable = editable && LookupCandidate;
    s.Notes = editable;
    s.Delete = editable && !CannotDelete && !Inserting;
    s.New = Right && (!HasRule || Inserting);
    return s;
}

bool IsLookupCandidate(bool WorkRequestTable, bool IsString, int Size, bool Calculated, const QString& FieldName)
{
    if (!WorkRequestTable || !IsString || Calculated || Size < 16 || Size > 20) {
        return false;
    }
    const QString name = FieldName.toLower();
    if (!LayoutFields.contains(name)) {
        return false;
    }
    // Splitting first makes the test match whole names, so a name that is merely part of a listed
    // one is not excluded. Both sides are in lower case here, whereas LayoutFields is searched as
    // it stands.
    const QStringList fixed = FixedLookupFields.toLower().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return !fixed.contains(name);
}

QString RulesCaption(const QString& EntryText, bool WorkRequestTable, const QString& LookupLabel)
{
    if (EntryText.isEmpty()) {
        return QStringLiteral("Rules");
    }
    QString prefix;
    // The work-request prefix takes precedence over LookupLabel. Otherwise an entry "Status" with
    // the lookup label "Building" gives "Status - Building Rules".
    if (WorkRequestTable) {
        prefix = QStringLiteral("Work Request ");
    } else if (!LookupLabel.isEmpty()) {
        prefix = LookupLabel + QLatin1Char(' ');
    }
    return EntryText + QStringLiteral(" - ") + prefix + QStringLiteral("Rules");
}

bool RequireOKEnabled(const QString& CheckField, bool IsEqualTo, const QString& MatchValue)
{
    return !CheckField.isEmpty() && (!IsEqualTo || !MatchValue.isEmpty());
}
