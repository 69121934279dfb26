#pragma once
// What a chart window shows besides its crosstab: type, stacking, value
// labels, axes, background and fonts, and how they are kept in the
// [Chart] section of a chart file (".qkc").

#include "ChartBarStyle.h"

#include "client/app/FormFonts.h"

#include <QColor>
#include <QString>

class TIniMemo;

// The chart types, in the numbering the chart file and the dialog use.
enum TChartKind { ckArea = 0, ckBar = 1, ckColumn = 2, ckLine = 3, ckPie = 4 };

// How several series share a place: 0 front to back, 1 side by side,
// 2 stacked, 3 stacked to 100 %.
enum TChartStacking { csNone = 0, csSideBySide = 1, csStacked = 2, csStacked100 = 3 };

// Where the background gradient starts. One numbering for the chart file's
// "GradientDirection" and the dialog's "Fill From" choice.
enum TGradientDirection { gdTopBottom = 0, gdBottomTop = 1, gdLeftRight = 2, gdRightLeft = 3 };

// The "Fill From" choices of the Chart Properties dialog, in the order
// shown ("Bottom", "Top", "Left", "Right"), and back.
TGradientDirection GradientDirectionOfFillItem(int Item);
int FillItemOfGradientDirection(int Direction);

struct TChartSettings {
    int ChartType = ckColumn;
    bool Chart3D = true;
    int Percent3D = 15;
    bool Portrait = false;
    bool ByRows = true;
    bool Markers = false;
    bool Legend = true;
    int Stacked = csStacked;
    bool PieCircle = false;
    bool LineStairs = false;
    bool LinePoints = false;
    bool Points3D = false;
    TFontSetting TitleFont;
    TBarStyle BarStyle = bsRectangle;
    int LabelPosition = 16;
    bool LabelBorder = true;
    bool LabelTrans = false;
    bool LabelArrow = true;
    bool AxisVisible = true;
    bool ShowFrame = true;
    bool HorzLines = true;
    bool VertLines = false;
    bool Gradient = false;
    QColor GradientStart = Qt::white;
    QColor GradientEnd = Qt::white;
    int GradientDirection = gdBottomTop;
    TFontSetting LabelFont;
    // Not kept in the file.
    bool TitleVisible = true;
};

// The settings a new chart window starts with: title font Liberation Sans
// 10 bold, label font the title's family, regular, size 8.
TChartSettings DefaultChartSettings();

// Erases [Chart] and writes every key, in the file's order.
void WriteChartSection(TIniMemo& Memo, const TChartSettings& Settings);
// Reads [Chart] over Settings: a key that is missing, or whose value is not
// a number in its range, keeps the value Settings had (its default).
void ReadChartSection(TIniMemo& Memo, TChartSettings& Settings);
