// The repair progress windows and the error list: made when shown, freed
// when hidden, calls while they do not exist change nothing, and the
// error list shows what the verify found.

#include "dbutil/BtnBottomDlg.h"
#include "dbutil/RepairDialogs.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Gives the bar's value, or -1 when the window has no bar of that name. No check here expects a
// negative value, so a renamed gauge fails a comparison instead of crashing the test.
int gaugeValue(QDialog* window, const char* name)
{
    auto* g = window->findChild<QProgressBar*>(name);
    return g != nullptr ? g->value() : -1;
}

} // namespace

// No event loop runs in this test, so the window has to be destroyed inside Hide() or Show()
// itself. A deferred delete would leave the QPointers below set and fail the checks.
TEST(RepairDialogs, VerifyWindowLivesFromShowToHide)
{
    TVerifyDlg dlg;
    // Nothing exists yet: every call is a no-op, hiding included.
    dlg.SetStatusText("early");
    dlg.SetGauge(TVerifyDlg::Data, 50);
    dlg.SetIndexNumbers(1, 2);
    dlg.Hide();
    EXPECT_FALSE(dlg.Exists());

    dlg.Show();
    ASSERT_TRUE(dlg.Exists());
    // QPointer turns null when its dialog is destroyed. A plain pointer could not prove that,
    // since a new window may get the old one's address.
    QPointer<QDialog> first = dlg.window();
    EXPECT_EQ(first->windowTitle(), "Verify Table");
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->findChild<QLabel*>("LabelStatus")->text().isEmpty());
    EXPECT_TRUE(first->findChild<QLabel*>("LabelZeroOf")->text().isEmpty());

    // Each phase has its own gauge, in the window's order; percents are kept within 0..100.
    const char* gauges[] = {"GaugeHeader",   "GaugeIndex",   "GaugeData",     "GaugeHeaderIdx",
                            "GaugeIndexIdx", "GaugeDataIdx", "GaugeIntegrity"};
    // Each gauge gets its own value, 10 to 16, and all are set before any is read. A phase sent to
    // the wrong bar, or one call disturbing another bar, therefore shows.
    for (int phase = 0; phase < 7; ++phase) {
        dlg.SetGauge(phase, 10 + phase);
    }
    for (int phase = 0; phase < 7; ++phase) {
        EXPECT_EQ(gaugeValue(first, gauges[phase]), 10 + phase) << gauges[phase];
    }
    // QProgressBar ignores a value outside its range, so the percent has to be clamped before it
    // reaches the bar: unclamped, 250 would leave this gauge at 16 and -5 would leave the header
    // at 10.
    dlg.SetGauge(TVerifyDlg::Integrity, 250);
    EXPECT_EQ(gaugeValue(first, "GaugeIntegrity"), 100);
    dlg.SetGauge(TVerifyDlg::Header, -5);
    EXPECT_EQ(gaugeValue(first, "GaugeHeader"), 0);
    dlg.SetGauge(7, 40); // no such gauge
    dlg.SetStatusText("Verifying Log");
    dlg.SetIndexNumbers(2, 5);
    EXPECT_EQ(first->findChild<QLabel*>("LabelStatus")->text(), "Verifying Log");
    EXPECT_EQ(first->findChild<QLabel*>("LabelZeroOf")->text(), "2");
    EXPECT_EQ(first->findChild<QLabel*>("LabelOfZero")->text(), "5");

    // Showing again gives one fresh, cleared window.
    dlg.Show();
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(dlg.Exists());
    // The first window's data gauge stood at 12, so 0 here shows that no progress carries over.
    EXPECT_EQ(gaugeValue(dlg.window(), "GaugeData"), 0);
    EXPECT_TRUE(dlg.window()->findChild<QLabel*>("LabelStatus")->text().isEmpty());
    QPointer<QDialog> second = dlg.window();
    dlg.Hide();
    EXPECT_FALSE(dlg.Exists());
    EXPECT_TRUE(second.isNull());
}

TEST(RepairDialogs, RebuildWindowLivesFromShowToHide)
{
    TRebuildDlg dlg;
    dlg.SetPacked("early");
    dlg.SetGauge(30);
    dlg.Hide();
    EXPECT_FALSE(dlg.Exists());

    dlg.Show();
    ASSERT_TRUE(dlg.Exists());
    QPointer<QDialog> window = dlg.window();
    EXPECT_EQ(window->windowTitle(), "Table Rebuild");
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->findChild<QLabel*>("LabelNumPacked")->text().isEmpty());
    EXPECT_EQ(gaugeValue(window, "GaugeRebuild"), 0);
    dlg.SetGauge(60);
    dlg.SetPacked("3 records moved");
    EXPECT_EQ(gaugeValue(window, "GaugeRebuild"), 60);
    EXPECT_EQ(window->findChild<QLabel*>("LabelNumPacked")->text(), "3 records moved");
    // Clamped to 100; a bar that merely ignored 120 would still show 60.
    dlg.SetGauge(120);
    EXPECT_EQ(gaugeValue(window, "GaugeRebuild"), 100);
    dlg.Hide();
    EXPECT_TRUE(window.isNull());
    // Hiding twice must be harmless after a real window too, not just before the first Show().
    dlg.Hide();
    EXPECT_FALSE(dlg.Exists());
}

TEST(RepairDialogs, ErrorListShowsWhatTheVerifyFound)
{
    // Longer than the 150 characters the grid keeps, so the second row proves the cut.
    const QString longText = QString(200, u'x');
    const struct {
        const char* name;
        QList<TVerifyError> errors;
    } cases[] = {
        {"no errors", {}},
        {"two errors", {{1, 1, "row 4 missing from index ByB"}, {3, 3, longText}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBtnBottomDlg dlg(c.errors);
        EXPECT_EQ(dlg.windowTitle(), "Table Errors");
        EXPECT_EQ(dlg.size(), QSize(601, 396));
        auto* grid = dlg.findChild<QTableWidget*>("DBGridViewErr");
        ASSERT_NE(grid, nullptr);
        // The counts are asserted because item() and horizontalHeaderItem() return null outside
        // the grid, and the lines after them dereference the result.
        ASSERT_EQ(grid->columnCount(), 3);
        EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Error Code");
        EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Error Level");
        EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Error Message");
        ASSERT_EQ(grid->rowCount(), c.errors.size());
        for (int row = 0; row < c.errors.size(); ++row) {
            EXPECT_EQ(grid->item(row, 0)->text(), QString::number(c.errors[row].code));
            EXPECT_EQ(grid->item(row, 1)->text(), QString::number(c.errors[row].level));
            // The message column holds 150 characters.
            EXPECT_EQ(grid->item(row, 2)->text(), c.errors[row].message.left(150));
        }
        EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Close ends the modal list with OK.
        auto* close = dlg.findChild<QPushButton*>("CloseButton");
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text(), "&Close");
        // exec() blocks until the dialog closes, so the click is queued first and runs once exec()
        // starts its event loop. Placed after exec(), it would never be reached.
        QTimer::singleShot(0, close, &QPushButton::click);
        EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    }
}
