// The field link: which field it finds, when it may edit, what it tells its
// control and in which order, and how a control's pending value reaches the
// field before a post.

#include "ItemsFixture.h"

#include "platform/db/Field.h"
#include "platform/db/FieldDataLink.h"
#include "platform/sys/Exceptions.h"

using namespace kest::test;

namespace {

// Stands in for a control: each callback of the link adds a word to the log, so a case can check
// both what the control is told and in which order.
class FieldLink : public ItemsFixture {
protected:
    // The callbacks are set before any data source, so a case also sees the events of attaching.
    // The source is left unset for each case to attach when it needs to.
    FieldLink()
    {
        link.OnDataChange = [this] { log << "data:" + (link.Field() ? link.Field()->AsString() : "-"); };
        link.OnEditingChange = [this] { log << (link.Editing() ? "editing" : "browsing"); };
        link.OnActiveChange = [this] { log << (link.Active() ? "active" : "inactive"); };
        // Plays the control's part of handing over its text. SetText converts it to the field's
        // type and may throw, which the failed-write case relies on.
        link.OnUpdateData = [this] {
            log << "update";
            link.Field()->SetText(pending);
        };
        link.SetFieldName("Name");
    }
    // Empties the log as it returns it, so each expectation covers only the events since the last
    // call.
    QStringList take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }

    TFieldDataLink link;
    QStringList log;
    // The text the control would hold; it reaches the field only when the link asks for it.
    QString pending;
};

TEST_F(FieldLink, FindsItsFieldOnlyWhileTheDataSetIsOpen)
{
    EXPECT_EQ(link.Field(), nullptr);
    link.SetDataSource(&source);
    EXPECT_EQ(link.Field(), field("Name"));
    EXPECT_EQ(take(), QStringList({"data:Bolt", "active"}));

    // An unknown name is no error: the link has no field, and Edit refuses instead of throwing.
    link.SetFieldName("Nothing");
    EXPECT_EQ(link.Field(), nullptr);
    EXPECT_FALSE(link.Edit());
    link.SetFieldName("name");
    EXPECT_EQ(link.Field(), field("Name"));

    items.Close();
    EXPECT_EQ(link.Field(), nullptr);
    EXPECT_FALSE(link.CanModify());
    take();
    items.Open();
    EXPECT_EQ(link.Field(), field("Name"));

    // Pointed at another open data set, the link lets go of the old field.
    TTable& other = table("Items");
    other.Open();
    // The second table stands on Nut while items stands on Bolt, so the text read below tells
    // which of the two the link follows.
    other.Last();
    source.SetDataSet(&other);
    EXPECT_EQ(link.Field(), other.FieldByName("Name"));
    EXPECT_EQ(link.Field()->AsString(), "Nut");
}

TEST_F(FieldLink, TellsItsControlOfEditsAndMovesInOrder)
{
    link.SetDataSource(&source);
    take();
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(items.State(), dsEdit);
    // The value is sent again although it did not change, since a control may show another text
    // while editing than while browsing.
    EXPECT_EQ(take(), QStringList({"editing", "data:Bolt"}));

    // Only changes of its own field reach the control.
    field("Qty")->SetAsInteger(5);
    EXPECT_TRUE(take().isEmpty());
    field("Name")->SetAsString("Pin");
    EXPECT_EQ(take(), QStringList({"data:Pin"}));

    // The state change comes first, so the control already knows it is browsing when the old value
    // arrives.
    items.Cancel();
    EXPECT_EQ(take(), QStringList({"browsing", "data:Bolt"}));
    items.Next();
    EXPECT_EQ(take(), QStringList({"data:Nut"}));
}

TEST_F(FieldLink, APostFirstWritesTheControlsPendingValue)
{
    link.SetDataSource(&source);
    ASSERT_TRUE(link.Edit());
    take();
    pending = "Washer";
    // Marks the control's text as pending. Without this mark a post asks for nothing, as the
    // second half shows.
    link.Modified();
    items.Post();
    // The control's own write is not echoed back to it while it writes.
    EXPECT_EQ(take(), QStringList({"update", "browsing", "data:Washer"}));
    EXPECT_FALSE(link.IsModified());
    EXPECT_EQ(column(items, "Name"), QStringList({"Washer", "Nut"}));

    // Nothing pending: no write.
    items.First();
    ASSERT_TRUE(link.Edit());
    take();
    items.Post();
    EXPECT_FALSE(take().contains("update"));
}

