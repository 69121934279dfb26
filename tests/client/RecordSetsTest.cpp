// The built-in record sets over a real work-request table: which requests
// each set shows for the logged-in user, how a view's index names its set,
// and the sets' captions from the fields' labels.

#include "client/app/RecordSets.h"
#include "tests/data/AppUtilsFixture.h"

#include "platform/db/Field.h"

namespace {

using kest::test::AppUtilsFixture;
using kest::test::FieldValues;

class RecordSets : public AppUtilsFixture {
protected:
    RecordSets()
    {
        // id, owner, co-owner, closed by, priority ("ZZ" sorts after "Z": closed)
        const struct { int id; const char* owner; const char* coOwner; const char* closer; const char* priority; } rows[] = {
            {1, "ann", "bob", "", "1"},  {2, "bob", "ann", "", "2"}, {3, "ann", "", "ann", "ZZ"},
            {4, "carl", "ann", "bob", "3"}, {5, "ann", "", "", "ZZ"}, {6, "bob", "", "ann", "1"},
        };
        for (const auto& r : rows) {
            FieldValues values{{fld_OWNER, r.owner}, {fld_PRIORITY, r.priority}};
            if (*r.coOwner != 0) {
                values.append({fld_CO_OWNER, r.coOwner});
            }
            if (*r.closer != 0) {
                values.append({fld_CLOSED_BY, r.closer});
            }
            addRequest(r.id, values);
        }
        view_.SetDatabaseName(QStringLiteral("Main"));
        view_.SetTableName(tblLog);
    }
    ~RecordSets() override { view_.SetActive(false); }

    QStringList ids()
    {
        QStringList out = column(view_, fld_ID);
        out.sort();
        return out;
    }

    TFilterTable view_;
};

TEST_F(RecordSets, EachSetShowsItsRequestsForTheLoggedInUser)
{
    struct Case {
        int set;
        QStringList ids;
    };
    const Case cases[] = {
        {0, {"1"}},                  // ann's own, open only
        {1, {"2", "4"}},             // co-owned by ann
        {2, {"6"}},                  // closed by ann and open again
        {3, {"1", "2", "4", "6"}},   // every open request
        {4, {"1", "2", "3", "4", "5", "6"}},
    };
    // From a closed view that the set opens later, and on an open view that
    // moves from set to set (each step changes the index or the range).
    for (const bool open : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "set " << c.set << (open ? " on an open view" : ""));
            if (!open) {
                view_.SetActive(false);
            }
            ApplyRecordSet(view_, c.set);
            EXPECT_EQ(view_.Active(), open);
            view_.SetActive(true);
            EXPECT_EQ(ids(), c.ids);
            EXPECT_EQ(GetRecordSetIndex(view_), c.set);
        }
    }
}

TEST_F(RecordSets, AnotherUserSeesTheirOwnRecordsOnceTheSetIsAppliedAgain)
{
    ApplyRecordSet(view_, 0);
    view_.SetActive(true);
    EXPECT_EQ(ids(), QStringList{"1"});
    programState().LoginInfo.UserID = QStringLiteral("bob");
    ApplyRecordSet(view_, 0);
    EXPECT_EQ(ids(), (QStringList{"2", "6"}));
    ApplyRecordSet(view_, 2);
    EXPECT_EQ(ids(), QStringList{"4"});
}

TEST_F(RecordSets, AViewsIndexNamesItsSet)
{
    struct Case {
        QString index;
        int set;
    };
    const Case cases[] = {
        {idx_OWNER_IDX, 0}, {idx_COWNER_IDX.toLower(), 1}, {idx_CLOSER_IDX.toUpper(), 2},
        {idx_PRI_IDX, 3},   {QString(), 4},                {idx_ALL_IDX, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index.toStdString());
        view_.SetIndexName(c.index);
        EXPECT_EQ(GetRecordSetIndex(view_), c.set);
    }
    EXPECT_THROW(ApplyRecordSet(view_, 5), ELogicError);
}

TEST_F(RecordSets, CaptionsAndDescriptionsFollowTheFieldLabels)
{
    view_.SetActive(true);
    view_.FieldByName(fld_OWNER)->SetDisplayLabel(QStringLiteral("Assigned To"));
    QStringList captions{"stale"};
    BuildRecordSetLists(view_, &captions);
    ASSERT_EQ(captions.size(), 5);
    EXPECT_EQ(captions[0], "Assigned To Records");
    EXPECT_EQ(captions.mid(3), (QStringList{"All Open Records", "All Records"}));
    EXPECT_EQ(*programState().RecordSetCaptions, captions);
    EXPECT_EQ(programState().RecordSetHints->at(0),
              "The record set includes all open records where the 'Assigned To' field matches the currently "
              "logged in user.");
    EXPECT_EQ(programState().RecordSetHints->at(3), "The record set includes all records that are not closed.");
    EXPECT_EQ(programState().RecordSetHints->at(4), "The record set includes all records.");
}

} // namespace
