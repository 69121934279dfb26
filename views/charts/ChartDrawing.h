#pragma once
// Draws a chart with the program's own painting: title, legend and its
// title, walls, grid, axes, the series of every chart type with 3D depth,
// bar shapes, pies round or oval, and value labels with their frames and
// arrows. One routine for the screen, printing and every saved picture.

#include "ChartSeries.h"
#include "ChartSettings.h"

#include <QColor>
#include <QSizeF>
#include <QString>

class QPainter;
class QRectF;

// Everything a drawing of a chart needs.
struct TChartScene {
    TChartPlan Plan;
    TChartSettings Settings;
    // The chart's title, its lines joined by line breaks.
    QString Title;
    // The title of the axis that carries the values.
    QString ValueTitle;
    // The background of value labels that are not transparent.
    QColor LabelColor = QColor(255, 255, 213);
};

// Draws Scene laid out on a canvas of Size (in screen pixels, fonts at
// 96 pixels an inch), scaled to fill Target of Painter.
void DrawChart(QPainter& Painter, const QRectF& Target, const QSizeF& Size, const TChartScene& Scene);

// The colour of a series (or of a point, when each point has its own).
QColor ChartSeriesColor(int Index);
