// The small flat controls: the static edge of borderless 3-D controls,
// digits-only edits, Enter and the default button, the focus marker and
// the disabled colours of the list combo.

#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestImage.h"
#include "controls/combos/QuorDBIncCombo.h"
#include "controls/edits/QuorDBText.h"
#include "controls/edits/QuorEdit.h"
#include "controls/combos/QuorIncCombo.h"
#include "controls/edits/QuorMemo.h"
#include "platform/ui/WinColors.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {

// The asserting wait must sit in a function that returns void, and a failed ASSERT leaves only
// this helper: the failure is recorded and the calling test carries on.
void showActive(QWidget& w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, kest::test::kPatientMs));
}

// Tab as the reason makes the move look like keyboard entry. The event run afterwards lets work
// queued by the focus change finish before the caller looks at the control.
void focus(QWidget* w)
{
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

// The flat look's three settings on one control.
struct FlatControl {
    const char* name;
    // Builds the control as a child of the parent, which then owns and deletes it. Returning a
    // plain QWidget lets classes with different bases stand in one table.
    std::function<QWidget*(QWidget* parent, bool ctl3D, bool bordered)> make;
};

// Works for a class that can be built from a parent widget and has SetCtl3D and SetBorderStyle; a
// new row in the table needs no more than that.
template <class T>
QWidget* makeEdge(QWidget* parent, bool ctl3D, bool bordered)
{
    auto* c = new T(parent);
    c->SetCtl3D(ctl3D);
    c->SetBorderStyle(bordered ? TQuorBorder::bsSingle : TQuorBorder::bsNone);
    return c;
}

// Each class is built twice, borderless both times and differing only in the 3-D flag, so a
// difference at the left edge can come only from that flag.
TEST(FlatControlsTest, BorderlessThreeDControlsDrawAStaticEdge)
{
    const FlatControl controls[] = {
        {"TQuorEdit", makeEdge<TQuorEdit>},
        {"TQuorDBText", makeEdge<TQuorDBText>},
        {"TKestDBEdit", makeEdge<TKestDBEdit>},
        {"TQuorMemo", makeEdge<TQuorMemo>},
        {"TQuorIncCombo", makeEdge<TQuorIncCombo>},
        {"TQuorDBIncCombo", makeEdge<TQuorDBIncCombo>},
    };
    for (const FlatControl& control : controls) {
        SCOPED_TRACE(control.name);
        QWidget form;
        form.resize(300, 200);
        QWidget* edged = control.make(&form, true, false);
        edged->setGeometry(10, 10, 120, 60);
        edged->setFocusPolicy(Qt::NoFocus);   // no text cursor over the pixels looked at
        QWidget* flat = control.make(&form, false, false);
        flat->setGeometry(10, 100, 120, 60);
        form.show();
        QApplication::processEvents();

        const QColor base = edged->palette().color(QPalette::Base);
        // Both controls are 120 by 60, so (0, 30) is the middle of the left side and (60, 0) the
        // middle of the top, well away from the corners. The pixel at (2, 30) lies just inside the
        // edge and must already show the base colour.
        const QImage edgedShot = edged->grab().toImage();
        const QImage flatShot = flat->grab().toImage();
        EXPECT_NE(edgedShot.pixelColor(0, 30), base);
        EXPECT_NE(edgedShot.pixelColor(60, 0), base);
        EXPECT_EQ(edgedShot.pixelColor(2, 30), base);   // the edge is one pixel thin
        EXPECT_EQ(flatShot.pixelColor(0, 30), base);
    }
}

// The same four keys go to both edits. With the setting on, the letters are dropped one by one and
// the digits between them still arrive, so "a1b2" leaves "12".
TEST(FlatControlsTest, NumericOnlyEditRefusesLetters)
{
    const struct { bool numericOnly; const char* expected; } cases[] = {
        {true, "12"},
        {false, "a1b2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        QWidget form;
        auto* edit = new TQuorEdit(&form);
        edit->SetNumericOnly(c.numericOnly);
        showActive(form);
        focus(edit);
        QTest::keyClicks(edit, "a1b2");
        EXPECT_EQ(edit->text(), c.expected);
    }
}

// A dialog's result starts as Rejected, so Accepted can come only from the button's click reaching
// accept(), which also hides the dialog. With StandardEdit set, Enter must leave the dialog open
// and its result untouched.
TEST(FlatControlsTest, EnterPressesTheDefaultButtonUnlessStandardEdit)
{
    const struct { bool standardEdit; bool closes; } cases[] = {
        {false, true},
        {true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.standardEdit);
        QDialog dialog;
        auto* edit = new TQuorEdit(&dialog);
        edit->SetStandardEdit(c.standardEdit);
        auto* ok = new QPushButton("OK", &dialog);
        ok->move(0, 40);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        showActive(dialog);
        focus(edit);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.closes);
        EXPECT_EQ(dialog.isVisible(), !c.closes);
    }
}

// The TQuorIncCombo does not keep a false showDisabled: it reads back true and paints the button
// face. The TIncCombo gets the same calls and must not show that colour, which proves that the
// check can fail.
TEST(FlatControlsTest, DisabledListComboAlwaysUsesButtonFace)
{
    QWidget form;
    form.resize(200, 100);
    auto* quor = new TQuorIncCombo(&form);
    quor->setGeometry(10, 10, 120, 22);
    quor->SetshowDisabled(false);   // as a form may store it
    quor->setEnabled(false);
    auto* plain = new TIncCombo(&form);
    plain->setGeometry(10, 50, 120, 22);
    plain->SetshowDisabled(false);
    plain->setEnabled(false);
    form.show();
    QApplication::processEvents();

    EXPECT_TRUE(quor->showDisabled());
    const QColor face = kest::winColor(kest::clBtnFace);
    // Neither combo has entries, so no text lies under the pixel, which is at half the height of
    // 22.
    EXPECT_EQ(quor->grab().toImage().pixelColor(40, 11), face);
    EXPECT_NE(plain->grab().toImage().pixelColor(40, 11), face);
}

// One marker serves all four controls, and the one with the focus places it to its left.
TEST(FlatControlsTest, FocusMarkerFollowsTheFocus)
{
    QWidget form;
    form.resize(300, 300);
    auto* marker = new TKestImage(&form);
    marker->resize(8, 10);
    // Hidden explicitly, so that showing the form does not show the marker along with the other
    // children.
    marker->hide();
    auto* edit = new TQuorEdit(&form);
    edit->setGeometry(50, 10, 100, 22);
    edit->SetCursorImage(marker);
    auto* memo = new TQuorMemo(&form);
    memo->setGeometry(50, 50, 100, 60);
    memo->SetCursorImage(marker);
    auto* combo = new TQuorIncCombo(&form);
    combo->setGeometry(60, 130, 100, 24);
    combo->SetCursorImage(marker);
    bool shownOnEnter = false;
    bool hiddenOnExit = false;
    // Both handlers look at the marker while they run, which pins the order: it is already shown
    // when OnEnter is called and already gone when OnExit is.
    combo->OnEnter = [&](TCustomIncCombo*) { shownOnEnter = marker->isVisible(); };
    combo->OnExit = [&](TCustomIncCombo*) { hiddenOnExit = !marker->isVisible(); };
    auto* dbCombo = new TQuorDBIncCombo(&form);
    dbCombo->setGeometry(50, 170, 100, 20);
    dbCombo->SetCursorImage(marker);
    auto* other = new QPushButton("other", &form);
    other->move(50, 250);
    showActive(form);

    // The marker is 8 wide and ends 2 pixels before the control: 50 - 8 - 2 = 40, and 50 for the
    // combo at 60. It is centred on the height of the one-line controls, (22 - 10) / 2 = 6 for the
    // edit, but stands 5 below the top of the taller memo.
    const struct { QWidget* control; QPoint at; } cases[] = {
        {edit, QPoint(40, 10 + 6)},
        {memo, QPoint(40, 50 + 5)},
        {combo, QPoint(50, 130 + 7)},
        {dbCombo, QPoint(40, 170 + 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->metaObject()->className());
        focus(c.control);
        EXPECT_TRUE(marker->isVisible());
        EXPECT_EQ(marker->pos(), c.at);
        focus(other);
        EXPECT_FALSE(marker->isVisible());
    }
    EXPECT_TRUE(shownOnEnter);
    EXPECT_TRUE(hiddenOnExit);
}

TEST(FlatControlsTest, MemoScrollBarsAndResize)
{
    TQuorMemo memo;
    EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    memo.SetSmartScrollbars(false);
    EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    int resized = 0;
    // Qt holds back the resize event of a hidden widget until it is shown, so the handler must be
    // in place before show(). The number of events may vary, hence at least one.
    memo.onResize = [&](TQuorMemo*) { ++resized; };
    memo.resize(200, 100);
    memo.show();
    QApplication::processEvents();
    EXPECT_GE(resized, 1);
}

} // namespace
