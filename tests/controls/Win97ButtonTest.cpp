// The flat tool-bar buttons: glyph strips, placement of glyph and caption,
// the hot and disabled looks, grouping, repeat and drop-down presses.

#include "controls/edits/KestImage.h"
#include "controls/bars/SpeedBtn.h"
#include "tests/support/TestSeams.h"
#include "tests/support/Patience.h"

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFrame>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using kest::test::ScriptedBoxes;

// Drives flat buttons, their layout function and glyph painter, and a picture control the way a
// user would, then checks what comes out. Most tests put a widget on a parent, show the parent,
// send it synthetic mouse or key events and read its state, a click counter or the pixels of a
// grab. The small helpers above the tests deliver events synchronously, so the result can be read
// on the very next line. Repeating presses need a running event loop: those tests wait patiently
// for clicks that must come, and for a fixed time to show that none come.
QPixmap strip(int width, int height)
{
    QPixmap p(width, height);
    p.fill(Qt::darkGreen);
    return p;
}

void sendEnter(QWidget& w)
{
    // The event is made up, so the real cursor stays where it is. Qt wants the same point in
    // widget, window and screen coordinates; (2, 2) is just inside the top-left corner.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w.mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(&w, &enter);
}

void sendLeave(QWidget& w)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&w, &leave);
}

void sendMove(QWidget& w, QPoint pos)
{
    // A drag: no button caused the event, but the left one is held. The position is relative to
    // the widget and may lie outside it, as it does for a widget that keeps receiving the mouse
    // after a press.
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), w.mapToGlobal(QPointF(pos)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &move);
}

// Visits each pixel once and adds 1 where the test accepts it, so 0 means the colour is absent
// from the whole picture.
int countPixels(const QImage& image, const std::function<bool(QRgb)>& test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += test(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return n;
}

// The limits leave room for slight colour differences but refuse blends: a smoothed letter edge
// such as (128, 128, 255) fails on red and green.
bool isPureBlue(QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) > 200; }

TEST(Win97Button, GlyphStripSetsTheNumberOfImages)
{
    // The count is width divided by height when that comes out even: 64 / 16 = 4. 80 / 16 = 5 is
    // more than a button can hold, so the strip is taken as one image, and 20 / 16 leaves a
    // remainder, so the count stays what it was.
    struct Row {
        const char* name;
        int width, height;
        int expected;
    } rows[] = {
        {"four images", 64, 16, 4},
        {"five images count as one", 80, 16, 1},
        {"two images", 32, 16, 2},
        {"one image", 16, 16, 1},
        {"not a multiple keeps the count", 20, 16, 1},
    };
    for (const Row& r : rows) {
        // A new button for each row, so that "keeps the count" is measured against the initial 1
        // and not against an earlier strip.
        TWin97Button b;
        b.SetGlyph(strip(r.width, r.height));
        EXPECT_EQ(b.NumGlyphs(), r.expected) << r.name;
    }
    TWin97Button b;
    // A count set directly is limited to 4, unlike a strip of five images, which falls back to 1.
    b.SetNumGlyphs(9);
    EXPECT_EQ(b.NumGlyphs(), 4);
    b.SetMargin(-5);
    EXPECT_EQ(b.Margin(), -1) << "margins below -1 are refused";
}

