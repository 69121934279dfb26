#include "platform/ui/WinColors.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

using namespace kest;

namespace {
std::string hex(quint32 v) { return QString::number(v, 16).toStdString(); }
} // namespace

// Numbers are blue-green-red: a reader that takes them as red-green-blue
// swaps red and blue, which only asymmetric colours show.
TEST(WinColors, NumbersAreBlueGreenRed)
{
    const struct { quint32 number; QColor color; } cases[] = {
        {0x000000FF, QColor(255, 0, 0)},      // red is the low byte
        {0x00FF0000, QColor(0, 0, 255)},      // blue the high one
        {0x0000FF00, QColor(0, 255, 0)},
        {0x00E1FFFF, QColor(255, 255, 225)},  // a light yellow of the record modes
        {0x00123456, QColor(0x56, 0x34, 0x12)},
        {0x00000000, QColor(0, 0, 0)},
        {0x00FFFFFF, QColor(255, 255, 255)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(winColor(c.number), c.color) << hex(c.number);
        EXPECT_EQ(toWinColor(c.color), c.number) << hex(c.number);
    }
    // Alpha is not part of a colour number.
    EXPECT_EQ(toWinColor(QColor(0x56, 0x34, 0x12, 10)), 0x00123456u);
}

TEST(WinColors, SystemColoursFollowThePalette)
{
    QPalette palette = QApplication::palette();
    const QPalette saved = palette;
    palette.setColor(QPalette::Base, QColor(1, 2, 3));
    palette.setColor(QPalette::Button, QColor(4, 5, 6));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(7, 8, 9));
    QApplication::setPalette(palette);

    EXPECT_EQ(winColor(clWindow), QColor(1, 2, 3));
    EXPECT_EQ(winColor(clBtnFace), QColor(4, 5, 6));
    EXPECT_EQ(winColor(clGrayText), QColor(7, 8, 9));
    EXPECT_EQ(winColor(0xFF000005), QColor(1, 2, 3));   // the later way of writing clWindow
    EXPECT_EQ(winColor(clInfoBk), palette.color(QPalette::ToolTipBase));

    // No colour, the default colour and system colours past the last one are not colours.
    for (quint32 none : {clNone, clDefault, quint32(0x80000019), quint32(0x800000FF)}) {
        EXPECT_FALSE(winColor(none).isValid()) << hex(none);
    }
    EXPECT_EQ(toWinColor(QColor()), clNone);
    QApplication::setPalette(saved);
}
