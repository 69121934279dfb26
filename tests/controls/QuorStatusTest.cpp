// The window status bar: messages that fit go to the message panel, others
// across the whole bar; the mouse over the bar holds messages back; the
// progress bar moves only in steps of 5 %; auxiliary panels sit after the
// message panel; panel hints follow the mouse.

#include "controls/bars/QuorStatus.h"
#include "tests/support/Patience.h"

#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Shows a status bar 700 pixels wide and checks where messages, panels, hints and progress appear
// in it. The constructor lays the panels out, so tests can read widths at once. ShowText chooses
// between the message panel and simple mode by whether the text fits, by menu hint mode and by
// whether the mouse is over the bar. Progress runs from BeginProgress to EndProgress, and the wait
// cursor lasts for the same span.
struct StatusFixture : ::testing::Test {
    StatusFixture()
    {
        bar.resize(700, 20);
        bar.show();
        bar.GetMessagePanel();
        bar.UpdatePanels();
    }
    TQuorStatus bar;
};

TEST_F(StatusFixture, StandardPanelsTakeTheirPlacesAndTheMessagePanelTheRest)
{
    ASSERT_EQ(bar.PanelCount(), 4);
    EXPECT_EQ(bar.GetMessagePanel()->Index(), 0);
    EXPECT_EQ(bar.GetInfoPanel()->Width(), 155);
    EXPECT_EQ(bar.GetModePanel()->Width(), 76);
    // The message panel gets what the others leave: 700 - 155 - 76 = 469, less the grip.
    EXPECT_EQ(bar.GetMessagePanel()->Width(), 700 - 155 - 76 - bar.GetGripPanel()->Width());
    EXPECT_LE(bar.GetGripPanel()->Width(), 18);
}

TEST_F(StatusFixture, MessagesShowTheirFirstLineOrSwitchToSimpleMode)
{
    bar.ShowText(QStringLiteral("Saved\rsecond line"));
    EXPECT_FALSE(bar.SimplePanel());
    EXPECT_EQ(bar.GetMessagePanel()->Text(), QStringLiteral("Saved"));

    // The message panel has at most 469 pixels, so 200 letters would have to be under 2.4 pixels
    // wide to fit.
    const QString wide = QString(200, QLatin1Char('W'));
    bar.ShowText(wide);
    EXPECT_TRUE(bar.SimplePanel());
    EXPECT_EQ(bar.SimpleText(), wide);

    // A text that fits brings the panels back without any call to leave simple mode.
    bar.ShowText(QStringLiteral("short"));
    EXPECT_FALSE(bar.SimplePanel());
    EXPECT_EQ(bar.GetMessagePanel()->Text(), QStringLiteral("short"));

    // In this mode even a short text takes the whole bar.
    bar.SetMenuHintMode(true);
    bar.ShowText(QStringLiteral("menu hint"));
    EXPECT_TRUE(bar.SimplePanel());
    EXPECT_EQ(bar.SimpleText(), QStringLiteral("menu hint"));
}

TEST_F(StatusFixture, MouseOverTheBarHoldsMessagesBackAndShowsPanelHints)
{
    bar.SetPanelHint(1, QStringLiteral("information"));
    bar.ShowText(QStringLiteral("before"));
    QTest::mouseMove(&bar, QPoint(bar.PanelRect(1).center().x(), 10));
    EXPECT_EQ(bar.HoverPanel(), 1);
    EXPECT_EQ(bar.toolTip(), QStringLiteral("information"));
    bar.ShowText(QStringLiteral("while hovering"));
    EXPECT_EQ(bar.GetMessagePanel()->Text(), QStringLiteral("before"));

    // 5 lies in the message panel, which has no hint, so the tool tip of panel 1 must be cleared.
    QTest::mouseMove(&bar, QPoint(5, 10));
    EXPECT_EQ(bar.toolTip(), QString());
    // Sent by hand so that the test does not depend on where the real pointer is.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&bar, &leave);
    EXPECT_EQ(bar.HoverPanel(), -1);
    bar.ShowText(QStringLiteral("after"));
    EXPECT_EQ(bar.GetMessagePanel()->Text(), QStringLiteral("after"));
}