TEST(Win97Button, GlyphAndCaptionPlacement)
{
    // The area starts at (1, 1), so each expected position is the computed offset plus 1. Across
    // the layout direction a part is centred with rounding up: the glyph gets (24 - 16 + 1) / 2 =
    // 4 and so y 5, the caption (24 - 13 + 1) / 2 = 6 and so y 7.
    const QRect client(1, 1, 60, 24);
    const QSize glyph(16, 16), text(20, 13);
    struct Row {
        const char* name;
        TWin97ButtonLayout layout;
        // A value of -1 means "work it out": for the margin alone it centres glyph and caption as
        // one block, for the spacing alone it centres the caption in the room that is left, and
        // for both it shares the free room in three parts.
        int margin, spacing;
        QSize text;
        QPoint glyphPos;
        QPoint textPos;
    } rows[] = {
        // (60 - 16 - 4 - 20 + 1) / 2 = 10
        {"centred together", blGlyphLeft, -1, 4, text, {11, 5}, {31, 7}},
        // (60 - 36) / 3 = 8 for margin and spacing
        {"spread evenly", blGlyphLeft, -1, -1, text, {9, 5}, {33, 7}},
        // spacing (60 - 2 - 16 - 20) / 2 = 11
        {"fixed margin, even spacing", blGlyphLeft, 2, -1, text, {3, 5}, {30, 7}},
        {"glyph right", blGlyphRight, 3, 4, text, {1 + 60 - 3 - 16, 5}, {1 + 60 - 3 - 16 - 4 - 20, 7}},
        // vertical: (24 - 16 - 4 - 13 + 1) / 2 = -4
        {"glyph top", blGlyphTop, -1, 4, text, {23, -3}, {21, 17}},
        {"no caption: no spacing", blGlyphLeft, -1, 4, QSize(0, 0), {23, 5}, {39, 13}},
    };
    for (const Row& r : rows) {
        const TButtonLayoutResult got = CalcButtonLayout(client, glyph, r.text, r.layout, r.margin, r.spacing, {0, 0});
        EXPECT_EQ(got.GlyphPos, r.glyphPos) << r.name;
        EXPECT_EQ(got.TextBounds.topLeft(), r.textPos) << r.name;
    }
    // The last argument shifts the finished layout, as for a pressed button: the centred glyph
    // moves from (11, 5) to (12, 6).
    const TButtonLayoutResult pressed = CalcButtonLayout(client, glyph, text, blGlyphLeft, -1, 4, {1, 1});
    EXPECT_EQ(pressed.GlyphPos, QPoint(12, 6));
}

TEST(Win97Button, HotCaptionIsBlueOnlyWhileEnabled)
{
    QWidget parent;
    TWin97Button b(&parent);
    b.resize(80, 25);
    b.SetCaption(QStringLiteral("Save"));
    parent.show();

    // grab() paints the button on the spot, so no repaint has to be awaited. The cold count shows
    // that blue found later comes from the hot look and not from the theme.
    EXPECT_EQ(countPixels(b.grab().toImage(), isPureBlue), 0) << "a cold caption is not blue";
    sendEnter(b);
    ASSERT_TRUE(b.Hot());
    EXPECT_GT(countPixels(b.grab().toImage(), isPureBlue), 0);

    // The mouse is still over the button when it is disabled: the caption is
    // embossed in highlight and shadow, never blue.
    b.setEnabled(false);
    EXPECT_EQ(b.State(), bsDisabled);
    const QImage disabled = b.grab().toImage();
    EXPECT_EQ(countPixels(disabled, isPureBlue), 0);
    // Both colours come from the button's own palette and are compared exactly, so the test holds
    // under any theme whose light and dark differ from blue.
    const QRgb light = b.palette().color(QPalette::Light).rgb();
    const QRgb dark = b.palette().color(QPalette::Dark).rgb();
    EXPECT_GT(countPixels(disabled, [&](QRgb p) { return p == light; }), 0);
    EXPECT_GT(countPixels(disabled, [&](QRgb p) { return p == dark; }), 0);

    b.setEnabled(true);
    EXPECT_EQ(b.State(), bsUp);
}

TEST(Win97Button, DisabledImageIsEmbossedWhenTheStripHasNone)
{
    QPixmap one(16, 16);
    one.fill(Qt::white);   // bottom-left pixel: the transparent colour
    {
        // The painter lives in its own block because it has to finish before the pixmap is handed
        // on.
        QPainter p(&one);
        p.fillRect(4, 4, 8, 8, Qt::black);
    }
    TButtonGlyph glyph;
    // A 16 x 16 pixmap is a strip of one image, so the disabled look has to be made from the
    // normal one.
    glyph.SetGlyph(one);
    QPalette pal;
    const QImage image = glyph.Image(bsDisabled, pal).toImage();
    // The black square covers 4 to 11 and its highlight, one pixel further, 5 to 12. (6, 6) lies
    // in both, so it also shows that the shadow is painted over the highlight; (12, 12) lies in
    // the highlight alone, and (1, 1) in neither.
    EXPECT_EQ(image.pixel(6, 6), pal.color(QPalette::Dark).rgb()) << "the shape in shadow";
    EXPECT_EQ(image.pixel(12, 12), pal.color(QPalette::Light).rgb()) << "highlight one pixel down and right";
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "the background stays transparent";
    EXPECT_EQ(qAlpha(glyph.Image(bsUp, pal).toImage().pixel(1, 1)), 0);
}

