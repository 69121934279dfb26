#pragma once
// Draws a chart plan on a Qt chart with the window's settings. What the
// chart component cannot draw (3D and its depth, bar shapes, an oval pie,
// label frames and arrows) stays in the settings and is drawn flat.

#include <QString>

class QChart;
struct TChartPlan;
struct TChartSettings;

// Replaces Chart's series and axes by those of Plan; ValueTitle is the
// value axis's title.
void DrawChartPlan(QChart& Chart, const TChartPlan& Plan, const TChartSettings& Settings, const QString& ValueTitle);
// Background, frame, title font and visibility, legend visibility.
void ApplyChartLook(QChart& Chart, const TChartSettings& Settings, const QString& Title);
