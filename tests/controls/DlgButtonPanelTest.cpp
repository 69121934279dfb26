// The dialogs' button row: widths, spacing, right or centred placement, and
// buttons that keep their own place.

#include "controls/bars/DlgButtonPanel.h"
#include "tests/support/TestSeams.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

struct Row {
    const char* name;
    int panelWidth;
    ButtonAlignment align;
    QList<int> lefts;
};

// Three buttons made right to left, so only their placed order can put them
// left to right.
QList<QPushButton*> threeButtons(TDlgButtonPanel& panel)
{
    QList<QPushButton*> made;
    for (int i = 2; i >= 0; --i) {
        auto* b = new QPushButton(QStringLiteral("B%1").arg(i), &panel);
        b->move(10 + 50 * i, 0);
        made.prepend(b);
    }
    return made;
}

TEST(DlgButtonPanel, PlacesButtonsRightOrCentred)
{
    const Row rows[] = {
        // total 3 x 100 + 2 x 12 = 324; a right margin above 9 becomes 8
        {"right, 400 wide", 400, RightButtons, {68, 180, 292}},
        {"right, 340 wide", 340, RightButtons, {8, 120, 232}},
        {"right, margin 9 stays", 342, RightButtons, {9, 121, 233}},
        {"centred, 400 wide", 400, CenterButtons, {38, 150, 262}},
    };
    for (const Row& r : rows) {
        QWidget dialog;
        auto* panel = new TDlgButtonPanel(&dialog);
        panel->setGeometry(0, 0, r.panelWidth, 45);
        const QList<QPushButton*> buttons = threeButtons(*panel);
        panel->SetButtonsAlign(r.align);
        QList<int> lefts;
        for (QPushButton* b : buttons) {
            lefts.append(b->x());
            EXPECT_EQ(b->size(), QSize(100, 29)) << r.name;
            EXPECT_EQ(b->y(), 8) << r.name;
        }
        EXPECT_EQ(lefts, r.lefts) << r.name;
        if (r.align == CenterButtons) {
            EXPECT_EQ(buttons.first()->x(), r.panelWidth - buttons.last()->geometry().right() - 1) << "equal margins";
        }
    }
}

TEST(DlgButtonPanel, HiddenAndTaggedButtonsAndTabOrder)
{
    QWidget dialog;
    auto* panel = new TDlgButtonPanel(&dialog);
    panel->setGeometry(0, 0, 400, 45);
    const QList<QPushButton*> buttons = threeButtons(*panel);
    auto* own = new QPushButton(QStringLiteral("Own"), panel);
    own->setGeometry(1, 0, 60, 20);
    own->setProperty(kest::DlgButtonTagProperty, -1);
    buttons[1]->hide();

    panel->SetButtonWidth(80);
    // Two placed buttons: 2 x 80 + 12 = 172; margin 114 becomes 8.
    EXPECT_EQ(buttons[0]->x(), 400 - 8 - 80 - 92);
    EXPECT_EQ(buttons[2]->x(), 400 - 8 - 80);
    EXPECT_EQ(own->geometry(), QRect(1, 8, 60, 29)) << "keeps its left and width";
    EXPECT_EQ(own->nextInFocusChain(), buttons[0]);
    EXPECT_EQ(buttons[0]->nextInFocusChain(), buttons[2]);
}

} // namespace