TEST_F(FieldLink, AFailedWriteKeepsTheValuePendingAndResetDropsIt)
{
    link.SetFieldName("Qty");
    link.SetDataSource(&source);
    ASSERT_TRUE(link.Edit());
    pending = "many";
    link.Modified();
    // The link stays modified after the throw, so the post tries the same text again, fails too
    // and leaves the record in edit.
    EXPECT_THROW(link.UpdateRecord(), EConvertError);
    EXPECT_TRUE(link.IsModified());
    EXPECT_THROW(items.Post(), EConvertError);
    EXPECT_EQ(items.State(), dsEdit);
    take();
    // Drops the pending text and sends the field's value to the control again. The post after it
    // has nothing to convert and goes through.
    link.Reset();
    EXPECT_FALSE(link.IsModified());
    EXPECT_EQ(take(), QStringList({"data:10"}));
    items.Post();
    EXPECT_EQ(field("Qty")->AsInteger(), 10);
}

// Each way a field can be closed to the user, on a fresh fixture.
struct Refusal {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Runs after the link is attached, so it closes a field the link has already found.
    std::function<void(TFieldDataLink&, TDataSource&, TTable&)> arrange;
    bool fieldStaysModifiable = false;   // the field may change, only not by typing
};

const Refusal refusals[] = {
    {"ReadOnlyLink", [](TFieldDataLink& l, TDataSource&, TTable&) { l.SetReadOnly(true); }},
    {"ReadOnlyField", [](TFieldDataLink&, TDataSource&, TTable& t) { t.FieldByName("Name")->SetReadOnly(true); }},
    {"ReadOnlyTable",
     [](TFieldDataLink&, TDataSource&, TTable& t) {
         t.Close();
         t.SetReadOnly(true);
         t.Open();
     }},
    {"NoAutoEdit", [](TFieldDataLink&, TDataSource& s, TTable&) { s.SetAutoEdit(false); }, true},
    {"ClosedDataSet", [](TFieldDataLink&, TDataSource&, TTable& t) { t.Close(); }},
};

// GoogleTest finds this by argument type and uses it to print the parameter; without it a failure
// would show the struct's raw bytes.
void PrintTo(const Refusal& r, std::ostream* os)
{
    *os << r.name;
}

class FieldLinkRefusal : public FieldLink, public ::testing::WithParamInterface<Refusal> {};

TEST_P(FieldLinkRefusal, DoesNotStartEditing)
{
    link.SetDataSource(&source);
    GetParam().arrange(link, source, items);
    // CanModify and Edit are asked separately: with AutoEdit off the field may be changed, yet the
    // link must not start the edit itself.
    EXPECT_EQ(link.CanModify(), GetParam().fieldStaysModifiable);
    EXPECT_FALSE(link.Edit());
    EXPECT_FALSE(link.Editing());
    // Not compared with dsBrowse, because in one of the cases the table is closed.
    EXPECT_NE(items.State(), dsEdit);
}

INSTANTIATE_TEST_SUITE_P(Ways, FieldLinkRefusal, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(FieldLink, ShowsACalculatedFieldButNeverEditsIt)
{
    TTable& calc = table("Items");
    calc.CreateFieldsFromDefs();
    // The field is added while the table is still closed. For the first row the calculation gives
    // 1.5 * 10, shown as "15.00".
    calc.CreateField("Total", ftCurrency, 0, fkCalculated);
    calc.OnCalcFields = [](TDataSet& ds) {
        ds.FieldByName("Total")->SetAsFloat(ds.FieldByName("Price")->AsFloat() * ds.FieldByName("Qty")->AsInteger());
    };
    calc.Open();
    TDataSource calcSource(&calc);
    // Declared after its source and so destroyed before it.
    TFieldDataLink total;
    total.SetFieldName("Total");
    total.SetDataSource(&calcSource);
    EXPECT_EQ(total.FieldText(), "15.00");
    EXPECT_FALSE(total.CanModify());
    // The table itself goes into edit, but the link does not count as editing, because its field
    // cannot be modified.
    calc.Edit();
    EXPECT_FALSE(total.Editing());
    // Not editable, so still the display text.
    EXPECT_EQ(total.FieldText(), "15.00");
}

} // namespace
