/*
 * Keeps a chart's settings as text keys in one section of a TIniMemo and reads them back. Writing
 * replaces the whole section, while reading goes key by key into settings the caller has already
 * filled, so a missing or bad key leaves that setting as it was. The two functions must agree on
 * key names and number forms. The gradient helpers translate between a position in a list of fills
 * and the direction that is stored.
 */
#include "ChartSettings.h"

#include "data/settings/IniMemo.h"
#include "platform/ui/WinColors.h"

namespace {

const QString kSection = QStringLiteral("Chart");

// The key's whole number when it is one within Low..High; else Default.
int readInRange(TIniMemo& Memo, const QString& Key, int Default, int Low, int High)
{
    // A number outside the range is dropped, not clamped: with Percent3D limited to 1..100, "150"
    // gives Default, not 100. Empty text and numbers too big for an int clear ok and also give
    // Default.
    bool ok = false;
    const int value = Memo.ReadString(kSection, Key).trimmed().toInt(&ok);
    return ok && value >= Low && value <= High ? value : Default;
}

// A Boolean is written as -1 or 0; any whole number reads as one, anything else is bad.
bool readFlag(TIniMemo& Memo, const QString& Key, bool Default)
{
    // So "-1" and "2" are true and "0" is false, while "True" or an empty text gives Default.
    bool ok = false;
    const int value = Memo.ReadString(kSection, Key).trimmed().toInt(&ok);
    return ok ? value != 0 : Default;
}

// Takes a decimal number from 0 to 0xFFFFFF: 16777215 is the last one accepted, and 16777216 or -1
// gives Default. Parsing as 64 bits lets larger numbers reach the range check.
QColor readColor(TIniMemo& Memo, const QString& Key, const QColor& Default)
{
    bool ok = false;
    const qlonglong value = Memo.ReadString(kSection, Key).trimmed().toLongLong(&ok);
    if (!ok || value < 0 || value > 0xFFFFFF) {
        return Default;
    }
    return kest::winColor(quint32(value));
}

} // namespace

// The table's order is the order of the fill items, which the numbers of the enum need not follow.
// An item out of range gets the same direction as item 0.
TGradientDirection GradientDirectionOfFillItem(int Item)
{
    static const TGradientDirection directions[] = {gdBottomTop, gdTopBottom, gdLeftRight, gdRightLeft};
    return Item >= 0 && Item < 4 ? directions[Item] : gdBottomTop;
}

// Searches the other function's table, so the two cannot drift apart: item 2 gives gdLeftRight,
// and gdLeftRight gives 2 again. The loop bound must grow with that table. An unknown direction
// gives item 0.
int FillItemOfGradientDirection(int Direction)
{
    for (int item = 0; item < 4; ++item) {
        if (GradientDirectionOfFillItem(item) == Direction) {
            return item;
        }
    }
    return 0;
}

// Sets only the two fonts; the other settings keep what TChartSettings itself starts with. The
// label font takes its family from the title font, so changing that family changes both.
TChartSettings DefaultChartSettings()
{
    TChartSettings s;
    s.TitleFont.Font = QFont(QStringLiteral("Liberation Sans"), 10, QFont::Bold);
    s.TitleFont.Color = Qt::black;
    s.LabelFont.Font = QFont(s.TitleFont.Font.family(), 8);
    s.LabelFont.Color = Qt::black;
    return s;
}

void WriteChartSection(TIniMemo& Memo, const TChartSettings& s)
{
    // Without this, keys from an earlier write that are no longer written would stay in the
    // section.
    Memo.EraseSection(kSection);
    Memo.WriteInteger(kSection, QStringLiteral("ChartType"), s.ChartType);
    Memo.WriteBool(kSection, QStringLiteral("Chart3D"), s.Chart3D);
    Memo.WriteInteger(kSection, QStringLiteral("Percent3D"), s.Percent3D);
    Memo.WriteBool(kSection, QStringLiteral("Portrait"), s.Portrait);
    Memo.WriteBool(kSection, QStringLiteral("ByRows"), s.ByRows);
    Memo.WriteBool(kSection, QStringLiteral("Markers"), s.Markers);
    Memo.WriteBool(kSection, QStringLiteral("Legend"), s.Legend);
    Memo.WriteInteger(kSection, QStringLiteral("Stacked"), s.Stacked);
    Memo.WriteBool(kSection, QStringLiteral("PieCircle"), s.PieCircle);
    Memo.WriteBool(kSection, QStringLiteral("LineStairs"), s.LineStairs);
    Memo.WriteBool(kSection, QStringLiteral("LinePoints"), s.LinePoints);
    // The key differs from the field's name; ReadChartSection must use the same spelling.
    Memo.WriteBool(kSection, QStringLiteral("3DPoints"), s.Points3D);
    // Both fonts share this section, and the last argument tells them apart.
    WriteMemoFont(&Memo, kSection, s.TitleFont, QStringLiteral("Title"));
    Memo.WriteInteger(kSection, QStringLiteral("BarStyle"), s.BarStyle);
    Memo.WriteInteger(kSection, QStringLiteral("LabelPosition"), s.LabelPosition);
    Memo.WriteBool(kSection, QStringLiteral("LabelBorder"), s.LabelBorder);
    Memo.WriteBool(kSection, QStringLiteral("LabelTrans"), s.LabelTrans);
    Memo.WriteBool(kSection, QStringLiteral("LabelArrow"), s.LabelArrow);
    Memo.WriteBool(kSection, QStringLiteral("AxisVisible"), s.AxisVisible);
    Memo.WriteBool(kSection, QStringLiteral("ShowFrame"), s.ShowFrame);
    Memo.WriteBool(kSection, QStringLiteral("HorzLines"), s.HorzLines);
    Memo.WriteBool(kSection, QStringLiteral("VertLines"), s.VertLines);
    Memo.WriteBool(kSection, QStringLiteral("Gradient"), s.Gradient);
    // Stored as a plain number, which readColor accepts only up to 0xFFFFFF.
    Memo.WriteInteger(kSection, QStringLiteral("GradientStart"), int(kest::toWinColor(s.GradientStart)));
    Memo.WriteInteger(kSection, QStringLiteral("GradientEnd"), int(kest::toWinColor(s.GradientEnd)));
    Memo.WriteInteger(kSection, QStringLiteral("GradientDirection"), s.GradientDirection);
    WriteMemoFont(&Memo, kSection, s.LabelFont, QStringLiteral("Label"));
}

