// Frames and the editable title: borders place the children, a click edits
// the title in place, Escape restores it and keeps editing, leaving the
// editor ends the edit.

#include "controls/edits/Frame.h"
#include "controls/bars/TitleFrame.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(FrameTest, ChildrenAreLaidOutInsideTheBorders)
{
    TFrame frame;
    frame.resize(200, 100);
    frame.SetLeftBorderWidth(5);
    frame.SetTopBorderWidth(7);
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // Made without a parent: adding it to the frame's layout hands it over to the frame.
    auto* child = new QWidget;
    layout->addWidget(child);
    frame.show();
    QApplication::processEvents();
    // The right and bottom borders were not set and count 10 each, so the client area is 185 by 83
    // at (5, 7).
    EXPECT_EQ(frame.GetClientRect(), QRect(5, 7, 200 - 5 - 10, 100 - 7 - 10));
    EXPECT_EQ(child->geometry(), frame.GetClientRect());
    // The empty child counts as one pixel, which with the borders of 7 and 10 gives 18.
    EXPECT_EQ(frame.GetContentHeight(), 1 + 7 + 10);

    int changes = 0;
    frame.OnCaptionChange = [&](TFrame&) { ++changes; };
    frame.SetCaption(QStringLiteral("x"));
    EXPECT_EQ(changes, 1);

    frame.SetFrameColor(Qt::red);
    const QImage img = frame.grab().toImage();
    // This pixel lies inside the left and top borders, where the child cannot cover the frame's
    // colour.
    EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::red));
}

class TitleFrameTest : public ::testing::Test {
protected:
    TitleFrameTest()
    {
        auto* layout = new QVBoxLayout(&window);
        title = new TTitleFrame;
        next = new QLineEdit;
        layout->addWidget(title);
        layout->addWidget(next);
        title->NextControl = next;
        title->setCaption(QStringLiteral("Open requests"));
        // Set after the first caption, so the count of changes starts with the test's own actions.
        title->OnChange = [this](TTitleFrame&) { ++changes; };
        window.resize(300, 100);
        window.show();
        // A widget has focus only in the active window, and both the editing and the check of the
        // next control rely on focus.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    QWidget window;
    TTitleFrame* title = nullptr;
    QLineEdit* next = nullptr;
    int changes = 0;
};

TEST_F(TitleFrameTest, TheTitleFollowsTheTypingAndEscapeRestoresIt)
{
    QTest::mouseClick(title, Qt::LeftButton);
    ASSERT_TRUE(title->Editing());
    title->Editor()->selectAll();
    QTest::keyClicks(title->Editor(), QStringLiteral("Mine"));
    EXPECT_EQ(title->caption(), QStringLiteral("Mine"));
    EXPECT_TRUE(title->Editing());

    QTest::keyClick(title->Editor(), Qt::Key_Escape);
    EXPECT_EQ(title->caption(), QStringLiteral("Open requests"));
    EXPECT_TRUE(title->Editing());
    // Neither the typing nor Escape reports a change. The report comes once, when the edit ends.
    EXPECT_EQ(changes, 0);

    // Leaving the editor ends the edit, even after Escape.
    QTest::keyClick(title->Editor(), Qt::Key_Return);
    // Return moves the focus to NextControl, and it is the loss of focus that closes the editor.
    EXPECT_TRUE(next->hasFocus());
    EXPECT_FALSE(title->Editing());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(title->Changed);
}

TEST_F(TitleFrameTest, ASecondClickEndsAndACaptionFromOutsideHidesTheEditor)
{
    title->EditCaption();
    // The same call starts and ends an edit. Ending it reports a change even though no text was
    // typed.
    title->EditCaption();
    EXPECT_FALSE(title->Editing());
    EXPECT_EQ(changes, 1);

    title->EditCaption();
    title->setCaption(QStringLiteral("Set by the window"));
    EXPECT_FALSE(title->Editing());
}

TEST_F(TitleFrameTest, ALongTitleGetsAnEditorNarrowerThanTheSpaceInside)
{
    // Two hundred letters are far wider than the window of 300, so the width inside the borders
    // must limit the editor and not the text.
    title->setCaption(QString(200, QLatin1Char('W')));
    title->EditCaption();
    const int inside = title->width() - title->LeftBorderWidth() - title->RightBorderWidth();
    EXPECT_EQ(title->Editor()->width(), inside - 8);
    // Cancelling must give back the whole caption, although the editor was too narrow to show it.
    title->CancelEdit();
    EXPECT_EQ(title->caption(), QString(200, QLatin1Char('W')));
}

} // namespace
