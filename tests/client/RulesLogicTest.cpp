// The rules editor's decisions without a window: the field list, the
// duplicate-label check, condition texts, what the controls allow and the
// condition dialog's OK.

#include "client/admin/RulesLogic.h"

#include <gtest/gtest.h>

namespace {

// Each entry is flattened into "Text=FieldName", with a trailing star when HasRule is set, so one
// list comparison checks the order, the label chosen, the field name and the rule flag together.
TEST(RulesLogic, FieldListLeavesOutHiddenAndNeverShownFieldsAndSortsByLabel)
{
    QList<TRuleFieldInfo> fields;
    // DefaultLabel is built from the field name, so an expected text that begins with "Default "
    // shows that the fallback label was taken instead of the rule's own.
    auto add = [&fields](const char* name, bool hasRule, bool hidden, const char* ruleLabel, bool neverShown = false) {
        TRuleFieldInfo f;
        f.FieldName = QString::fromLatin1(name);
        f.HasRule = hasRule;
        f.Hidden = hidden;
        f.RuleLabel = QString::fromLatin1(ruleLabel);
        f.DefaultLabel = QStringLiteral("Default ") + f.FieldName;
        f.NeverShown = neverShown;
        fields << f;
    };
    add("Title_", true, false, "subject");         // rule label, sorted without case
    add("Secret_", true, true, "Secret");           // hidden rule: left out
    add("Internal_", false, false, "", true);       // never shown: left out
    add("Area_", false, false, "");                 // no rule: default label
    add("Hidden_But_No_Rule_", false, true, "");    // a Hidden bit without a rule means nothing
    add("Blank_", true, false, "");                 // a rule with no label of its own
    // Six fields go in and four entries come out: Secret_ and Internal_ are dropped.
    // Hidden_But_No_Rule_ stays, because Hidden counts only together with HasRule.
    const QList<TRuleFieldEntry> entries = BuildRuleFieldList(fields);
    QStringList texts;
    for (const TRuleFieldEntry& e : entries) {
        texts << e.Text + QLatin1Char('=') + e.FieldName + (e.HasRule ? QStringLiteral("*") : QString());
    }
    // Blank_ keeps its star although it shows the default label: falling back on the label must
    // not lose the rule flag.
    EXPECT_EQ(texts, QStringList({QStringLiteral("Default Area_=Area_"), QStringLiteral("Default Blank_=Blank_*"),
                                  QStringLiteral("Default Hidden_But_No_Rule_=Hidden_But_No_Rule_"),
                                  QStringLiteral("subject=Title_*")}));
}

// All three labels are set and differ, so the result tells which one won: for a lookup key,
// KeyLabel goes before both the rule label and the default label.
TEST(RulesLogic, TheKeyFieldOfALookupTableShowsTheTablesFieldLabel)
{
    TRuleFieldInfo key;
    key.FieldName = QStringLiteral("Area_");
    key.HasRule = true;
    key.RuleLabel = QStringLiteral("Rule label");
    key.DefaultLabel = QStringLiteral("Area");
    key.IsLookupKey = true;
    key.KeyLabel = QStringLiteral("Work Area");
    // value(0) yields a default entry when the list is empty, so a field wrongly left out fails
    // the comparison instead of reading past the end.
    EXPECT_EQ(BuildRuleFieldList({key}).value(0).Text, "Work Area");
}

TEST(RulesLogic, DuplicateLabelsIgnoreCaseAndOuterBlanks)
{
    // " Area " is stored with its outer blanks, so the "area" case below matches only if the
    // entries' texts are trimmed as well as the label typed.
    const QList<TRuleFieldEntry> entries = {{QStringLiteral("Subject"), QStringLiteral("Title_"), true},
                                            {QStringLiteral(" Area "), QStringLiteral("Area_"), false}};
    const struct {
        const char* label;
        const char* field;
        const char* clash;   // nullptr: accepted
    } cases[] = {
        {"Subject", "Desc_", "Title_"},
        {"  sUBJECT ", "Desc_", "Title_"},
        {"area", "Desc_", "Area_"},
        {"Subject", "Title_", nullptr},   // its own label
        {"Subjects", "Desc_", nullptr},
        {"   ", "Desc_", nullptr},        // no label of its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The second argument names the field being labelled, and its own entry is passed over:
        // "Subject" for Desc_ clashes with Title_, while the same label for Title_ is accepted.
        const auto clash = FindDuplicateLabel(QString::fromLatin1(c.label), QString::fromLatin1(c.field), entries);
        // A mismatch ends the test here, so past this line a clash is present exactly when the
        // case names one and c.clash is not null where it is read.
        ASSERT_EQ(clash.has_value(), c.clash != nullptr);
        if (clash) {
            EXPECT_EQ(clash->FieldName, QString::fromLatin1(c.clash));
        }
    }
    // The text breaks its lines with a bare carriage return, the one at the end included, and the
    // comparison is exact.
    EXPECT_EQ(DuplicateLabelText(QStringLiteral("Subject"), QStringLiteral("Title_")),
              "'Subject' has already been used for the \r'Title_' Field.\r\rYou must use a different Field Label.\r");
}

TEST(RulesLogic, DescribeCondition)
{
    // The label is the first non-empty one of rule label, display label and master field name. Row
    // two has no rule label and gives "Prio"; row three has neither and ends at "PRIORITY_". An
    // empty value turns the sentence into "is not blank".
    const struct {
        const char* ruleLabel;
        const char* displayLabel;
        const char* master;
        const char* value;
        const char* text;
    } cases[] = {
        {"Priority", "Prio", "PRIORITY_", "High", "Priority is equal to High"},
        {"", "Prio", "PRIORITY_", "High", "Prio is equal to High"},
        {"", "", "PRIORITY_", "", "PRIORITY_ is not blank"},
        {"Status", "", "STATUS_", "", "Status is not blank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString label = ConditionFieldLabel(QString::fromLatin1(c.ruleLabel), QString::fromLatin1(c.displayLabel),
                                                  QString::fromLatin1(c.master));
        EXPECT_EQ(DescribeCondition(label, QString::fromLatin1(c.value)), QString::fromLatin1(c.text));
    }
    // With the flag true the header introduces a list of conditions; with it false the third
    // argument picks the wording. The leading blank of the title is passed through unchanged.
    EXPECT_EQ(ConditionHeader(QStringLiteral(" Title"), true, {}), " Title is Required when:");
    EXPECT_EQ(ConditionHeader(QStringLiteral(" Title"), false, QStringLiteral("Always")), " Title is always required");
    EXPECT_EQ(ConditionHeader(QStringLiteral(" Title"), false, QStringLiteral("Never")), " Title is not required");
}

TEST(RulesLogic, RuleStateFollowsTheRuleTheRightAndTheFlags)
{
    // The first five flags are the inputs in the order RuleStateFor takes them, the other five the
    // expected results. Without the right nothing can be changed, even if a rule exists. A lookup
    // candidate alone is not enough either: "no rule, right" has one and LookupEditable stays
    // false.
    const struct {
        const char* name;
        bool hasRule, right, cannotDelete, inserting, candidate;
        bool editable, lookup, notes, del, add;
    } cases[] = {
        {"no rule, right", false, true, false, false, true, false, false, false, false, true},
        {"rule, right", true, true, false, false, false, true, false, true, true, false},
        {"rule, lookup field", true, true, false, false, true, true, true, true, true, false},
        {"cannot delete", true, true, true, false, false, true, false, true, false, false},
        {"inserting", true, true, false, true, false, true, false, true, false, true},   // Cancel drops it
        {"rule, no right", true, false, false, false, true, false, false, false, false, false},
        {"no rule, no right", false, false, false, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRuleState s = RuleStateFor(c.hasRule, c.right, c.cannotDelete, c.inserting, c.candidate);
        // DataShown has no column in the table because it equals hasRule in each case: a user
        // without the right still sees the data of an existing rule.
        EXPECT_EQ(s.DataShown, c.hasRule);
        EXPECT_EQ(s.Editable, c.editable);
        EXPECT_EQ(s.LookupEditable, c.lookup);
        EXPECT_EQ(s.Notes, c.notes);
        EXPECT_EQ(s.Delete, c.del);
        // While inserting, New stays on and Delete is off although the rule counts as present;
        // otherwise exactly the rows with the right and no rule allow New.
        EXPECT_EQ(s.New, c.add);
    }
}

TEST(RulesLogic, CaptionAndConditionDialog)
{
    // An empty field label gives the bare "Rules". With the flag true the third argument has no
    // effect; with it false it names the table, and if it is empty the name is left out without a
    // double blank.
    EXPECT_EQ(RulesCaption({}, true, {}), "Rules");
    EXPECT_EQ(RulesCaption(QStringLiteral("Title"), true, QStringLiteral("ignored")), "Title - Work Request Rules");
    EXPECT_EQ(RulesCaption(QStringLiteral("Area"), false, QStringLiteral("Areas")), "Area - Areas Rules");
    EXPECT_EQ(RulesCaption(QStringLiteral("Name"), false, {}), "Name - Rules");

    // A field must be chosen in any case. The second argument then decides whether a value is
    // needed too: "Status" alone passes with false, but with true it needs a value such as "Open".
    EXPECT_FALSE(RequireOKEnabled({}, false, {}));
    EXPECT_TRUE(RequireOKEnabled(QStringLiteral("Status"), false, {}));
    EXPECT_FALSE(RequireOKEnabled(QStringLiteral("Status"), true, {}));
    EXPECT_TRUE(RequireOKEnabled(QStringLiteral("Status"), true, QStringLiteral("Open")));
}

} // namespace
