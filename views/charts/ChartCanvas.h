#pragma once
// The chart window's drawing area: shows its scene with the chart's own
// painting, laid out on the area's size.

#include "ChartDrawing.h"

#include <QWidget>

class TChartCanvas : public QWidget {
public:
    explicit TChartCanvas(QWidget* parent = nullptr);

    // What is drawn; the caller calls update() after changing it.
    TChartScene Scene;

protected:
    void paintEvent(QPaintEvent* event) override;
};