TEST(Win97Button, PressAndReleaseInsideClicksOutsideDoesNot)
{
    QWidget parent;
    TWin97Button b(&parent);
    int clicks = 0;
    b.OnClick = [&](TWin97Button&) { ++clicks; };
    parent.show();

    // The button keeps its default size here, and the points below rely on it: x 40 is outside, y
    // 25 still inside.
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b.State(), bsDown);
    sendMove(b, QPoint(40, 5));
    EXPECT_EQ(b.State(), bsUp) << "dragged off the button";
    sendMove(b, QPoint(5, 25));
    EXPECT_EQ(b.State(), bsDown) << "the bottom row still counts as inside";
    // The drag ends outside before the release, so the press is given up and the counter has to
    // stay at 0.
    sendMove(b, QPoint(40, 5));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(40, 5));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b.State(), bsUp);

    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b.Down()) << "without a group a button never stays down";
    // Setting it from code is refused as well, since the group index was never set.
    b.SetDown(true);
    EXPECT_FALSE(b.Down());
}

TEST(Win97Button, CaptionAcceleratorClicksOnlyAnEnabledButton)
{
    QWidget window;
    TWin97Button b(&window);
    b.SetCaption(QStringLiteral("&Save"));
    int clicks = 0;
    b.OnClick = [&](TWin97Button&) { ++clicks; };
    window.show();
    window.activateWindow();
    // Qt delivers shortcuts to the active window only; without this wait the key press could get
    // lost and the count of 1 would fail by chance.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kest::test::kPatientMs));

    // The key goes to the window, not to the button: the "&" in the caption is what ties Alt+S to
    // it.
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(clicks, 1);
    b.setEnabled(false);
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(clicks, 1);
}

// The caption's ink (pixels in the button text colour): its left and right
// ends, within the rows Top..Bottom, and the rows it covers.
struct TInk {
    // Both ends are inclusive, and Right or Bottom at -1 means that no ink was found.
    int Left = 0, Right = -1, Top = 0, Bottom = -1;
};

// The default Bottom is far below any button, so without limits the whole picture is scanned; the
// loop also stops at the picture's height. Only exact matches count, so smoothed letter edges are
// left out.
TInk inkOf(TWin97Button& b, int Top = 0, int Bottom = 1 << 20)
{
    const QImage image = b.grab().toImage();
    const QRgb ink = b.palette().color(QPalette::ButtonText).rgb();
    // Starts inside out, with Left and Top past the far edges and Right and Bottom before the near
    // ones, so that the first ink pixel sets all four.
    TInk found{image.width(), -1, image.height(), -1};
    for (int y = std::max(Top, 0); y < image.height() && y <= Bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == ink) {
                found.Left = std::min(found.Left, x);
                found.Right = std::max(found.Right, x);
                found.Top = std::min(found.Top, y);
                found.Bottom = std::max(found.Bottom, y);
            }
        }
    }
    return found;
}

TEST(Win97Button, AcceleratorMarkIsNotDrawn)
{
    // The "&" only marks the accelerator (underlined below the letters):
    // the letters stand where those of the caption without the mark stand.
    for (const auto& [marked, plain] : {std::pair{"Select Names&...", "Select Names..."},
                                        std::pair{"&Discuss...", "Discuss..."}}) {
        QWidget parent;
        TWin97Button withMark(&parent);
        TWin97Button without(&parent);
        for (TWin97Button* b : {&withMark, &without}) {
            // Equal sizes make the centred captions comparable. The buttons lie on top of each
            // other, which does not matter because grab() paints each one by itself.
            b->resize(140, 25);
        }
        withMark.SetCaption(QString::fromLatin1(marked));
        without.SetCaption(QString::fromLatin1(plain));
        parent.show();
        const TInk letters = inkOf(without);
        // Two blank pictures would agree as well, so there must be ink before the ends are
        // compared.
        ASSERT_GE(letters.Right, 0) << plain;
        // Looks only at the rows the plain letters use. Neither caption has a letter reaching
        // below the base line, so the underline falls outside these rows and cannot widen the
        // measured ends.
        const TInk markedLetters = inkOf(withMark, letters.Top, letters.Bottom);
        EXPECT_EQ(markedLetters.Left, letters.Left) << marked;
        EXPECT_EQ(markedLetters.Right, letters.Right) << marked;
    }
}