TEST_F(StatusFixture, PanelAtFindsThePanelByItsRightEdge)
{
    const int messageWidth = bar.GetMessagePanel()->Width();
    EXPECT_EQ(bar.PanelAt(0), 0);
    // The right edge belongs to the next panel: messageWidth - 1 is still panel 0, messageWidth is
    // panel 1. A position past the end gives the last panel.
    EXPECT_EQ(bar.PanelAt(messageWidth - 1), 0);
    EXPECT_EQ(bar.PanelAt(messageWidth), 1);
    EXPECT_EQ(bar.PanelAt(100000), bar.PanelCount() - 1);
}

TEST_F(StatusFixture, ProgressMovesOnlyInStepsOfFivePercent)
{
    int steps = 0;
    bar.OnProgressStep = [&](TQuorStatus&) { ++steps; };
    bar.BeginProgress(QStringLiteral("Reading"), 100);
    EXPECT_TRUE(bar.InProgress());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // 5 % of 100 is 5, so these four positions neither move the bar nor call OnProgressStep.
    for (int p : {1, 2, 3, 4}) {
        bar.SetProgress(p);
    }
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(bar.ProgressBar()->value(), 0);
    bar.SetProgress(5);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(bar.ProgressBar()->value(), 5);
    bar.SetProgress(5);
    EXPECT_EQ(steps, 1);
    // A short operation never shows the bar; one that outlasts the first tick does.
    EXPECT_FALSE(bar.ProgressBar()->isVisible());
    // qWaitFor runs the event loop, without which the timer that shows the bar could not tick.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.ProgressBar()->isVisible(); }, kest::test::kPatientMs));
    bar.EndProgress();
    EXPECT_FALSE(bar.ProgressBar()->isVisible());
    EXPECT_FALSE(bar.InProgress());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(StatusFixture, AuxiliaryPanelsSitRightAfterTheMessagePanelInReverseOrder)
{
    // The standard four panels and four more make 8. GetAuxPanel counts from 0, so ShowAuxPanel4
    // is GetAuxPanel(3), the one next to the message panel.
    bar.SetOptions(ShowAuxPanel1 | ShowAuxPanel2 | ShowAuxPanel3 | ShowAuxPanel4);
    ASSERT_EQ(bar.PanelCount(), 8);
    EXPECT_EQ(bar.Panel(0), bar.GetMessagePanel());
    EXPECT_EQ(bar.Panel(1), bar.GetAuxPanel(3));
    EXPECT_EQ(bar.Panel(2), bar.GetAuxPanel(2));
    EXPECT_EQ(bar.Panel(3), bar.GetAuxPanel(1));
    EXPECT_EQ(bar.Panel(4), bar.GetAuxPanel(0));
    EXPECT_EQ(bar.Panel(5), bar.GetInfoPanel());
    EXPECT_EQ(bar.GetMessagePanel()->Width(), 700 - bar.GetPanelsWidth() - bar.GetGripPanel()->Width());

    // The new options replace the old ones instead of adding to them: three auxiliary panels go
    // and GetAuxPanel returns null for them.
    bar.SetOptions(ShowAuxPanel2);
    EXPECT_EQ(bar.PanelCount(), 5);
    EXPECT_EQ(bar.GetAuxPanel(0), nullptr);
    EXPECT_EQ(bar.Panel(1), bar.GetAuxPanel(1));
}

TEST_F(StatusFixture, ModePanelIsPaintedInTheModeColour)
{
    bar.SetMode(1);
    const QImage img = bar.grab().toImage();
    const QRect r = bar.PanelRect(bar.GetModePanel()->Index());
    // Read a few pixels inside the panel, so a frame along its edge is not taken for the fill. The
    // expected colour is the default for mode 1 and needs the program-wide colours unchanged.
    EXPECT_EQ(img.pixelColor(r.left() + 4, r.top() + 3), QColor(255, 255, 0));
}

} // namespace
