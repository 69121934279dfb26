/*
 * Draws Scene afresh at the widget's current size on every paint event.
 */
#include "ChartCanvas.h"

#include <QPainter>

TChartCanvas::TChartCanvas(QWidget* parent) : QWidget(parent)
{
    // Qt then leaves out erasing the background, so the painting must cover the whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TChartCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawChart(painter, QRectF(rect()), QSizeF(size()), Scene);
}