TEST(Win97Button, GroupedButtonsAreExclusive)
{
    for (const bool allowAllUp : {false, true}) {
        SCOPED_TRACE(allowAllUp ? "AllowAllUp" : "no AllowAllUp");
        QWidget parent;
        TWin97Button a(&parent), b(&parent), other(&parent);
        for (TWin97Button* x : {&a, &b}) {
            x->SetGroupIndex(1);
        }
        other.SetGroupIndex(2);
        // Set on one button only. The last check clicks the other one, so it fails if the setting
        // does not reach the whole group.
        a.SetAllowAllUp(allowAllUp);   // passed on to the group
        // Accepted here because the button has a group. It is put down first so that the clicks in
        // group 1 have a chance to disturb it.
        other.SetDown(true);
        parent.show();

        QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(a.Down());
        EXPECT_EQ(a.State(), bsStaysDown);
        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(b.Down());
        EXPECT_FALSE(a.Down()) << "the other button of the group went up";
        EXPECT_TRUE(other.Down()) << "another group is left alone";

        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
        // The button is already down at this click: it stays down without AllowAllUp and comes up
        // with it.
        EXPECT_EQ(b.Down(), !allowAllUp) << "a second click releases only with AllowAllUp";
    }
}

TEST(SpeedBtn, HeldButtonRepeatsAfter400msThenAtItsInterval)
{
    QWidget parent;
    TSpeedBtn b(&parent);
    b.SetRepeatInterval(100);
    QElapsedTimer clock;
    QList<qint64> at;
    b.OnClick = [&](TWin97Button&) { at.append(clock.elapsed()); };
    parent.show();

    // Started before the press, so the first entry holds the full delay from the press to the
    // first repeat.
    clock.start();
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    // Only lower bounds: a loaded machine may fire timers late, never much early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return at.size() >= 4; }, kest::test::kPatientMs));
    // 5 % off 400 ms is 380, and 370 leaves a little more slack. In the same way 85 stands below
    // the 95 ms of an early 100 ms interval.
    EXPECT_GE(at.first(), 370) << "coarse timers may fire 5 % early";
    for (int i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 85) << "click " << i;
    }
    // Taken right before the release with no waiting in between, so the one extra click can only
    // be the release's own.
    const int held = at.size();
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(at.size(), held + 1) << "the release clicks once more";
    // Longer than two intervals, so a timer still running would add a click.
    QTest::qWait(250);
    EXPECT_EQ(at.size(), held + 1) << "the timer stopped";
}

TEST(SpeedBtn, MovingOutPausesTheRepeat)
{
    QWidget parent;
    TSpeedBtn b(&parent);
    b.SetRepeatInterval(100);
    int clicks = 0;
    b.OnClick = [&](TWin97Button&) { ++clicks; };
    parent.show();

    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    // Waits until the repeat has begun; moving out earlier would test the first delay instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks >= 1; }, kest::test::kPatientMs));
    sendMove(b, QPoint(60, 5));
    const int outside = clicks;
    // Three intervals and a half, in which a repeat still running would click about three times.
    QTest::qWait(350);
    EXPECT_EQ(clicks, outside);
    sendMove(b, QPoint(5, 5));
    // Two clicks are asked for, because a single one would not show that the repeat goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks >= outside + 2; }, kest::test::kPatientMs)) << "moving back resumes";
    sendMove(b, QPoint(60, 5));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(60, 5));
    const int released = clicks;
    QTest::qWait(250);
    EXPECT_EQ(clicks, released) << "a release outside gives no click and stops the repeat";
}

TEST(SpeedBtn, RightClickOffersWhatsThisOnlyWithAHelpContext)
{
    QWidget parent;
    TSpeedBtn b(&parent);
    b.SetGroupIndex(3);
    int clicks = 0;
    b.OnClick = [&](TWin97Button&) { ++clicks; };
    parent.show();
    // The menu is reached through the class and not through one button, so the same pointer serves
    // for both presses below.
    QMenu* menu = TSpeedBtn::HelpMenu();

    QTest::mouseClick(&b, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(menu->isVisible()) << "HelpContext 0: a normal press";
    EXPECT_EQ(clicks, 0) << "only the left button clicks";

    b.SetHelpContext(640);
    QTest::mousePress(&b, Qt::RightButton, {}, QPoint(5, 5));
    // The press returns while the menu is still open, which is why the menu can be examined here.
    ASSERT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("What's This?"));
    // Has to exist before the action is triggered, because the message is raised during trigger()
    // and is read from here afterwards.
    ScriptedBoxes boxes;
    menu->actions().first()->trigger();
    // Triggering an action from code does not close its menu, and this shared menu would stay open
    // after the test.
    menu->hide();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().text, QStringLiteral("Help is not installed."));
}

