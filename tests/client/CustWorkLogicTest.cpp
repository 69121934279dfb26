// The work-request layout decisions: reading column lines, what may be
// removed or moved, the Default layout, the stored text and the check that
// keeps required fields on the form.

#include "client/admin/CustWorkLogic.h"

#include <gtest/gtest.h>

namespace {

// Checks the layout rules on plain data, with no window or database. Each test builds a
// TCustWorkLogic over the sample fields returned here, loads column lines with Fill or SetDefault,
// and compares columns, available fields or stored text after each step. Which fields are required
// comes in through a callback, so a test picks them itself. Steps inside a test build on one
// another: an index in a later call counts on the moves made before it.
QList<TLayoutField> fields()
{
    return {
        {QStringLiteral("Status_"), QStringLiteral("Status"), TLayoutField::Other, {}},
        {QStringLiteral("Owner_"), QStringLiteral("Owner"), TLayoutField::Other, {}},
        {QStringLiteral("Target_"), QStringLiteral("Target"), TLayoutField::DateTime, {}},
        {QStringLiteral("Est_Effort_"), QStringLiteral("Est/Act"), TLayoutField::Float, QStringLiteral("Act")},
        {QStringLiteral("Number1_"), QStringLiteral("Amount"), TLayoutField::Float, {}},
        {QStringLiteral("Marker1_"), QStringLiteral("Urgent"), TLayoutField::SmallInt, {}},
        {QStringLiteral("Text1_"), QStringLiteral("Box"), TLayoutField::Other, {}},
    };
}

// The list is captured by value because the callback is still used after make has returned.
// Matching ignores case, and the default empty list makes no field required.
TCustWorkLogic make(QStringList required = {})
{
    return TCustWorkLogic(fields(), [required](const QString& name) {
        return required.contains(name, Qt::CaseInsensitive);
    });
}

// One entry per column, in the lower case the layout is stored in. Marker1_ and Text1_ are left
// out so that tests have fields to add.
const QStringList Stored{QStringLiteral("status_;owner_"), QStringLiteral("target_"), QStringLiteral("est_effort_"),
                         QStringLiteral("number1_")};

TEST(CustWorkLogic, FillReadsColumnLinesAndListsTheRest)
{
    TCustWorkLogic l = make();
    // Spaces, semicolons and line breaks all separate names here, and the empty third entry must
    // stay an empty column rather than shift marker1_ to the left.
    l.Fill({QStringLiteral(" STATUS_ ;bogus_\r\nowner_"), QStringLiteral("target_ status_"), QString(),
            QStringLiteral("marker1_;;")});
    EXPECT_EQ(l.Column(0), (QStringList{"Status_", "Owner_"}));   // unknown name dropped, table's spelling
    EXPECT_EQ(l.Column(1), (QStringList{"Target_"}));             // a repeated field stays in its first place
    EXPECT_TRUE(l.Column(2).isEmpty());
    EXPECT_EQ(l.Column(3), (QStringList{"Marker1_"}));
    // The captions sort as Amount, Box, Est/Act; sorting by field name would put Est_Effort_
    // first.
    EXPECT_EQ(l.Available(), (QStringList{"Number1_", "Text1_", "Est_Effort_"}));  // by caption
    // Each column ends in its own line break, even an empty one, so a line's position still tells
    // its column.
    EXPECT_EQ(l.LayoutText(), "status_;owner_\r\ntarget_\r\n\r\nmarker1_\r\n");
}

TEST(CustWorkLogic, ChangedOnlyWhenTheLayoutTextDiffers)
{
    TCustWorkLogic l = make();
    l.Fill(Stored);
    EXPECT_FALSE(l.IsChanged(Stored));
    EXPECT_FALSE(l.IsChanged({"STATUS_;Owner_", "target_", "est_effort_", "number1_"}));
    ASSERT_TRUE(l.MoveItem(0, 0, 1));
    EXPECT_TRUE(l.IsChanged(Stored));
    // Status_ now sits at index 1, and moving it up restores the stored text. The answer comes
    // from comparing texts, so an undone change doesn't count as one.
    ASSERT_TRUE(l.MoveItem(0, 1, -1));
    EXPECT_FALSE(l.IsChanged(Stored));
}

TEST(CustWorkLogic, ButtonRulesKeepAFieldInEveryColumn)
{
    const struct {
        // An index of -1 means nothing is selected, which switches every button off. A lone entry
        // can't leave its column either, since that would empty it.
        int count, index;
        bool remove, up, down, move;
    } cases[] = {
        {1, 0, false, false, false, false},
        {2, -1, false, false, false, false},
        {2, 0, true, false, true, true},
        {3, 1, true, true, true, true},
        {3, 2, true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " entries, selected " << c.index);
        EXPECT_EQ(TCustWorkLogic::CanRemove(c.count, c.index), c.remove);
        EXPECT_EQ(TCustWorkLogic::CanMoveUp(c.count, c.index), c.up);
        EXPECT_EQ(TCustWorkLogic::CanMoveDown(c.count, c.index), c.down);
        EXPECT_EQ(TCustWorkLogic::CanMove(c.count, c.index), c.move);
    }
    // With -1 the field comes from no column, so all four are offered; otherwise its own column is
    // left out.
    EXPECT_EQ(TCustWorkLogic::ColumnChoices(-1), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(TCustWorkLogic::ColumnChoices(2), (QList<int>{0, 1, 3}));
}

TEST(CustWorkLogic, AddMoveRemoveAndOrder)
{
    TCustWorkLogic l = make({QStringLiteral("OWNER_")});
    l.Fill(Stored);
    EXPECT_TRUE(l.Add(QStringLiteral("Text1_"), 1));
    EXPECT_FALSE(l.Add(QStringLiteral("Text1_"), 2));   // no longer available
    EXPECT_EQ(l.Column(1), (QStringList{"Target_", "Text1_"}));
    EXPECT_FALSE(l.Move(2, 0, 1));                      // the last field of a column stays
    // Target_ leaves index 0 of column 1 and is appended to column 2, so Text1_ is now alone in
    // column 1. The LastField result below depends on this.
    EXPECT_TRUE(l.Move(1, 0, 2));
    EXPECT_EQ(l.Column(2), (QStringList{"Est_Effort_", "Target_"}));
    // Column 0 still holds two fields, so the refusal comes from the required rule alone.
    EXPECT_EQ(l.Remove(0, 1), TCustWorkLogic::RemoveResult::Required);
    EXPECT_EQ(l.Remove(1, 0), TCustWorkLogic::RemoveResult::LastField);
    EXPECT_EQ(l.Remove(0, 0), TCustWorkLogic::RemoveResult::Removed);
    EXPECT_EQ(l.Column(0), (QStringList{"Owner_"}));
    EXPECT_TRUE(l.Available().contains("Status_"));
    EXPECT_FALSE(l.MoveItem(2, 0, -1));
    EXPECT_FALSE(l.MoveItem(2, 1, 1));
}

TEST(CustWorkLogic, DefaultKeepsARequiredFieldAndApplyChecksTheRest)
{
    TCustWorkLogic l = make({QStringLiteral("Number1_"), QStringLiteral("Marker1_")});
    l.Fill(Stored);
    EXPECT_EQ(l.MissingRequired(), (QStringList{"Urgent"}));   // required but never placed
    // These lines leave out Number1_, but it is required and was on the form, so it is appended to
    // the last column. Marker1_ was never placed and stays available, which lets the Add below
    // succeed.
    l.SetDefault({QStringLiteral("status_"), QStringLiteral("owner_"), QStringLiteral("target_"),
                  QStringLiteral("est_effort_")});
    EXPECT_EQ(l.Column(3), (QStringList{"Est_Effort_", "Number1_"}));
    EXPECT_FALSE(l.Available().contains("Number1_"));
    ASSERT_TRUE(l.Add(QStringLiteral("Marker1_"), 0));
    EXPECT_TRUE(l.MissingRequired().isEmpty());
}

TEST(CustWorkLogic, ExampleFollowsTheFieldType)
{
    TCustWorkLogic l = make();
    // Est_Effort_ is the field with a second label, so its example has two boxes and a first width
    // of 55 instead of 130.
    const struct {
        const char* name;
        bool checkBox;
        const char *label, *text1, *label2, *text2;
        bool date;
        int width;
    } cases[] = {
        {"Marker1_", true, "Urgent", "", "", "", false, 130},
        {"Est_Effort_", false, "Est", "34.5", "Act", "12.5", false, 55},
        {"Number1_", false, "Amount", "1234.56", "", "", false, 130},
        {"Target_", false, "Target", "10/1/1998", "", "", true, 130},
        {"Status_", false, "Status", "Abc 123", "", "", false, 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TLayoutExample e = l.Example(QString::fromLatin1(c.name));
        EXPECT_EQ(e.CheckBox, c.checkBox);
        EXPECT_EQ(e.Label, c.label);
        EXPECT_EQ(e.Text1, c.text1);
        EXPECT_EQ(e.Label2, c.label2);
        EXPECT_EQ(e.Text2, c.text2);
        EXPECT_EQ(e.DateButton, c.date);
        // A check box has no width to compare, so the 130 in the Marker1_ row is never used.
        if (!c.checkBox) {
            EXPECT_EQ(e.Width1, c.width);
        }
    }
}

} // namespace
