/*
 * Holds the decisions of the chart properties dialog as functions of their arguments, without
 * touching widgets or the chart. Entry checks return an action, the number read and, when
 * corrected, the text to show; the other functions tell which options suit a chart type or
 * translate list positions.
 */
#include "GraphPropsLogic.h"

#include "ChartSettings.h"

#include <iterator>

namespace {

// The bar styles in the order the dialog lists them.
const TBarStyle kBarStyles[] = {bsRectangle, bsRectGradient, bsPyramid, bsInvPyramid, bsCylinder, bsEllipse, bsArrow};

} // namespace

// Text that is not a number counts as 0 and is ignored like other values below 1. 100 is accepted
// and 101 is invalid.
TGraphPropsLogic::TEntry TGraphPropsLogic::PercentEntered(const QString& Text, int ChartType, TBarStyle BarStyle)
{
    bool ok = false;
    int value = Text.trimmed().toInt(&ok);
    if (!ok) {
        value = 0;
    }
    if (value > 100) {
        return {eaInvalid, value, {}};
    }
    if (value <= 0) {
        return {eaIgnore, value, {}};
    }
    const bool bars = ChartType == ckBar || ChartType == ckColumn;
    // Cylinder bars need at least 5, so 3 is raised and returned with its new text.
    if (bars && BarStyle == bsCylinder && value < 5) {
        return {eaSet, 5, QStringLiteral("5")};
    }
    return {eaSet, value, {}};
}

TGraphPropsLogic::TEntry TGraphPropsLogic::PositionEntered(const QString& Text, int Current)
{
    bool ok = false;
    int value = Text.trimmed().toInt(&ok);
    if (!ok) {
        // Lies outside the range, so unreadable text takes the branch below. Empty text or a lone
        // "-" is ignored there as unfinished typing; "abc" or 75 is invalid.
        value = -60;
    }
    if (value < -50 || value > 50) {
        const bool typing = Text.isEmpty() || Text == QStringLiteral("-");
        return {typing ? eaIgnore : eaInvalid, value, {}};
    }
    return {value != Current ? eaSet : eaIgnore, value, {}};
}

bool TGraphPropsLogic::StackOptionsVisible(int ChartType)
{
    return ChartType == ckArea || ChartType == ckBar || ChartType == ckColumn;
}

bool TGraphPropsLogic::BarOptionsVisible(int ChartType)
{
    return ChartType == ckBar || ChartType == ckColumn;
}

bool TGraphPropsLogic::LineOptionsVisible(int ChartType)
{
    return ChartType == ckLine;
}

bool TGraphPropsLogic::PieOptionsVisible(int ChartType)
{
    return ChartType == ckPie;
}

bool TGraphPropsLogic::SideBySideEnabled(int ChartType)
{
    return ChartType != ckArea;
}

int TGraphPropsLogic::StackedForType(int ChartType, int Stacked)
{
    return ChartType == ckArea && Stacked == csSideBySide ? csNone : Stacked;
}

TGraphPropsLogic::TBackground TGraphPropsLogic::Background(int ChartType, bool AxisVisible, bool Gradient)
{
    const bool pie = ChartType == ckPie;
    // The values follow the member order of TBackground. Grid lines need a visible axis.
    return {!pie, !pie && AxisVisible, !pie, Gradient};
}

QStringList TGraphPropsLogic::BarStyleNames()
{
    return {QStringLiteral("Rectangle"), QStringLiteral("Rect. Gradient"), QStringLiteral("Pyramid"),
            QStringLiteral("Inverted Pyramid"), QStringLiteral("Cylinder"), QStringLiteral("Ellipse"),
            QStringLiteral("Arrow")};
}

TBarStyle TGraphPropsLogic::BarStyleOfItem(int Item)
{
    // An index of -1, which a combo box gives for no selection, falls back to the rectangle.
    return Item >= 0 && Item < int(std::size(kBarStyles)) ? kBarStyles[Item] : bsRectangle;
}

int TGraphPropsLogic::ItemOfBarStyle(TBarStyle BarStyle)
{
    for (int item = 0; item < int(std::size(kBarStyles)); ++item) {
        if (kBarStyles[item] == BarStyle) {
            return item;
        }
    }
    return 0;
}

int TGraphPropsLogic::PageHelpContext(int Page)
{
    // One entry for each page, in tab order.
    static constexpr int contexts[] = {544, 580, 614, 568};
    return Page >= 0 && Page < int(std::size(contexts)) ? contexts[Page] : 0;
}