TEST(SpeedBtn, PressDropsItsMenuInsteadOfClicking)
{
    QWidget parent;
    TSpeedBtn b(&parent);
    b.SetGroupIndex(1);   // shows the pressed look; releasing is not allowed in the group
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    b.SetPopupMenu(&menu);
    int clicks = 0;
    b.OnClick = [&](TWin97Button&) { ++clicks; };
    parent.show();

    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(b.Down());
    // One row below the button's last one, at its left edge, so the menu hangs directly under it.
    EXPECT_EQ(menu.pos(), b.mapToGlobal(QPoint(0, b.height())));
    menu.hide();
    EXPECT_FALSE(b.Down()) << "up again when the menu closes";
    // The press was used up by the menu, so the release that follows gives no click.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 0);
}

TEST(SpeedBtn, BevelsLiveOnTheParentAndGoWithTheButton)
{
    QWidget parent;
    // On the heap, because the test deletes the button while the parent lives on.
    auto* b = new TSpeedBtn(&parent);
    b->SetBevelOptions(bvoLeftBevel | bvoRightBevel);
    ASSERT_NE(b->LeftBevel(), nullptr);
    ASSERT_NE(b->RightBevel(), nullptr);
    // As children of the parent the bevels would outlive the button under Qt's ownership rules, so
    // the button has to remove them itself.
    EXPECT_EQ(b->LeftBevel()->parentWidget(), &parent);
    EXPECT_EQ(b->LeftBevel()->width(), 2);
    // A QPointer turns null when its object is destroyed. It is checked right after the call, so
    // the bevel must be gone at once and not at the next turn of the event loop.
    QPointer<QFrame> right = b->RightBevel();
    b->SetBevelOptions(bvoLeftBevel);
    EXPECT_TRUE(right.isNull());
    QPointer<QFrame> left = b->LeftBevel();
    delete b;
    EXPECT_TRUE(left.isNull());
}

TEST(KestImage, FillColourReplacesTheBackgroundOnly)
{
    QImage source(8, 8, QImage::Format_ARGB32);
    source.fill(QColor(0xC0, 0xC0, 0xC0));
    source.setPixel(4, 4, qRgb(255, 0, 0));
    TKestImage image;
    image.SetPicture(QPixmap::fromImage(source));

    // The cache key changes when a pixmap is altered or replaced, so an equal key shows that the
    // picture was not rebuilt.
    const qint64 before = image.Picture().cacheKey();
    image.SetFillColor(QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(image.Picture().cacheKey(), before) << "the colour already there changes nothing";

    image.SetFillColor(QColor(0, 0, 128));
    const QImage now = image.Picture().toImage();
    // Opposite corners stand for the background; the red dot at (4, 4) must survive the change.
    EXPECT_EQ(now.pixel(0, 0), qRgb(0, 0, 128));
    EXPECT_EQ(now.pixel(7, 7), qRgb(0, 0, 128));
    EXPECT_EQ(now.pixel(4, 4), qRgb(255, 0, 0));
}

TEST(KestImage, SecondImageWhileTheMouseIsOver)
{
    QPixmap cold(10, 12), hot(10, 12);
    cold.fill(Qt::gray);
    hot.fill(Qt::yellow);
    TKestImage image;
    // The first image is the normal one, the second the one under the mouse. The control also
    // takes the image's size, as nothing else resizes it here.
    image.SetImageList({cold, hot});
    EXPECT_EQ(image.size(), QSize(10, 12));
    // Copies of a pixmap share its cache key, so this proves which image is shown without
    // comparing pixels.
    EXPECT_EQ(image.Picture().cacheKey(), cold.cacheKey());
    sendEnter(image);
    EXPECT_TRUE(image.Hot());
    EXPECT_EQ(image.Picture().cacheKey(), hot.cacheKey());
    sendLeave(image);
    EXPECT_EQ(image.Picture().cacheKey(), cold.cacheKey());
}

} // namespace
