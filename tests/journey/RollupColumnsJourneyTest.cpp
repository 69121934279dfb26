// Every column of a main-window tab shown through Data Properties, on a
// server whose requests include a parent and its child: the roll-up columns
// (Children, the total efforts) are worked out while the rows are read,
// without a "Cannot Load Relationships" box, and give the child's efforts
// to its parent.

#include "JourneyClient.h"

#include "tests/support/TestSeams.h"

#include <cmath>

namespace kest::test {
namespace {

class RollupColumns : public ::testing::TestWithParam<ServerKind> {};

struct Rollup {
    int children = 0;
    double est = 0;
    double act = 0;
};

// Each request's roll-up, from the tables as the database holds them: its
// own efforts plus those of all its descendants.
QMap<QString, Rollup> rollupsOf(JourneyClient& client)
{
    QMap<int, QList<int>> children;
    const QStringList links = client.column([] {
        return QStringLiteral("select %1 || ' ' || %2 from %3 where %4 = 2").arg(fld_ID, fld_OTHER_ID, tblLogRel, fld_Relation);
    });
    for (const QString& link : links) {
        children[link.section(u' ', 0, 0).toInt()] << link.section(u' ', 1, 1).toInt();
    }
    QMap<int, std::pair<double, double>> efforts;
    const QStringList rows = client.column([] {
        return QStringLiteral("select %1 || ' ' || coalesce(%2, 0) || ' ' || coalesce(%3, 0) from %4")
            .arg(fld_ID, fld_Est_Effort, fld_Act_Effort, tblLog);
    });
    for (const QString& row : rows) {
        efforts[row.section(u' ', 0, 0).toInt()] = {row.section(u' ', 1, 1).toDouble(), row.section(u' ', 2, 2).toDouble()};
    }
    QMap<QString, Rollup> rollups;
    for (auto it = efforts.cbegin(); it != efforts.cend(); ++it) {
        Rollup r{0, it.value().first, it.value().second};
        QList<int> pending = children.value(it.key());
        while (!pending.isEmpty()) {
            const int child = pending.takeFirst();
            ++r.children;
            r.est += efforts.value(child).first;
            r.act += efforts.value(child).second;
            pending << children.value(child);
        }
        rollups.insert(QString::number(it.key()), r);
    }
    return rollups;
}

// The texts of Field's column for the grid's rows, top to bottom,
// wherever the column is scrolled to (an empty cell reads as empty).
QStringList columnTexts(TFilterDBGrid& grid, const QString& field)
{
    const int rows = int(shownColumn(grid, fld_ID).size());
    QStringList texts;
    for (int c = 0; c < grid.GetColCount(); ++c) {
        if (TField* f = grid.ColumnField(c); f != nullptr && f->FieldName() == field) {
            for (int r = 0; r < rows; ++r) {
                texts << grid.GetCell(c, r);
            }
        }
    }
    return texts;
}

double shownNumber(const QString& text)
{
    return text.isEmpty() ? 0 : QLocale().toDouble(text);
}

TEST_P(RollupColumns, ShowingEveryColumnRollsUpTheChildrenWithoutABox)
{
    // Every tenth demo request is a child: twelve give one parent.
    JourneyClient client(12, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const QMap<QString, Rollup> expected = rollupsOf(client);
    ASSERT_TRUE(std::any_of(expected.cbegin(), expected.cend(), [](const Rollup& r) { return r.children > 0; }));
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    ScriptedBoxes boxes;

    const struct {
        int tab;
        const char* name;
    } tabs[] = {{0, "Open Requests"}, {1, "All Requests"}};
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.name);
        clickTab(*main->NoteBook, main->NoteBook->GetTabRect(t.tab));
        showAllColumns(*main);
        ASSERT_FALSE(HasFatalFailure());
        for (const MessageBoxRequest& box : boxes.shown()) {
            ADD_FAILURE() << box.caption.toStdString() << ": " << box.text.toStdString();
        }
        const QStringList ids = shownColumn(*main->Grid, fld_ID);
        const QStringList counts = columnTexts(*main->Grid, fld_Children);
        const QStringList est = columnTexts(*main->Grid, fld_Tot_Est_Effort);
        const QStringList act = columnTexts(*main->Grid, fld_Tot_Act_Effort);
        const QStringList rem = columnTexts(*main->Grid, fld_Tot_Rem_Effort);
        ASSERT_FALSE(ids.isEmpty());
        ASSERT_EQ(counts.size(), ids.size());
        ASSERT_EQ(est.size(), ids.size());
        ASSERT_EQ(act.size(), ids.size());
        ASSERT_EQ(rem.size(), ids.size());
        for (int row = 0; row < ids.size(); ++row) {
            SCOPED_TRACE("request " + ids[row].toStdString());
            ASSERT_TRUE(expected.contains(ids[row]));
            const Rollup& r = expected[ids[row]];
            EXPECT_EQ(counts[row], QString::number(r.children));
            // The efforts show two decimals; a stored NaN makes its sums NaN.
            const auto expectShown = [](const QString& shown, double value) {
                if (std::isnan(value)) {
                    EXPECT_EQ(shown, QStringLiteral("nan"));
                } else {
                    EXPECT_NEAR(shownNumber(shown), value, 0.0051);
                }
            };
            expectShown(est[row], r.est);
            expectShown(act[row], r.act);
            expectShown(rem[row], r.est - r.act);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, RollupColumns, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
