// The work one save in the detail window costs the main window behind it:
// the saved row and the tab's count reach the list, which the event loop
// draws after the save, not each step of the refresh while the save runs,
// and draws once when the save leaves every column as wide as it was.

#include "DetailJourney.h"

#include "controls/bars/KestStatusPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBEdit.h"

#include <QEvent>
#include <QTest>

namespace kest::test {
namespace {

// Counts the paint events a widget receives while it lives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* Target) : target_(Target) { target_->installEventFilter(this); }
    ~PaintCount() override { target_->removeEventFilter(this); }
    int Count() const { return count_; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        count_ += Watched == target_ && Event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }

private:
    QWidget* target_;
    int count_ = 0;
};

class SaveWork : public ::testing::TestWithParam<ServerKind> {};

TEST_P(SaveWork, TheMainWindowDrawsItsListOnceAfterTheSaveNotDuringIt)
{
    JourneyClient client(3000, GetParam());
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    const auto settle = [main] { settleMainWindow(*main); };
    settle();
    TProbForm* detail = openRow(*main, 0);
    ASSERT_NE(detail, nullptr);
    settle();
    const QString count = main->StatusPanel->CountPanel()->Text();
    QWidget* list = main->Grid->InnerGrid()->viewport();
    // The first title may widen its column; the next ones are as wide.
    const QStringList titles = {QStringLiteral("A new title 1"), QStringLiteral("A new title 2"),
                                QStringLiteral("A new title 3")};
    for (const QString& title : titles) {
        SCOPED_TRACE(title.toStdString());
        QTest::mouseClick(detail->EditButton, Qt::LeftButton);
        ASSERT_EQ(detail->Mode(), TProbMode::Edit);
        detail->Log_TITLE->setFocus();
        detail->Log_TITLE->selectAll();
        QTest::keyClicks(detail->Log_TITLE, title);
        settle();
        const PaintCount paints(list);
        QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
        ASSERT_EQ(detail->Mode(), TProbMode::View);
        EXPECT_EQ(paints.Count(), 0) << "the list was drawn while the save ran";
        // The tab's count, which the save itself kept, is whole at once: the
        // list waits for no second count (and no second drawing with it).
        EXPECT_FALSE(main->Grid->CountPending());
        settle();
        EXPECT_EQ(main->Grid->GetCell(columnOf(*main->Grid, fld_Title), 0), title);
        EXPECT_EQ(main->StatusPanel->CountPanel()->Text(), count);
        EXPECT_GE(paints.Count(), 1) << "the list was not drawn with the saved row";
        if (title != titles.first()) {
            EXPECT_EQ(paints.Count(), 1) << "the list was drawn again for columns as wide as they were";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, SaveWork, ::testing::Values(ServerKind::Shared, ServerKind::Sql), serverKindName);

} // namespace
} // namespace kest::test
