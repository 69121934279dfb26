/*
 * Reports a tree's paints and vertical scrolls, pairing each scroll with the slider action
 * recorded just before it.
 */
#include "controls/edits/QuorOutline.h"

#include <QScrollBar>

TQuorOutline::TQuorOutline(QWidget* Parent) : TQuorFlatFrame(Parent)
{
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) { lastAction_ = action; });
}

void TQuorOutline::paintEvent(QPaintEvent* event)
{
    TQuorFlatFrame::paintEvent(event);
    if (OnPaint) {
        OnPaint(this);
    }
}

void TQuorOutline::scrollContentsBy(int dx, int dy)
{
    TQuorFlatFrame::scrollContentsBy(dx, dy);
    if (dy != 0 && OnScroll) {
        TQuorScrollMsg msg;
        msg.ScrollCode = lastAction_;
        msg.Pos = verticalScrollBar()->value();
        OnScroll(msg);
    }
    // Cleared after use: a page step reports SliderPageStepAdd, and a scroll made next by code
    // reports SliderNoAction.
    lastAction_ = QAbstractSlider::SliderNoAction;
}
