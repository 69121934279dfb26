// While a view is scanned or a crosstab built, the window that shows it is
// disabled and the busy cursor is up; both come back afterwards, also when
// the work fails.

#include "data/gui/BusyWindow.h"

#include "data/views/BusyScope.h"
#include "data/views/Crosstab.h"
#include "tests/data/FilterTableFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <optional>

namespace kest::test {
namespace {

// The constructor fills Items and installs the hook, so both are in place before a case opens its
// view. The two cases with an owner let a handler sample the window during the work and then
// compare the samples with the state left afterwards.
class BusyWindowTest : public FilterTableFixture {
protected:
    BusyWindowTest()
    {
        makeItems({{1, "pear", 0, 3}, {2, "apple", 1, 5}, {3, "fig", 0, 7}});
        installBusyWindowHook();
        // The view's owner is a control inside the window.
        owner_ = new QPushButton(&window_);
    }

    // What the progress handler saw at every call.
    struct Seen {
        bool windowEnabled;
        // Empty when no override cursor is set, so a missing cursor and a wrong shape both fail
        // the comparison with the wait cursor.
        std::optional<Qt::CursorShape> cursor;
    };
    // With failAt 0 the handler only records. Otherwise it counts calls by the length of seen_, so
    // the list must be cleared before each run: with 3, the third call appends its sample, finds
    // three entries and throws.
    TFilterTable::NotifyEvent recorder(int failAt = 0)
    {
        return [this, failAt](TFilterTable&) {
            const QCursor* c = QApplication::overrideCursor();
            seen_.append({window_.isEnabled(), c != nullptr ? std::optional(c->shape()) : std::nullopt});
            if (failAt > 0 && seen_.size() == failAt) {
                throw Exception(QStringLiteral("stopped by the test"));
            }
        };
    }
    void expectBusyThenRestored(bool enabledAfter)
    {
        // Without a sample the loop below would pass without checking anything.
        ASSERT_FALSE(seen_.isEmpty());
        for (const Seen& s : seen_) {
            EXPECT_FALSE(s.windowEnabled);
            EXPECT_EQ(s.cursor, std::optional(Qt::WaitCursor));
        }
        EXPECT_EQ(window_.isEnabled(), enabledAfter);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    QWidget window_;
    // Child of window_, which deletes it.
    QPushButton* owner_ = nullptr;
    QList<Seen> seen_;
};

TEST_F(BusyWindowTest, ScanDisablesTheWindowWithTheBusyCursor)
{
    const struct {
        const char* name;
        int failAt;
        bool enabledBefore;
    } cases[] = {
        {"scan runs through", 0, true},
        {"scan fails halfway", 3, true},
        {"window disabled before stays disabled", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen_.clear();
        window_.setEnabled(c.enabledBefore);
        TFilterTable t;
        t.SetOwner(owner_);
        t.Sorts = {QStringLiteral("Name")};
        t.OnPercentChange = recorder(c.failAt);
        openView(t);
        if (c.failAt > 0) {
            EXPECT_THROW(t.SetSortOrFilter(true), Exception);
        } else {
            t.SetSortOrFilter(true);
            // By name the order is apple, fig, pear, hence the keys 2, 3, 1.
            EXPECT_EQ(keyIds(t), (QList<int>{2, 3, 1}));
        }
        expectBusyThenRestored(c.enabledBefore);
    }
}

TEST_F(BusyWindowTest, CrosstabBuildDisablesTheWindowWithTheBusyCursor)
{
    for (int failAt : {0, 2}) {
        SCOPED_TRACE(failAt);
        seen_.clear();
        window_.setEnabled(true);
        TCrosstab x;
        x.SetOwner(owner_);
        x.SetOptions(0);
        x.SourceDataSet().SetDatabaseName(QStringLiteral("Work"));
        x.SourceDataSet().SetTableName(QStringLiteral("Items"));
        x.SourceDataSet().SetActive(true);
        x.RowFieldName = QStringLiteral("Name");
        x.ColumnFieldName = QStringLiteral("Checked");
        x.OnPercentChange = recorder(failAt);
        // Unlike the scan, a build whose handler throws is expected to return false instead of
        // passing the exception on.
        EXPECT_EQ(x.Build(), failAt == 0) << x.BuildError.toStdString();
        expectBusyThenRestored(true);
    }
}

TEST_F(BusyWindowTest, WithoutAWindowOnlyTheCursorIsBusy)
{
    TFilterTable t;
    // Starts as a shape the check rejects, so the case also fails if the handler never runs or
    // finds no override cursor.
    Qt::CursorShape during = Qt::ArrowCursor;
    t.OnPercentChange = [&during](TFilterTable&) {
        if (const QCursor* c = QApplication::overrideCursor()) {
            during = c->shape();
        }
    };
    openView(t);
    t.SetSortOrFilter(true);
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace kest::test
