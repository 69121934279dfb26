// The view position guard puts a filtered table back where it stood in its
// view, in each way of walking a view, also when the block ends by an
// exception.

#include "tests/support/GridTableFixture.h"

#include "data/views/FilterNavigation.h"
#include "data/views/ViewPositionGuard.h"

#include <stdexcept>

namespace kest::test {
namespace {

class ViewPositionGuardTest : public GridTableFixture {};

TEST_F(ViewPositionGuardTest, RestoresThePositionInEveryMode)
{
    makeRequests(numbered(10));
    struct Case {
        const char* name;
        bool sorted;
        bool browse;
    };
    const Case cases[] = {
        {"index order", false, false},
        {"sorted key list", true, false},
        {"SQL browse by ID", false, true},
        {"SQL browse along the key list", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFilterTable t;
        openView(t);
        if (c.sorted) {
            t.Sorts << QStringLiteral("Title");
            t.SetSortOrFilter(true);
        }
        t.SetUseQuery(c.browse);
        ASSERT_TRUE(GotoViewRow(t, 3));
        const int listPos = t.ListPos;
        const QVariant browseID = t.BrowseID;
        const int id = t.FieldByName(QStringLiteral("ID"))->AsInteger();
        for (bool fails : {false, true}) {
            try {
                auto kept = TViewPositionGuard::Keep(t);
                ASSERT_TRUE(GotoViewRow(t, 7));
                if (fails) {
                    throw std::runtime_error("read failed");
                }
            } catch (const std::runtime_error&) {
                EXPECT_TRUE(fails);
            }
            EXPECT_EQ(t.ListPos, listPos);
            EXPECT_EQ(t.BrowseID, browseID);
            EXPECT_EQ(t.FieldByName(QStringLiteral("ID"))->AsInteger(), id);
        }
    }
}

} // namespace
} // namespace kest::test
