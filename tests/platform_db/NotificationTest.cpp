// What data sources and links hear, in order; disabled controls; and a
// detail table following its master.

#include "tests/support/ScratchDatabase.h"

#include "platform/db/DataSource.h"
#include "platform/db/DisabledControls.h"
#include "platform/db/Field.h"

#include <stdexcept>

using namespace kest::test;

namespace {

// Keeps one log entry per virtual call, so a test can compare both which notices came and their
// order. A call that a test does not expect therefore fails it just as a missing one does.
class RecordingLink : public TDataLink {
public:
    QStringList log;
    // May stay empty; UpdateData tests it before calling, so only a test that wants to write back
    // during a save has to set it.
    std::function<void()> onUpdate;

protected:
    void ActiveChanged() override { log.append("ActiveChanged"); }
    void EditingChanged() override { log.append("EditingChanged"); }
    void DataSetChanged() override { log.append("DataSetChanged"); }
    void DataSetScrolled(int) override { log.append("DataSetScrolled"); }
    void LayoutChanged() override { log.append("LayoutChanged"); }
    // A null field means the notice concerns the record as a whole and is logged without a name;
    // otherwise the field name follows the colon.
    void RecordChanged(TField* f) override { log.append(f != nullptr ? "RecordChanged:" + f->FieldName() : "RecordChanged"); }
    void UpdateData() override
    {
        // Logged before the callback runs, so anything the callback sets off lands after this
        // entry.
        log.append("UpdateData");
        if (onUpdate) {
            onUpdate();
        }
    }
    void CheckBrowseMode() override { log.append("CheckBrowseMode"); }
};

class Notifications : public DriverScratchDatabase {
protected:
    void SetUp() override
    {
        DriverScratchDatabase::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // tables would be created for a skipped test.
        if (IsSkipped()) {
            return;
        }
        createTable("Master", {{"ID", ftInteger}, {"Name", ftString, 10}}, {{"", "ID", ixPrimary}});
        createTable("Detail", {{"MasterID", ftInteger}, {"Line", ftInteger}, {"Text", ftString, 10}},
                    {{"", "MasterID;Line", ixPrimary}});
        fill("Master", {{1, "a"}, {2, "b"}, {3, "c"}});
        // Masters 1, 2 and 3 get two, one and three detail rows, so a row count alone tells which
        // master the detail is following.
        fill("Detail", {{1, 1, "a1"}, {1, 2, "a2"}, {2, 1, "b1"}, {3, 1, "c1"}, {3, 2, "c2"}, {3, 3, "c3"}});
    }
};

KEST_ON_EVERY_DRIVER(Notifications);

TEST_P(Notifications, LinksHearStateDataAndUpdatesInOrder)
{
    TTable t;
    t.SetDatabaseName("Work");
    t.SetTableName("Master");
    TDataSource source(&t);
    RecordingLink link;
    link.SetDataSource(&source);
    QStringList sourceLog;
    source.OnStateChange = [&](TDataSource& s) { sourceLog.append(QString("State:%1").arg(int(s.State()))); };
    source.OnDataChange = [&](TDataSource&, TField* f) { sourceLog.append(f != nullptr ? "Data:" + f->FieldName() : "Data"); };
    source.OnUpdateData = [&](TDataSource&) { sourceLog.append("UpdateData"); };
    // A control writes its text into the field when the record is saved.
    link.onUpdate = [&] { t.FieldByName("Name")->SetAsString("typed"); };

    struct Step {
        const char* name;
        std::function<void()> action;
        QStringList link, source;
    };
    // The steps share one table and build on each other, so their order matters: "next" moves to
    // ID 2, which "edit" then opens and "post" saves.
    const std::vector<Step> steps{
        {"open", [&] { t.Open(); }, {"ActiveChanged"}, {"State:1"}},
        {"next", [&] { t.Next(); }, {"CheckBrowseMode", "DataSetScrolled"}, {"Data"}},
        {"edit", [&] { t.Edit(); },
         {"CheckBrowseMode", "EditingChanged", "RecordChanged"}, {"State:2", "Data"}},
        {"field change", [&] { t.FieldByName("Name")->SetAsString("x"); }, {"RecordChanged:Name"}, {"Data:Name"}},
        {"post", [&] { t.Post(); },
         {"UpdateData", "CheckBrowseMode", "EditingChanged", "DataSetChanged"},
         {"Data:Name", "UpdateData", "State:1", "Data"}},
        {"close", [&] { t.Close(); }, {"ActiveChanged"}, {"State:0"}},
    };
    for (const Step& s : steps) {
        // Both logs start empty at each step, which also drops whatever attaching the link
        // recorded before "open".
        link.log.clear();
        sourceLog.clear();
        s.action();
        EXPECT_EQ(link.log, s.link) << s.name;
        EXPECT_EQ(sourceLog, s.source) << s.name;
    }
    t.Open();
    ASSERT_TRUE(t.FindKey({2}));
    // The value is "typed", not the "x" set earlier, because the link's write during Post came
    // before the record was stored.
    EXPECT_EQ(t.FieldByName("Name")->AsString(), "typed");
}

TEST_P(Notifications, DisabledControlsHearOneChangeAtTheEnd)
{
    TTable& t = open("Master");
    TDataSource source(&t);
    RecordingLink link;
    link.SetDataSource(&source);
    link.log.clear();
    t.DisableControls();
    // Disabling nests: after two calls the first EnableControls stays silent and only the second
    // sends a notice.
    t.DisableControls();
    t.Next();
    t.Edit();
    t.Cancel();
    t.Last();
    t.EnableControls();
    EXPECT_TRUE(link.log.isEmpty());
    t.EnableControls();
    // The edit was cancelled, so the state is back where it began and no EditingChanged is due;
    // the moves collapse into one DataSetChanged.
    EXPECT_EQ(link.log, QStringList({"DataSetChanged"}));
    link.log.clear();
    t.DisableControls();
    t.Edit();
    t.EnableControls();
    // Here the table is still in edit when controls return, so the state change is reported too,
    // before the data.
    EXPECT_EQ(link.log, QStringList({"EditingChanged", "DataSetChanged"}));
}

TEST_P(Notifications, DisabledControlsGuardLetsGoWhenItsBlockThrows)
{
    TTable& t = open("Master");
    TDataSource source(&t);
    RecordingLink link;
    link.SetDataSource(&source);
    link.log.clear();
    EXPECT_THROW(
        {
            kest::db::DisabledControls quiet(t);
            t.Next();
            throw std::runtime_error("walk stopped");
        },
        std::runtime_error);
    // The guard's destructor runs during unwinding, so controls are enabled again and the pending
    // notice is sent before the exception is caught.
    EXPECT_FALSE(t.ControlsDisabled());
    EXPECT_EQ(link.log, QStringList({"DataSetChanged"}));
}

TEST_P(Notifications, DetailFollowsItsMaster)
{
    TTable& master = open("Master");
    TDataSource source(&master);
    TTable detail;
    detail.SetDatabaseName("Work");
    detail.SetTableName("Detail");
    detail.SetMasterSource(&source);
    // ID is the master's field; it is matched with MasterID, the leading column of the detail's
    // primary key, although the names differ.
    detail.SetMasterFields("ID");
    detail.Open();
    EXPECT_EQ(column(detail, "Text"), QStringList({"a1", "a2"}));
    master.Next();
    EXPECT_EQ(column(detail, "Text"), QStringList({"b1"}));
    master.Last();
    EXPECT_EQ(detail.RecordCount(), 3);
    // Following the master also puts the detail on the first row of the new range.
    EXPECT_EQ(detail.FieldByName("Text")->AsString(), "c1");
    // A new detail record gets no key by itself; put there, it joins the range.
    detail.Append();
    detail.FieldByName("MasterID")->SetAsInteger(3);
    detail.FieldByName("Line")->SetAsInteger(4);
    detail.Post();
    EXPECT_EQ(detail.RecordCount(), 4);
    // While the master's controls are disabled the detail does not follow.
    master.DisableControls();
    master.First();
    // Still the four rows of master 3, though the master now stands on 1; enabling controls brings
    // the detail to the two rows of master 1.
    EXPECT_EQ(detail.RecordCount(), 4);
    master.EnableControls();
    EXPECT_EQ(detail.RecordCount(), 2);
    master.Close();
    // With the master closed no range applies, so all rows show: the six filled in SetUp plus the
    // one appended.
    EXPECT_EQ(detail.RecordCount(), 7);
}

} // namespace
