// The index-button column: how many buttons fit, what they read, and what a
// click reports.

#include "controls/tabs/IndexTabs.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

// Joining the groups checks three things at once: no letter is lost, none is repeated and the
// order holds. Counts from 1 to 26 are valid; 0 and 27 lie just outside and give an empty list,
// not the nearest valid grouping.
TEST(IndexTabs, EveryGroupingCoversTheAlphabetOnceInOrder)
{
    for (int k = 1; k <= 26; ++k) {
        const QStringList groups = TIndexTabs::LetterGroups(k);
        EXPECT_EQ(groups.size(), k);
        EXPECT_EQ(groups.join(QString()), "ABCDEFGHIJKLMNOPQRSTUVWXYZ") << k;
    }
    EXPECT_TRUE(TIndexTabs::LetterGroups(0).isEmpty());
    EXPECT_TRUE(TIndexTabs::LetterGroups(27).isEmpty());
}

TEST(IndexTabs, GroupingsFollowTheTable)
{
    // The groups are uneven, so dividing 26 by k cannot reproduce them. With 9 groups the sizes
    // run from two letters (GH) to four (PQRS), and with 25 the only pair left is PQ.
    const struct {
        int k;
        QStringList groups;
    } cases[] = {
        {3, {"ABCDEFGHI", "JKLMNOPQR", "STUVWXYZ"}},
        {9, {"ABC", "DEF", "GH", "IJ", "KL", "MNO", "PQRS", "TUV", "WXYZ"}},
        {13, {"AB", "CD", "EF", "GH", "IJ", "KL", "MNO", "PQ", "RS", "T", "UV", "WX", "YZ"}},
        {22, {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "PQ", "R", "S", "T", "UV",
              "WX", "YZ"}},
        {25, {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "PQ", "R", "S", "T", "U",
              "V", "W", "X", "Y", "Z"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TIndexTabs::LetterGroups(c.k), c.groups) << c.k;
    }
}

TEST(IndexTabs, ButtonsThatFitAreBetweenTwoAndTwentySeven)
{
    // Each button takes its height plus one gap, but the last needs no gap below it, hence the gap
    // added before dividing. In the first case five buttons use 5 * 18 + 4 * 2 = 98 of the 100
    // pixels. A border counts twice, so 8 takes away 16.
    const struct {
        int height, gap, border, buttonHeight, expected;
    } cases[] = {
        {100, 2, 0, 18, 5},   // (100 + 2) div 20
        {10, 2, 0, 18, 2},    // too short for two: still two
        {2000, 2, 0, 18, 27}, // room for 40: 27
        {100, 2, 8, 18, 4},   // borders take room: (100 + 2 - 16) div 20
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TIndexTabs::ButtonsFitting(c.height, c.gap, c.border, c.buttonHeight), c.expected)
            << c.height << " " << c.border;
    }
}

TEST(IndexTabs, CaptionsShortenOnlyWhenTooWide)
{
    TIndexTabs tabs;
    tabs.resize(25, 100);
    // The second argument counts letter groups only. Index 0 is the digits button, so letter group
    // n sits at index n and the last index equals the group count, as in (26, 26).
    EXPECT_EQ(tabs.GetButtonCaption(0, 3), "123");
    EXPECT_EQ(tabs.GetButtonCaption(1, 3), "a-i");
    EXPECT_EQ(tabs.GetButtonCaption(3, 3), "s-z");
    EXPECT_EQ(tabs.GetButtonCaption(1, 1), "a-z");
    tabs.SetUpperCase(true);
    EXPECT_EQ(tabs.GetButtonCaption(2, 3), "J-R");
    EXPECT_EQ(tabs.GetButtonCaption(1, 13), "AB") << "two letters are never shortened";
    EXPECT_EQ(tabs.GetButtonCaption(10, 13), "T");
    EXPECT_EQ(tabs.GetButtonCaption(26, 26), "Z");

    // The same nine-letter group that shrank to its first and last letter at 25 pixels is given in
    // full once the column is wide enough.
    tabs.resize(400, 100);
    EXPECT_EQ(tabs.GetButtonCaption(1, 3), "ABCDEFGHI");
}

