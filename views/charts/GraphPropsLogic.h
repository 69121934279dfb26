#pragma once
// The decisions of the Chart Properties dialog, without widgets: what a
// typed 3D percent or label position does, which option groups show and
// which controls are enabled for a chart type, and the bar-style list.

#include "ChartBarStyle.h"

#include <QString>
#include <QStringList>

class TGraphPropsLogic {
public:
    // What a typed value does.
    enum TEntryAction {
        eaIgnore,     // nothing changes
        eaInvalid,    // "Invalid Value" is shown
        eaSet,        // Value is set
    };
    struct TEntry {
        TEntryAction Action = eaIgnore;
        int Value = 0;
        // The text the edit is given back (a cylinder's depth raised to 5);
        // empty when it keeps what was typed.
        QString Shown;
        bool operator==(const TEntry&) const = default;
    };

    // The 3D depth typed as Text: above 100 invalid, 0 or less (letters
    // count as 0) ignored; a cylinder bar or column chart is at least 5 deep.
    static TEntry PercentEntered(const QString& Text, int ChartType, TBarStyle BarStyle);
    // The label position typed as Text: outside -50 to 50 invalid (an
    // empty text or a lone "-" while typing is not), set when it differs
    // from Current.
    static TEntry PositionEntered(const QString& Text, int Current);

    static bool StackOptionsVisible(int ChartType);
    static bool BarOptionsVisible(int ChartType);
    static bool LineOptionsVisible(int ChartType);
    static bool PieOptionsVisible(int ChartType);
    // For areas side by side is the same as front to back.
    static bool SideBySideEnabled(int ChartType);
    // The stacking a chart keeps when it becomes ChartType.
    static int StackedForType(int ChartType, int Stacked);
    static bool Points3DEnabled(bool Chart3D, bool ShowPoints) { return Chart3D && ShowPoints; }

    struct TBackground {
        bool AxisEnabled = false;
        bool GridLinesEnabled = false;    // the horizontal and vertical lines
        bool FrameEnabled = false;
        bool GradientOptionsEnabled = false;
        bool operator==(const TBackground&) const = default;
    };
    static TBackground Background(int ChartType, bool AxisVisible, bool Gradient);

    // The help topic of page Page (Type, Title, Labels, Background); 0 for none.
    static int PageHelpContext(int Page);

    // "Rectangle", "Rect. Gradient", "Pyramid", ... in the list's order,
    // and the bar style of each entry and back.
    static QStringList BarStyleNames();
    static TBarStyle BarStyleOfItem(int Item);
    static int ItemOfBarStyle(TBarStyle BarStyle);
};
