// The owner-drawn page control and tab strip driven as a user would: clicks,
// accelerators, hovering, and what ends up on screen.

#include "controls/tabs/ExtPageControl.h"
#include "controls/tabs/ExtTabBar.h"
#include "controls/tabs/ExtTabControl.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Counts the repaints that hot tracking asks for.
class CountingPageControl : public TExtPageControl {
public:
    using TExtPageControl::TExtPageControl;
    // Records each old and new index before passing the call on to the base, so a test can see the
    // requests while the control still paints as usual. An index of -1 means no tab: entering the
    // strip at tab 0 gives {-1, 0}, and leaving it from tab 2 gives {2, -1}.
    void RepaintTabs(int OldIndex, int NewIndex) override
    {
        repaints.append({OldIndex, NewIndex});
        TExtPageControl::RepaintTabs(OldIndex, NewIndex);
    }
    QList<QPair<int, int>> repaints;
};

// Shows a control with four pages and counts how often a change is asked about and how often it
// takes place. The tests act on pages or on its tab strip, steer the answer through allowChange
// and then compare asked and changed.
struct PagesFixture : ::testing::Test {
    void SetUp() override
    {
        pages.setObjectName("DetailPages");
        // The letter after each ampersand is the tab's accelerator, so Alt+C means page 2 and
        // Alt+D page 3. No two captions share a letter, which keeps every accelerator unambiguous.
        for (const char* caption : {"&Alpha", "&Bravo", "&Charlie", "&Delta"}) {
            pages.addTab(new QLabel(caption), caption);
        }
        pages.resize(400, 200);
        pages.show();
        // Qt matches shortcuts against the active window, so the key tests need this window to be
        // active and not just visible.
        QApplication::setActiveWindow(&pages);
        // A fatal failure in SetUp keeps the test body from running, so no test clicks on a window
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages, kest::test::kPatientMs));
        // The handlers are attached only after the pages are added and the window is up. Adding
        // the first page also makes it current, and that must not count, as the tests expect both
        // counters to start at 0.
        pages.OnChanging = [this](bool& allow) {
            ++asked;
            // The answer goes back through the reference. A test refuses the next change by
            // clearing allowChange beforehand.
            allow = allowChange;
        };
        pages.OnChange = [this] { ++changed; };
    }
    TExtTabBar* bar() { return pages.findChild<TExtTabBar*>(); }
    // GetTabRect answers in the page control's coordinates, but the mouse events are sent to the
    // strip itself, so the point has to be mapped into the strip first.
    QPoint tabCentre(int tab) { return bar()->mapFrom(&pages, pages.GetTabRect(tab).center()); }

    CountingPageControl pages;
    int asked = 0;
    int changed = 0;
    bool allowChange = true;
};

} // namespace

TEST_F(PagesFixture, HiddenTabsShiftTabIndexesAndUnknownOnesThrow)
{
    // Hiding page 1 leaves tabs 0, 1 and 2 for pages 0, 2 and 3. Tab 1 therefore leads to page 2,
    // and page 1 has no tab, which is reported as -1.
    pages.setTabVisible(1, false);
    EXPECT_EQ(pages.GetPageIndexByTabIndex(0), 0);
    EXPECT_EQ(pages.GetPageIndexByTabIndex(1), 2);
    EXPECT_EQ(pages.GetPageIndexByTabIndex(2), 3);
    EXPECT_EQ(pages.PageTabIndex(1), -1);
    try {
        // Three tabs are left, so 3 is the first index out of range. The exception is caught by
        // hand because its text is checked as well: it carries the object name given in SetUp and
        // names the class TExtPageControl, even though the object is of the counting subclass.
        pages.GetPageIndexByTabIndex(3);
        FAIL() << "no exception";
    } catch (const EExtPageInvalidCall& e) {
        EXPECT_EQ(e.Message, "Function GetPageIndexByTabIndex of component DetailPages of class TExtPageControl was "
                             "called with an invalid parameter (CurrentTabIndex = 3).");
    }
    // Asking for the rectangle of a tab that does not exist gives an empty one and does not throw,
    // unlike the index conversion above.
    EXPECT_TRUE(pages.GetTabRect(3).isEmpty());
    // TabAtPos answers with a tab index, not a page index: the centre of tab 1 gives 1, although
    // that tab belongs to page 2.
    EXPECT_EQ(pages.TabAtPos(pages.GetTabRect(1).center()), 1);
}

