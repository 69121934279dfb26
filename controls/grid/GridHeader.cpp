/*
 * Paints the normal header, then goes over the sections in view, darkening the pressed ones and
 * letting the owner's callback draw on top.
 */
#include "GridHeader.h"

#include <QPainter>

void TGridHeader::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    // Pressed sections and the owner's images go over what the style drew.
    QPainter painter(viewport());
    for (int i = 0; i < count(); ++i) {
        if (isSectionHidden(i)) {
            continue;
        }
        const QRect rect(sectionViewportPosition(i), 0, sectionSize(i), viewport()->height());
        if (rect.right() < 0 || rect.left() > viewport()->width()) {
            continue;
        }
        // Saved per section, so a pen or clip set for one, here or in OnPaintSection, does not
        // carry over to the next.
        painter.save();
        if (IsDown && IsDown(i)) {
            painter.fillRect(rect.adjusted(1, 1, -1, -1), QColor(0, 0, 0, 40));
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawLine(rect.topLeft(), rect.topRight());
            painter.drawLine(rect.topLeft(), rect.bottomLeft());
        }
        if (OnPaintSection) {
            OnPaintSection(painter, rect, i);
        }
        painter.restore();
    }
}
