/*
 * Pure arithmetic on rectangles, bevel positions and colours, with no widget and no kept state, so
 * equal inputs give equal results.
 */
#include "ProbLayout.h"

#include <algorithm>

namespace kest::detail {

TNoteTabRow NoteTabRowLayout(const QRect& DescriptionMemo, int XTextHeight)
{
    TNoteTabRow r;
    r.Memo = DescriptionMemo;
    // The memo gives up 14 pixels (21 - 7): a height of 100 becomes 86, and one below 14 becomes
    // 0.
    r.Memo.setHeight(std::max(0, DescriptionMemo.height() - (NoteTabRowHeight - 7)));
    const int memoBottom = r.Memo.y() + r.Memo.height();
    r.TabRow = QRect(r.Memo.x() + 1, memoBottom - 1, std::max(0, r.Memo.width() - 2), NoteTabRowHeight);
    r.TabHeight = XTextHeight + 5;
    return r;
}

QList<int> RelatedColumnWidths(int GridLeft, int GridWidth, int FirstBevel, int SecondBevel)
{
    const int first = std::max(0, FirstBevel - GridLeft);
    // With the grid at 10 and 300 wide, bevels at 110 and 180 give widths of 100, 70 and 130.
    const int second = std::max(0, SecondBevel - std::max(FirstBevel, GridLeft));
    const int rest = std::max(0, GridWidth - first - second);
    return {first, second, rest};
}

TDetailColours DetailColours(const TSystemColours& System)
{
    TDetailColours c;
    const bool blackText = System.WindowText.rgb() == QColor(Qt::black).rgb();
    if (blackText) {
        c.IdBackground = System.ButtonFace;
        c.IdText = QColor(128, 0, 0);
        c.EditorText = QColor(0, 0, 128);
    } else {
        c.IdBackground = System.Window;
        c.IdText = System.WindowText;
        c.EditorText = System.WindowText;
    }
    c.ReadOnlyText = System.ButtonText;
    return c;
}

} // namespace kest::detail