TEST_F(PagesFixture, SettingTheActivePageAsksFirstAndRefusesDisabledPages)
{
    pages.setTabEnabled(2, false);
    pages.SetActivePage(pages.widget(0));   // already shown
    pages.SetActivePage(pages.widget(2));   // disabled
    // Neither call gets as far as OnChanging. The page already shown and the disabled page are
    // both sorted out before the question is put.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(pages.currentIndex(), 0);

    // A refusal costs one question and nothing else: the page stays where it was and OnChange does
    // not fire.
    allowChange = false;
    pages.SetActivePage(pages.widget(1));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(pages.currentIndex(), 0);
    EXPECT_EQ(changed, 0);

    allowChange = true;
    pages.SetActivePage(pages.widget(3));
    EXPECT_EQ(pages.ActivePage(), pages.widget(3));
    // Only the accepted change is counted. The three calls before it left changed at 0.
    EXPECT_EQ(changed, 1);
}

TEST_F(PagesFixture, ClicksAndAcceleratorsGoThroughTheSameChecks)
{
    pages.setTabEnabled(2, false);
    // Page 2 is disabled but still has its tab, so the click lands on a real tab and must be
    // turned down there.
    QTest::mouseClick(bar(), Qt::LeftButton, {}, tabCentre(2));
    EXPECT_EQ(pages.currentIndex(), 0);
    EXPECT_EQ(asked, 0) << "a disabled tab swallows the click";

    QTest::mouseClick(bar(), Qt::LeftButton, {}, tabCentre(1));
    EXPECT_EQ(pages.currentIndex(), 1);
    EXPECT_EQ(asked, 1);

    // Alt+C belongs to Charlie, the disabled page 2, so page 1 from the click before stays
    // current.
    QTest::keyClick(&pages, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(pages.currentIndex(), 1) << "disabled page reached by its accelerator";

    allowChange = false;
    QTest::keyClick(&pages, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(pages.currentIndex(), 1);
    allowChange = true;
    QTest::keyClick(&pages, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(pages.currentIndex(), 3);
    // Two changes so far: the click on Bravo and the second Alt+D. The first Alt+D was refused and
    // does not count.
    EXPECT_EQ(changed, 2);

    // Ctrl+Tab wraps round to the first page; Ctrl+Page Up skips the disabled one.
    QTest::keyClick(&pages, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages.currentIndex(), 0);
    // The first Page Down goes from page 0 to page 1, the second steps over the disabled page 2
    // and lands on page 3.
    QTest::keyClick(&pages, Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(&pages, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(pages.currentIndex(), 3);
    allowChange = false;
    QTest::keyClick(&pages, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(pages.currentIndex(), 3);
    // The two earlier changes, the wrap to the first page and the two steps down make five. The
    // refused Page Up adds nothing.
    EXPECT_EQ(changed, 5);
}

TEST_F(PagesFixture, HoverRepaintsOnlyWhenTheHotTabChangesAndShowsItsHint)
{
    pages.Hottrack().SetEnabled(true);
    pages.SetHint("control hint");
    pages.SetTabHints({"first page", "second page"});

    QTest::mouseMove(bar(), tabCentre(0));
    // Still inside tab 0, so the hot tab is the same and no second pair may be recorded.
    QTest::mouseMove(bar(), tabCentre(0) + QPoint(2, 1));
    EXPECT_EQ(pages.repaints, (QList<QPair<int, int>>{{-1, 0}}));
    EXPECT_EQ(pages.Hint(), "first page");

    QTest::mouseMove(bar(), tabCentre(2));
    // Going straight from tab 0 to tab 2 is one request that covers both tabs, not one for leaving
    // and another for entering.
    EXPECT_EQ(pages.repaints.size(), 2);
    EXPECT_EQ(pages.Hottrack().HotIndex(), 2);
    // The hint list holds two texts, so page 2 has none of its own. Its hint is then empty and
    // does not fall back to the control's hint, which returns only when the pointer leaves the
    // strip.
    EXPECT_EQ(pages.Hint(), "") << "no hint for that page";

    QEvent leave(QEvent::Leave);
    // The leave event is sent by hand, and sendEvent handles it before returning, so the result
    // can be checked at once.
    QApplication::sendEvent(bar(), &leave);
    EXPECT_EQ(pages.repaints.last(), qMakePair(2, -1));
    EXPECT_EQ(pages.Hint(), "control hint");
}

TEST_F(PagesFixture, SideTabsStartSeventyWideAndThirtyFiveHigh)
{
    pages.SetTabPosition(tabPosLeft);
    // Lets pending layout work finish before the tab rectangles are read.
    QApplication::processEvents();
    EXPECT_EQ(pages.tabPosition(), QTabWidget::West);
    // The size is given as seen on screen, 70 wide and 35 high, even though the tabs run down the
    // side.
    EXPECT_EQ(pages.GetTabRect(1).size(), QSize(70, 35));
    const QRect first = pages.GetTabRect(0);
    const QRect second = pages.GetTabRect(1);
    // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the next free row:
    // the tabs touch without a gap or an overlap.
    EXPECT_EQ(second.top(), first.bottom() + 1) << "tabs stack down the side";

    pages.SetTabPosition(tabPosTop);
    QApplication::processEvents();
    // The sizes filled in for the side stay when the tabs go back to the top. They do not return
    // to what they were before.
    EXPECT_EQ(pages.GetTabRect(1).size(), QSize(70, 35));
    EXPECT_EQ(pages.GetTabRect(1).left(), pages.GetTabRect(0).right() + 1);

    // Button tabs pull side tabs to the top; away from the top they end.
    pages.SetTabPosition(tabPosRight);
    pages.SetTabStyle(tabStButton);
    EXPECT_EQ(pages.tabPosition(), QTabWidget::North);
    pages.SetTabPosition(tabPosBottom);
    EXPECT_EQ(pages.TabStyle(), tabStDefault);
    EXPECT_EQ(pages.tabPosition(), QTabWidget::South);
}

TEST_F(PagesFixture, StripIsSizedForTheWiderFont)
{
    QFont plain = QApplication::font();
    // Sizes in pixels give the two fonts a fixed ratio, whatever the screen's resolution is.
    plain.setPixelSize(12);
    QFont bold = plain;
    bold.setBold(true);
    // With both fonts alike, the width measured next is a plain baseline for the bold one to
    // exceed.
    pages.SetTabInactiveFont(plain);
    pages.SetTabActiveFont(plain);
    const int plainWidth = pages.GetTabRect(0).width();

    pages.SetTabActiveFont(bold);
    EXPECT_TRUE(bar()->font().bold());
    EXPECT_GT(pages.GetTabRect(0).width(), plainWidth);

    QFont large = plain;
    large.setPixelSize(24);
    pages.SetTabInactiveFont(large);
    // The inactive font at 24 pixels now outweighs the bold active one at 12, so the strip takes
    // it over whole. It is no longer bold, although the active font still is.
    EXPECT_EQ(bar()->font().pixelSize(), 24);
    EXPECT_FALSE(bar()->font().bold());
}

TEST_F(PagesFixture, PicturesComeFromTheStripAndDisabledTabsShowNone)
{
    // Six 16 x 16 pictures, each its own colour, fuchsia corners transparent.
    QImage strip(96, 16, QImage::Format_RGB32);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::yellow, Qt::darkGreen};
    QPainter p(&strip);
    for (int i = 0; i < 6; ++i) {
        p.fillRect(i * 16, 0, 16, 16, colours[i]);
        // Marks the top left corner of each picture with the colour that has to come out
        // transparent.
        p.fillRect(i * 16, 0, 2, 2, QColor(255, 0, 255));
    }
    p.end();
    pages.TabGlyphs().SetGlyph(QPixmap::fromImage(strip));
    // The picture width follows from this count: 96 pixels divided by 6 gives 16.
    pages.TabGlyphs().SetNumGlyphs(6);
    ASSERT_EQ(pages.TabGlyphs().ImageSize(), QSize(16, 16));
    // Picture 2 covers columns 32 to 47 of the strip. Pixel (8, 8) lies in its middle, well away
    // from the marked corner.
    EXPECT_EQ(pages.TabGlyphs().Image(2).toImage().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(pages.TabGlyphs().Image(2).toImage().pixelColor(0, 0).alpha(), 0);

    // Grabs the whole control anew and searches the tab's rectangle for one pixel of exactly this
    // colour. The match works because GetTabRect and the grabbed image share the same origin.
    auto shows = [&](int tab, const QColor& colour) {
        const QImage shot = pages.grab().toImage();
        const QRect r = pages.GetTabRect(tab);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (shot.pixelColor(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(shows(2, Qt::blue));
    // Green is picture 1, so finding none of it shows that tab 2 does not take its neighbour's
    // picture.
    EXPECT_FALSE(shows(2, Qt::green));
    pages.setTabEnabled(2, false);
    EXPECT_FALSE(shows(2, Qt::blue)) << "a disabled tab has no picture";
}

TEST_F(PagesFixture, LongCaptionsAreClippedUnlessWordWrapIsOn)
{
    QImage image(60, 60, QImage::Format_RGB32);
    // Draws the text on a white image and returns the number of rows from the first to the last
    // one with ink, both included. That span tells one line of text from several without reading
    // the letters.
    auto inkRows = [&](bool wrap) {
        pages.SetTabWordWrap(wrap);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(Qt::black);
        p.setFont(pages.TabActiveFont());
        QPoint out;
        pages.DrawTabText(p, QRect(0, 0, 60, 60), {}, out, false, taLeftJustify, "wwwwww wwwwww wwwwww");
        // The painter has to be finished before the image is read pixel by pixel.
        p.end();
        int first = -1, last = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) != QColor(Qt::white)) {
                    first = first < 0 ? y : first;
                    last = y;
                    // One inked pixel settles the row, so the rest of it need not be looked at.
                    break;
                }
            }
        }
        return last - first + 1;
    };
    const int lineHeight = QFontMetrics(pages.TabActiveFont()).height();
    EXPECT_LE(inkRows(false), lineHeight);
    // Three words too wide to share a line of 60 pixels make three lines, so the ink spans more
    // than two line heights.
    EXPECT_GT(inkRows(true), lineHeight * 2);
}

TEST(ExtTabControl, TabIndexRefusesBeyondTheLastAndDisabledTabs)
{
    TExtTabControl strip;
    for (const char* caption : {"My Work", "Open", "Closed"}) {
        strip.AddTab(caption);
    }
    int changes = 0;
    strip.OnChange = [&] { ++changes; };
    strip.SetTabEnabled(1, false);
    const struct {
        int value;
        int expected;
    } steps[] = {{5, 0}, {1, 0}, {0, 0}, {2, 2}, {-1, 2}};
    // Each step starts from the index the step before it left, so the order matters. 5 is past the
    // end and 1 is disabled, so both leave 0; 0 is already set; 2 is taken; -1 then leaves 2 in
    // place. Just one of the five steps is a change.
    for (const auto& s : steps) {
        strip.SetTabIndex(s.value);
        EXPECT_EQ(strip.TabIndex(), s.expected) << s.value;
    }
    EXPECT_EQ(changes, 1);

    // Deleting a tab in front keeps the disabled mark on its tab.
    strip.SetTabEnabled(1, true);
    // Closed is tab 2 when it is disabled and becomes tab 1 once My Work is deleted. The mark has
    // to move down with it.
    strip.SetTabEnabled(2, false);
    strip.DeleteTab(0);
    EXPECT_EQ(strip.Tabs(), (QStringList{"Open", "Closed"}));
    EXPECT_FALSE(strip.IsTabEnabled(1));
    // Two tabs remain, so 2 is the first index beyond the end.
    EXPECT_THROW(strip.GetPageIndexByTabIndex(2), EExtPageInvalidCall);
}

TEST(ExtTabControl, DrawingEventsGetTheTabsOwnIndexes)
{
    TExtTabControl strip;
    strip.resize(300, 120);
    strip.AddTab("One");
    strip.AddTab("Two");
    strip.SetTabIndex(1);
    QList<int> drawn;
    QList<bool> active;
    // Starts at a value that no page index or "none" would give, so a handler that never runs
    // cannot pass for a right answer.
    int insidePage = -2;
    strip.OnDrawTab = [&](QWidget* control, QPainter&, int index, bool isActive, const QRect&, const QRect&,
                          TOwnerDrawState state) {
        EXPECT_EQ(control, &strip);
        // The flag and the state bit tell the same thing in two ways and must agree for each tab
        // drawn.
        EXPECT_EQ(isActive, (state & odSelected) != 0);
        drawn.append(index);
        active.append(isActive);
    };
    strip.OnDrawBkgndInside = [&](QWidget*, QPainter&, int page, const QRect&) { insidePage = page; };
    QRegion outside;
    strip.OnDrawBkgndOutside = [&](QWidget*, QPainter&, const QRegion& region) { outside = region; };
    strip.SetColor(Qt::yellow);
    // Grabbing paints the control at once, so all the handlers have run by the time the lists are
    // compared.
    const QImage shot = strip.grab().toImage();
    EXPECT_EQ(drawn, (QList<int>{0, 1}));
    EXPECT_EQ(active, (QList<bool>{false, true}));
    EXPECT_EQ(insidePage, 1);
    // The outside region leaves out the page area but includes the strip behind the tabs. Inside
    // and outside together must not paint the page twice.
    EXPECT_FALSE(outside.intersects(strip.CalcDisplayRect()));
    EXPECT_TRUE(outside.contains(strip.GetTabRect(0).center()));
    // The inside handler above paints nothing, so the yellow at the centre comes from the
    // control's own fill.
    EXPECT_EQ(shot.pixelColor(strip.CalcDisplayRect().center()), QColor(Qt::yellow));
}