TEST(IndexTabs, GapAndBorderAreClamped)
{
    TIndexTabs tabs;
    EXPECT_EQ(tabs.size(), QSize(35, 100));
    // Both setters keep values within 0 to 16: 20 drops to 16, -3 rises to 0 and 7 passes
    // unchanged.
    const struct {
        int set, expected;
    } cases[] = {{20, 16}, {-3, 0}, {7, 7}};
    for (const auto& c : cases) {
        tabs.SetButtonGap(c.set);
        tabs.SetBorderWidth(c.set);
        EXPECT_EQ(tabs.ButtonGap(), c.expected);
        EXPECT_EQ(tabs.BorderWidth(), c.expected);
    }
}

TEST(IndexTabs, ClickReportsButtonOnlyWhenReleasedOverIt)
{
    TIndexTabs tabs;
    tabs.resize(35, 4 * 40);
    tabs.SetUpperCase(true);
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs, kest::test::kPatientMs));
    QList<QPair<int, QString>> clicks;
    tabs.OnButtonClick = [&](QWidget* sender, int index, const QString& caption) {
        EXPECT_EQ(sender, &tabs);
        clicks.append({index, caption});
    };
    const int shown = tabs.ShownButtons();
    // Rectangles 0 to 2 are used below, so three buttons must be showing.
    ASSERT_GE(shown, 3);

    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.ButtonRect(1).center());
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0].first, 1);
    // ShownButtons includes the digits button while GetButtonCaption expects the number of letter
    // groups, so one is taken off.
    EXPECT_EQ(clicks[0].second, tabs.GetButtonCaption(1, shown - 1));
    EXPECT_TRUE(clicks[0].second.startsWith('A'));

    // Pressed, moved off, released: nothing.
    QTest::mousePress(&tabs, Qt::LeftButton, {}, tabs.ButtonRect(2).center());
    QTest::mouseMove(&tabs, tabs.ButtonRect(0).center());
    QTest::mouseRelease(&tabs, Qt::LeftButton, {}, tabs.ButtonRect(0).center());
    EXPECT_EQ(clicks.size(), 1);
}

TEST(IndexTabs, HotButtonOnlyOverShownButtons)
{
    TIndexTabs tabs;
    tabs.resize(35, 100);
    tabs.SetHotTrack(true);
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs, kest::test::kPatientMs));
    QTest::mouseMove(&tabs, tabs.ButtonRect(1).center());
    EXPECT_EQ(tabs.HotButton(), 1);

    const QRect last = tabs.ButtonRect(tabs.ShownButtons() - 1);
    // The pointer can only leave the buttons downwards if the column ends above the widget's
    // bottom edge.
    ASSERT_LT(last.bottom() + 2, tabs.height()) << "the column needs a strip below its buttons";
    QTest::mouseMove(&tabs, QPoint(10, tabs.height() - 1));
    EXPECT_EQ(tabs.HotButton(), -1);

    // A hot caption is drawn in the hot colour.
    tabs.SetHotTrackColor(QColor(255, 0, 0));
    QTest::mouseMove(&tabs, tabs.ButtonRect(0).center());
    const QImage shot = tabs.grab().toImage();
    bool red = false;
    const QRect r = tabs.ButtonRect(0);
    // The scan stops at the first reddish pixel. The loose limits also accept glyph edges blended
    // with the button's face.
    for (int y = r.top(); y <= r.bottom() && !red; ++y) {
        for (int x = r.left(); x <= r.right() && !red; ++x) {
            const QColor c = shot.pixelColor(x, y);
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    }
    EXPECT_TRUE(red);
}

TEST(IndexTabs, FlatButtonsShowTheirEdgeOnlyUnderTheMouse)
{
    TIndexTabs tabs;
    tabs.resize(35, 100);
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs, kest::test::kPatientMs));
    const QRect button = tabs.ButtonRect(1);
    auto edged = [&] {
        const QImage shot = tabs.grab().toImage();
        // QRect::bottom() is the last row inside the button, so one row further lies in the gap.
        // An edge shows as a difference between these two pixels.
        const QColor face = shot.pixelColor(button.center().x(), button.bottom() + 1);   // the gap
        return shot.pixelColor(button.center().x(), button.bottom()) != face;
    };
    EXPECT_TRUE(edged());
    tabs.SetFlat(true);
    EXPECT_FALSE(edged());
    QTest::mouseMove(&tabs, button.center());
    EXPECT_EQ(tabs.HotButton(), 1);
    EXPECT_TRUE(edged());
    // Sending the event directly makes the result independent of the real pointer.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&tabs, &leave);
    EXPECT_EQ(tabs.HotButton(), -1);
    EXPECT_FALSE(edged());
}
