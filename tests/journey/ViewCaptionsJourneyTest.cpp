// The words the main window puts beside its numbers and titles: a filtered
// tab counts "n of m Selected", and the Data Properties dialog is captioned
// after the window and the tab, each word parted by one blank. The status
// bar's sort and filter indicators light up and name the tab's state.

#include "JourneyClient.h"

#include "controls/bars/KestStatusPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/tabs/QuorTabControl.h"
#include "views/lists/DataPropForm.h"
#include "views/lists/FilterDefForm.h"
#include "views/lists/KestDBList.h"

#include "tests/support/ScriptedDialogs.h"

#include <QRegularExpression>

namespace kest::test {
namespace {

// A right click on the Title header offers "Add Filter"; the condition
// keeps the title of request 3.
void filterOnTheThirdTitle(JourneyClient& client, TPevForm& main)
{
    const QStringList titles =
        client.column([] { return QStringLiteral("select %1 from %2 where %3 = 3").arg(fld_Title, tblLog, fld_ID); });
    ASSERT_EQ(titles.size(), 1);
    const int c = columnOf(*main.Grid, fld_Title);
    ASSERT_GE(c, 0);
    QTest::mouseClick(main.Grid->Header()->viewport(), Qt::RightButton, {},
                      QPoint(main.Grid->Header()->sectionViewportPosition(c) + 5, main.Grid->Header()->height() / 2));
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        auto& filter = dynamic_cast<TFilterDefForm&>(d);
        filter.ValueList->CellEdited(0, 0, titles.at(0));
        QTest::mouseClick(filter.OKButton, Qt::LeftButton);
        return filter.result();
    });
    clickMenuItem(*main.QuickSortFilt, QStringLiteral("Add Filter"));
    ASSERT_EQ(dialogs.shownCount(), 1);
}

TEST(ViewCaptions, CountsAndDialogTitlesPartTheirWordsWithOneBlank)
{
    JourneyClient client(12);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    ASSERT_NO_FATAL_FAILURE(filterOnTheThirdTitle(client, *main));
    const QString count = main->StatusPanel->CountPanel()->Text();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+ of 12 Selected$")).match(count).hasMatch()) << count.toStdString();

    auto* button = main->findChild<TSpeedBtn*>(QStringLiteral("FilterButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(DataPropForm(), nullptr);
    const QString caption = DataPropForm()->windowTitle();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Data Properties - KestView \\S")).match(caption).hasMatch())
        << caption.toStdString();
    EXPECT_FALSE(caption.contains(QStringLiteral("  "))) << caption.toStdString();
    DataPropForm()->close();
}

// The left edge of a panel of the bar (panels sit side by side).
int panelLeft(const TKestStatusPanel& bar, const TSmartStatusPanel& panel)
{
    int left = 0;
    for (int i = 0; i < panel.Index(); ++i) {
        left += bar.Panel(i)->Width();
    }
    return left;
}

// The tool tip the bar gives with the mouse resting on the panel.
QString hintOver(TKestStatusPanel& bar, const TSmartStatusPanel& panel)
{
    QTest::mouseMove(&bar, QPoint(panelLeft(bar, panel) + panel.Width() / 2, bar.height() / 2));
    return bar.toolTip();
}

// Whether the panel shows a picture: dark pixels on the bar's face.
bool showsPicture(TKestStatusPanel& bar, const TSmartStatusPanel& panel)
{
    const QImage shot = bar.grab().toImage();
    const int left = panelLeft(bar, panel);
    for (int x = left + 2; x < left + panel.Width() - 2; ++x) {
        for (int y = 2; y < shot.height() - 2; ++y) {
            if (qGray(shot.pixel(x, y)) < 90) {
                return true;
            }
        }
    }
    return false;
}

TEST(ViewCaptions, TheIndicatorsShowAndNameTheTabsSortAndFilter)
{
    JourneyClient client(12);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    TKestStatusPanel& bar = *main->StatusPanel;
    ASSERT_EQ(main->CurrentView()->Sorts, QStringList());
    EXPECT_EQ(hintOver(bar, *bar.SortIndicator()), QStringLiteral("Not Sorted"));
    EXPECT_EQ(hintOver(bar, *bar.FilterIndicator()), QStringLiteral("Not Filtered"));
    EXPECT_EQ(hintOver(bar, *bar.CountPanel()), QStringLiteral("Number of Records"));
    EXPECT_FALSE(showsPicture(bar, *bar.SortIndicator()));
    EXPECT_FALSE(showsPicture(bar, *bar.FilterIndicator()));

    clickHeader(*main->Grid, fld_Title);
    ASSERT_EQ(main->CurrentView()->Sorts, QStringList{fld_Title});
    EXPECT_EQ(hintOver(bar, *bar.SortIndicator()), QStringLiteral("Sorted"));
    EXPECT_TRUE(showsPicture(bar, *bar.SortIndicator()));
    EXPECT_FALSE(showsPicture(bar, *bar.FilterIndicator()));

    ASSERT_NO_FATAL_FAILURE(filterOnTheThirdTitle(client, *main));
    EXPECT_EQ(hintOver(bar, *bar.FilterIndicator()), QStringLiteral("Filtered"));
    EXPECT_EQ(hintOver(bar, *bar.CountPanel()), QStringLiteral("Number of Records after Filtering"));
    EXPECT_TRUE(showsPicture(bar, *bar.FilterIndicator()));
}

} // namespace
} // namespace kest::test