// The values already in s serve as the defaults, so pass in settings that are complete, such as
// those of DefaultChartSettings.
void ReadChartSection(TIniMemo& Memo, TChartSettings& s)
{
    // The bounds are the first and last constants, so a chart type numbered beyond ckPie would be
    // read as bad until the upper bound is moved.
    s.ChartType = readInRange(Memo, QStringLiteral("ChartType"), s.ChartType, ckArea, ckPie);
    s.Chart3D = readFlag(Memo, QStringLiteral("Chart3D"), s.Chart3D);
    s.Percent3D = readInRange(Memo, QStringLiteral("Percent3D"), s.Percent3D, 1, 100);
    s.Portrait = readFlag(Memo, QStringLiteral("Portrait"), s.Portrait);
    s.ByRows = readFlag(Memo, QStringLiteral("ByRows"), s.ByRows);
    s.Markers = readFlag(Memo, QStringLiteral("Markers"), s.Markers);
    s.Legend = readFlag(Memo, QStringLiteral("Legend"), s.Legend);
    s.Stacked = readInRange(Memo, QStringLiteral("Stacked"), s.Stacked, csNone, csStacked100);
    s.PieCircle = readFlag(Memo, QStringLiteral("PieCircle"), s.PieCircle);
    s.LineStairs = readFlag(Memo, QStringLiteral("LineStairs"), s.LineStairs);
    s.LinePoints = readFlag(Memo, QStringLiteral("LinePoints"), s.LinePoints);
    s.Points3D = readFlag(Memo, QStringLiteral("3DPoints"), s.Points3D);
    ReadMemoFont(&Memo, kSection, s.TitleFont, QStringLiteral("Title"));
    // The range check comes before the cast, so a number from the text outside bsFirst..bsLast
    // never becomes a TBarStyle.
    s.BarStyle = TBarStyle(readInRange(Memo, QStringLiteral("BarStyle"), s.BarStyle, bsFirst, bsLast));
    // Negative lengths are valid: LayoutPie places a pie's labels without keeping them off the pie
    // when the value is below 0.
    s.LabelPosition = readInRange(Memo, QStringLiteral("LabelPosition"), s.LabelPosition, -50, 50);
    s.LabelBorder = readFlag(Memo, QStringLiteral("LabelBorder"), s.LabelBorder);
    s.LabelTrans = readFlag(Memo, QStringLiteral("LabelTrans"), s.LabelTrans);
    s.LabelArrow = readFlag(Memo, QStringLiteral("LabelArrow"), s.LabelArrow);
    s.AxisVisible = readFlag(Memo, QStringLiteral("AxisVisible"), s.AxisVisible);
    s.ShowFrame = readFlag(Memo, QStringLiteral("ShowFrame"), s.ShowFrame);
    s.HorzLines = readFlag(Memo, QStringLiteral("HorzLines"), s.HorzLines);
    s.VertLines = readFlag(Memo, QStringLiteral("VertLines"), s.VertLines);
    s.Gradient = readFlag(Memo, QStringLiteral("Gradient"), s.Gradient);
    s.GradientStart = readColor(Memo, QStringLiteral("GradientStart"), s.GradientStart);
    s.GradientEnd = readColor(Memo, QStringLiteral("GradientEnd"), s.GradientEnd);
    // The key holds the direction's own number, not the fill item's, so it must not go through
    // GradientDirectionOfFillItem.
    s.GradientDirection =
        readInRange(Memo, QStringLiteral("GradientDirection"), s.GradientDirection, gdTopBottom, gdRightLeft);
    ReadMemoFont(&Memo, kSection, s.LabelFont, QStringLiteral("Label"));
}
