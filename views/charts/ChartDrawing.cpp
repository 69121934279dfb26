/*
 * Paints a whole chart scene onto a QPainter, working in screen pixels on a canvas that DrawChart
 * scales to fill the target rectangle. A drawing object made for one call takes strips off the
 * canvas for the title and the legend, then gives the remaining rectangle to the pie or to the
 * axes chart. Geometry comes from the layout functions, while the code here picks pens, brushes,
 * texts and the order of painting, which decides what covers what. Value labels are gathered
 * during the chart's painting and drawn after it. The depth offset has to be stored before any
 * solid is painted, since the solids' faces are projected with it.
 */
#include "ChartDrawing.h"

#include "ChartAxesLayout.h"
#include "ChartData.h"
#include "ChartGeometry.h"
#include "ChartPieLayout.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// Wall colours: the back and left walls light yellow, the floor white.
const QColor kWallColor(255, 255, 128);
const QColor kFloorColor(255, 255, 255);

// Point sizes become pixel sizes of a 96 dpi screen, so the drawing keeps
// its proportions when it is scaled onto a printer or a PDF page.
QFont pixelFont(const QFont& Font)
{
    // A font already sized in pixels reports a point size of -1 and is returned unchanged.
    QFont font(Font);
    if (Font.pointSizeF() > 0) {
        // 8 points give 8 * 96 / 72 = 10.67, rounded to 11 pixels; the minimum of 1 keeps a tiny
        // font valid for setPixelSize.
        font.setPixelSize(std::max(1, int(std::lround(Font.pointSizeF() * 96 / 72))));
    }
    return font;
}

// A legend item with its colour index already turned into the colour to paint.
struct TLegendEntry {
    QString Text;
    QColor Color;
};

// A value label placed, waiting to be drawn over everything else.
struct TPlacedLabel {
    QRectF Box;
    // The line between the label and what it points at; a length of 0 means no arrow is drawn.
    QLineF Arrow;
    QString Text;
};

// One drawing of one scene. An object is good for a single paint(): labels_ is added to and not
// emptied, so a second run would draw the first run's labels again.
class TSceneDrawing {
public:
    // The painter and the scene are held by reference, and s_ and plan_ point into the scene, so
    // both must outlive the object. Axis and legend texts share one font, the title font's family
    // at 8 points, whatever size the title has.
    TSceneDrawing(QPainter& Painter, const QSizeF& Size, const TChartScene& Scene)
        : p_(Painter), size_(Size), scene_(Scene), s_(Scene.Settings), plan_(Scene.Plan),
          axisFont_(pixelFont(QFont(Scene.Settings.TitleFont.Font.family(), 8))),
          labelFont_(pixelFont(Scene.Settings.LabelFont.Font)), titleFont_(pixelFont(Scene.Settings.TitleFont.Font))
    {
    }

    void paint();

private:
    void paintBackground(const QRectF& All);
    QRectF paintTitle(QRectF Area);
    QList<TLegendEntry> legendEntries() const;
    TLegendLayout placeLegend(const QRectF& Area, const QList<TLegendEntry>& Entries) const;
    void paintLegend(const TLegendLayout& Legend, const QList<TLegendEntry>& Entries);
    void paintPie(const QRectF& Area);
    void paintAxesChart(const QRectF& Area);
    void paintWalls(const TAxesLayout& Layout);
    void paintGrid(const TAxesLayout& Layout);
    void paintBars(const TAxesLayout& Layout, const TChartData& Data);
    void paintAreasAndLines(const TAxesLayout& Layout, const TChartData& Data);
    void paintAxes(const TAxesLayout& Layout, const QRectF& Area);
    void paintSolid(const TSolid& Solid, const QColor& Color, bool Smooth, const QLinearGradient* FrontFill);
    void paintLabels();
    void turnedText(const QPointF& At, const QString& Text, bool AlignEnd);

    QPainter& p_;
    QSizeF size_;
    const TChartScene& scene_;
    const TChartSettings& s_;
    const TChartPlan& plan_;
    QFont axisFont_;
    QFont labelFont_;
    QFont titleFont_;
    // The shift from the front plane to the back one, null for a flat chart. paintAxesChart sets
    // it and paintSolid reads it.
    QPointF offset_;
    // Filled by paintPie or paintAxesChart, drawn by paintLabels.
    QList<TPlacedLabel> labels_;
};

void TSceneDrawing::paint()
{
    const QRectF all(QPointF(0, 0), size_);
    paintBackground(all);
    // The margins turn a 400 by 300 canvas into an area from (8, 6) to (392, 292). Each step below
    // hands on what it leaves of this area.
    QRectF area = paintTitle(all.adjusted(8, 6, -8, -8));
    const QList<TLegendEntry> entries = legendEntries();
    TLegendLayout legend;
    if (s_.Legend && !entries.isEmpty()) {
        legend = placeLegend(area, entries);
        // The chart ends 12 pixels left of the legend's box. This must happen before the chart is
        // laid out, or the two would overlap.
        area.setRight(legend.Box.left() - 12);
    }
    // With 20 pixels or less either way the chart itself is skipped; background, title and legend
    // are still painted.
    if (area.width() > 20 && area.height() > 20) {
        if (s_.ChartType == ckPie) {
            paintPie(area);
        } else {
            paintAxesChart(area);
        }
    }
    // The labels come after the whole chart so that no bar or slice hides them, and before the
    // legend, whose white box stays on top of a label that reaches into it.
    if (s_.Markers) {
        paintLabels();
    }
    // The box stays null when the legend is switched off or has no entries, so this one test
    // covers both.
    if (!legend.Box.isNull()) {
        paintLegend(legend, entries);
    }
}

void TSceneDrawing::paintBackground(const QRectF& All)
{
    if (!s_.Gradient) {
        p_.fillRect(All, Qt::white);
        return;
    }
    // The gradient runs from its first point to its second, so swapping the two corners reverses
    // the direction while the start colour stays at stop 0.
    QLinearGradient gradient;
    switch (s_.GradientDirection) {
    case gdTopBottom:
        gradient = QLinearGradient(All.topLeft(), All.bottomLeft());
        break;
    case gdLeftRight:
        gradient = QLinearGradient(All.topLeft(), All.topRight());
        break;
    case gdRightLeft:
        gradient = QLinearGradient(All.topRight(), All.topLeft());
        break;
    // Every direction not named above runs from bottom to top.
    default:
        gradient = QLinearGradient(All.bottomLeft(), All.topLeft());
        break;
    }
    gradient.setColorAt(0, s_.GradientStart);
    gradient.setColorAt(1, s_.GradientEnd);
    p_.fillRect(All, gradient);
}

// Draws the title at the top of Area and returns what is left below it, or Area unchanged when
// there is no title to show.
QRectF TSceneDrawing::paintTitle(QRectF Area)
{
    if (!s_.TitleVisible || scene_.Title.isEmpty()) {
        return Area;
    }
    const QFontMetricsF metrics(titleFont_);
    p_.setFont(titleFont_);
    p_.setPen(s_.TitleFont.Color.isValid() ? s_.TitleFont.Color : QColor(Qt::black));
    // Each line is centred and shortened with an ellipsis on its own. An empty line in the title
    // still takes up its height.
    double y = Area.top();
    for (const QString& line : scene_.Title.split(u'\n')) {
        p_.drawText(QRectF(Area.left(), y, Area.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                    metrics.elidedText(line, Qt::ElideRight, Area.width()));
        y += metrics.lineSpacing();
    }
    // y is now below the last line; 6 more pixels separate the title from the chart and the
    // legend.
    Area.setTop(y + 6);
    return Area;
}

QList<TLegendEntry> TSceneDrawing::legendEntries() const
{
    QList<TLegendEntry> entries;
    for (const TChartLegendItem& item : ChartLegendItems(plan_, s_.ChartType)) {
        entries.append({item.Text, ChartSeriesColor(item.Color)});
    }
    return entries;
}

// Measures the legend and lets LayoutLegend place it. The measures used here have to agree with
// those in paintLegend, which draws into the resulting box.
TLegendLayout TSceneDrawing::placeLegend(const QRectF& Area, const QList<TLegendEntry>& Entries) const
{
    const QFontMetricsF metrics(axisFont_);
    // The legend title starts at the box's left edge, without the 22 pixels the entries are
    // indented by, so these are taken off before the comparison. A title 100 wide counts as 78 and
    // asks for a box of 22 + 78 + 8 = 108.
    double widest = plan_.LegendTitle.isEmpty() ? 0 : metrics.horizontalAdvance(plan_.LegendTitle) - 22;
    for (const TLegendEntry& entry : Entries) {
        widest = std::max(widest, metrics.horizontalAdvance(entry.Text));
    }
    // 22 is the indent of the text past its colour square, 8 the room to its right. The legend
    // asks for at most 35 % of the width, 134.4 of 384, so long texts cannot squeeze out the
    // chart.
    const double width = std::min(22 + widest + 8, Area.width() * 0.35);
    const double titleHeight = plan_.LegendTitle.isEmpty() ? 0 : metrics.height() + 4;
    const double itemHeight = std::max(metrics.height(), 12.0) + 2;
    return LayoutLegend(Area, int(Entries.size()), width, itemHeight, titleHeight);
}

void TSceneDrawing::paintLegend(const TLegendLayout& Legend, const QList<TLegendEntry>& Entries)
{
    const QRectF& box = Legend.Box;
    const QFontMetricsF metrics(axisFont_);
    p_.setFont(axisFont_);
    if (!plan_.LegendTitle.isEmpty()) {
        p_.setPen(Qt::black);
        // The title stands above the box, its lowest descender 4 pixels over the frame;
        // placeLegend reserved this height as titleHeight.
        p_.drawText(QPointF(box.left(), box.top() - 4 - metrics.descent()), plan_.LegendTitle);
    }
    p_.setPen(QPen(Qt::black, 1));
    p_.setBrush(Qt::white);
    p_.drawRect(box);
    // The same formula as in placeLegend. If only one of them changed, the rows would no longer
    // fit the box.
    const double itemHeight = std::max(metrics.height(), 12.0) + 2;
    // The text starts 22 pixels in and stops 4 short of the right edge; texts cut by the width
    // limit end in an ellipsis.
    const double textWidth = box.width() - 26;
    double y = box.top() + 4;
    for (int i = 0; i < Legend.Shown && i < Entries.size(); ++i) {
        p_.setPen(QPen(Qt::black, 1));
        p_.setBrush(Entries.at(i).Color);
        // The 10 pixel square is centred in its row: with a row of 16 it starts 3 pixels down.
        p_.drawRect(QRectF(box.left() + 6, y + (itemHeight - 10) / 2, 10, 10));
        p_.drawText(QRectF(box.left() + 22, y, textWidth, itemHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    metrics.elidedText(Entries.at(i).Text, Qt::ElideRight, textWidth));
        y += itemHeight;
    }
    // y has moved past the last entry drawn, so the line telling how many entries are left out
    // takes the next row.
    if (Legend.More > 0) {
        p_.setPen(Qt::black);
        p_.drawText(QRectF(box.left() + 6, y, box.width() - 10, itemHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    metrics.elidedText(LegendMoreText(Legend.More), Qt::ElideRight, box.width() - 10));
    }
}

// Draws the first series only. The sides of all slices are painted before the tops, so the tops
// cover the inner edges of the sides.
void TSceneDrawing::paintPie(const QRectF& Area)
{
    if (plan_.Series.isEmpty()) {
        return;
    }
    const QList<TChartPoint>& points = plan_.Series.first().Points;
    const QList<TPieSlice> slices = PieSlices(points);
    QStringList labels;
    QStringList values;
    // Both lists run parallel to slices, not to points: points without a slice are skipped, so
    // slice.Point is needed to find the point again.
    for (const TPieSlice& slice : slices) {
        labels.append(points.at(slice.Point).Label);
        values.append(FormatChartValue(points.at(slice.Point).Value, false));
    }
    const TPieLayout layout = LayoutPie(Area, slices, labels, values, QFontMetricsF(labelFont_), s_);
    const TPieGeometry& pie = layout.Pie;
    p_.setPen(QPen(Qt::black, 1));
    // With nothing to share out, an empty outline marks the pie's place and no labels are queued.
    if (slices.isEmpty()) {
        p_.setBrush(Qt::NoBrush);
        p_.drawEllipse(pie.Top);
        return;
    }
    for (const TPieSlice& slice : slices) {
        for (const QPolygonF& band : PieBandPolygons(pie.Top, pie.Band, slice.From, slice.To)) {
            // The colour follows the point's index, not the slice's, so a skipped point does not
            // shift the colours of those after it.
            p_.setBrush(ShadeColor(ChartSeriesColor(slice.Point), 0.65));
            p_.drawPolygon(band);
        }
    }
    for (const TPieSlice& slice : slices) {
        QPainterPath path(pie.Top.center());
        // From is above To, so the sweep is negative, which Qt draws clockwise: from 90 to 0 it is
        // -90, the quarter between 12 and 3 o'clock. The path starts at the centre, and closing it
        // adds the second straight edge.
        path.arcTo(pie.Top, slice.From, slice.To - slice.From);
        path.closeSubpath();
        p_.setBrush(ChartSeriesColor(slice.Point));
        p_.drawPath(path);
    }
    for (const TPieLabel& label : layout.Labels) {
        labels_.append({label.Box, label.Arrow, label.Text});
    }
}

// Paints the faces ShownFaces returns for the solid, in its order, each shaded by its own light.
// FrontFill, when not null, replaces the plain colour on faces in full light; the others keep
// their shade.
void TSceneDrawing::paintSolid(const TSolid& Solid, const QColor& Color, bool Smooth, const QLinearGradient* FrontFill)
{
    for (const TShownFace& face : ShownFaces(Solid, offset_)) {
        const QColor shade = ShadeColor(Color, face.Light);
        // Round shapes are drawn of many faces: their seams would show.
        p_.setPen(Smooth ? QPen(shade, 1) : QPen(Qt::black, 1));
        // Light is a computed fraction, so full light is tested with a small tolerance instead of
        // for equality.
        if (FrontFill != nullptr && std::abs(face.Light - 1) < 1e-6) {
            p_.setBrush(*FrontFill);
        } else {
            p_.setBrush(shade);
        }
        p_.drawPolygon(face.Polygon);
    }
}

// Measures with the painter's current font, so the caller must set the font first.
void TSceneDrawing::turnedText(const QPointF& At, const QString& Text, bool AlignEnd)
{
    // Reads upwards; At is its top end (AlignEnd) or its middle.
    const QFontMetricsF metrics(p_.font());
    const double width = metrics.horizontalAdvance(Text) + 1;
    p_.save();
    p_.translate(At);
    p_.rotate(-90);
    // After the turn, x grows up the screen. A box from -width to 0 therefore hangs below At with
    // the text's end at the top, while one from -width / 2 is centred on it.
    const QRectF box = AlignEnd ? QRectF(-width, -metrics.height() / 2, width, metrics.height())
                                : QRectF(-width / 2, -metrics.height() / 2, width, metrics.height());
    p_.drawText(box, Qt::AlignCenter, Text);
    p_.restore();
}

// Paints from back to front: walls, grid, series, then the axes on top. Without visible axes the
// grid is left out too.
void TSceneDrawing::paintAxesChart(const QRectF& Area)
{
    // Whether there is depth must be known before the layout exists, because the data is divided
    // into depth slices accordingly and the layout is then built from that data.
    const bool deep = !DepthOffset(Area.size(), s_.Chart3D, s_.Percent3D).isNull();
    const TChartData data = ChartDataOf(plan_, s_.ChartType, s_.Stacked, deep);
    const QFontMetricsF axisMetrics(axisFont_);
    const QFontMetricsF labelMetrics(labelFont_);
    const TAxesLayout layout =
        LayoutAxes(Area, data, s_,
                   TAxesRoom{axisMetrics, labelMetrics, !scene_.ValueTitle.isEmpty(), !plan_.LabelAxisTitle.isEmpty()});
    // Must come before the series are painted: paintSolid projects bars and point marks with this
    // offset.
    offset_ = layout.Offset;
    paintWalls(layout);
    if (s_.AxisVisible) {
        paintGrid(layout);
    }
    if (layout.Bars) {
        paintBars(layout, data);
    } else {
        paintAreasAndLines(layout, data);
    }
    if (s_.AxisVisible) {
        paintAxes(layout, Area);
    }
    if (s_.Markers) {
        for (const TAxesLabel& label : AxesValueLabels(layout, data, s_, labelMetrics, Area)) {
            labels_.append({label.Box, label.Arrow, label.Text});
        }
    }
}

void TSceneDrawing::paintWalls(const TAxesLayout& Layout)
{
    const QRectF& front = Layout.Front;
    const QRectF back = Layout.Back();
    // With depth the walls are filled in any case and ShowFrame only decides on their outlines. A
    // flat chart gets its single background rectangle only with ShowFrame.
    p_.setPen(s_.ShowFrame ? QPen(Qt::black, 1) : QPen(Qt::NoPen));
    if (!Layout.Offset.isNull()) {
        p_.setBrush(kWallColor);
        p_.drawRect(back);
        p_.drawPolygon(QPolygonF({front.bottomLeft(), front.topLeft(), back.topLeft(), back.bottomLeft()}));
        p_.setBrush(kFloorColor);
        p_.drawPolygon(QPolygonF({front.bottomLeft(), front.bottomRight(), back.bottomRight(), back.bottomLeft()}));
    } else if (s_.ShowFrame) {
        p_.setBrush(kWallColor);
        p_.drawRect(front);
    }
}

// Draws the grid on the back wall and, with depth, carries each line forward along the left wall
// or the floor to the front edge, where the axis texts stand.
void TSceneDrawing::paintGrid(const TAxesLayout& Layout)
{
    const QRectF& front = Layout.Front;
    const QPointF o = Layout.Offset;
    p_.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
    QList<double> rows;
    QList<double> columns;
    // The lists are sorted by screen direction: lying bars have their values along x, so their
    // ticks become columns and their categories rows. HorzLines and VertLines thus mean the
    // direction seen, not the axis.
    for (double v : Layout.Ticks) {
        (Layout.Horizontal ? columns : rows).append(Layout.ValueAt(v));
    }
    for (int i = 0; i < Layout.Categories; ++i) {
        (Layout.Horizontal ? rows : columns).append(Layout.CategoryAt(i));
    }
    if (s_.HorzLines) {
        for (double y : rows) {
            p_.drawLine(QPointF(front.left(), y) + o, QPointF(front.right(), y) + o);
            if (!o.isNull()) {
                p_.drawLine(QPointF(front.left(), y), QPointF(front.left(), y) + o);
            }
        }
    }
    if (s_.VertLines) {
        for (double x : columns) {
            p_.drawLine(QPointF(x, front.top()) + o, QPointF(x, front.bottom()) + o);
            if (!o.isNull()) {
                p_.drawLine(QPointF(x, front.bottom()), QPointF(x, front.bottom()) + o);
            }
        }
    }
}

// Draws the bars in the order of BarOrder, which later bars rely on to cover those behind them.
// Cells left out are not in that list, so no check for Shown is needed here.
void TSceneDrawing::paintBars(const TAxesLayout& Layout, const TChartData& Data)
{
    const QPointF o = Layout.Offset;
    // A single series side by side too: its bar keeps its depth inside its slot.
    const bool sideBySide = s_.Stacked == csSideBySide;
    const TBarStyle style = s_.BarStyle;
    const bool smooth = style == bsCylinder || style == bsEllipse;
    for (const TBarRef& bar : BarOrder(Data, s_.Stacked)) {
        const TChartCell& cell = Data.Cells.at(bar.Series).at(bar.Category);
        const TBarPlace place = PlaceBar(Layout, Data, bar.Series, bar.Category, sideBySide);
        const double z0 = place.Z0;
        const double z1 = place.Z1;
        // With PointColors the colour changes from category to category, otherwise from series to
        // series.
        const QColor color = ChartSeriesColor(plan_.PointColors ? bar.Category : bar.Series);
        QLinearGradient fade;
        if (style == bsRectGradient) {
            // The fade starts in the middle of the bar's base edge, along x for lying bars and
            // along y for standing ones, and ends at the anchor. Both points are moved by o * z0
            // to match a front face that lies z0 deep.
            const QPointF baseEnd = Layout.Horizontal ? QPointF(place.BaseAt, place.Rect.center().y())
                                                      : QPointF(place.Rect.center().x(), place.BaseAt);
            fade = QLinearGradient(baseEnd + o * z0, place.Anchor + o * z0);
            fade.setColorAt(0, color);
            fade.setColorAt(1, ShadeColor(color, 1.75));
        }
        // A bar of nothing draws nothing (in 3D it would leave a lid on its stack).
        if (cell.Value != 0) {
            for (const TSolid& solid :
                 BarSolids(style, place.Rect, Layout.Horizontal, place.Negative, z0, z1)) {
                paintSolid(solid, color, smooth, style == bsRectGradient ? &fade : nullptr);
            }
        }
    }
}

// Draws each series completely, depth, front and marks, before the next one in Order, so nearer
// series cover farther ones.
void TSceneDrawing::paintAreasAndLines(const TAxesLayout& Layout, const TChartData& Data)
{
    const QPointF o = Layout.Offset;
    const bool lines = s_.ChartType == ckLine;
    for (int k : Data.Order) {
        // The front and back of this series' slice. If the slice runs from 0.5 to 1 and the offset
        // is (40, -20), these are (20, -10) and (40, -20).
        const QPointF nearEdge = o * Data.ZFrom(k);
        const QPointF farEdge = o * Data.ZTo(k);
        const QColor color = ChartSeriesColor(k);
        // A series is drawn run by run, so a cell left out leaves a gap instead of being bridged.
        // Stairs apply to lines only, even if the setting is on for an area chart.
        for (const TAreaRun& run : AreaRuns(Layout, Data, k, lines && s_.LineStairs)) {
            if (!o.isNull()) {
                // The depth: a band along the top edge (the line itself), an end at the right.
                p_.setPen(QPen(ShadeColor(color, 0.5), 1));
                for (int j = 0; j + 1 < run.Upper.size(); ++j) {
                    const QPointF a = run.Upper.at(j);
                    const QPointF b = run.Upper.at(j + 1);
                    // Screen y grows downwards, so b.y() > a.y() is a falling piece; it is shaded
                    // darker than a rising or level one.
                    p_.setBrush(ShadeColor(color, b.y() > a.y() ? 0.7 : 0.85));
                    p_.drawPolygon(QPolygonF({a + nearEdge, b + nearEdge, b + farEdge, a + farEdge}));
                }
                if (!lines) {
                    p_.setBrush(ShadeColor(color, 0.55));
                    // Lower runs back from right to left, so its first point lies under the last
                    // of Upper. These two make the right end, and joining the lists below gives a
                    // closed outline.
                    p_.drawPolygon(QPolygonF({run.Upper.last() + nearEdge, run.Lower.first() + nearEdge,
                                              run.Lower.first() + farEdge, run.Upper.last() + farEdge}));
                }
            }
            if (!lines) {
                QColor fill = color;
                if (!Data.Stacks && o.isNull()) {
                    // Flat areas in front of each other stay seen through.
                    fill.setAlpha(170);
                }
                p_.setPen(QPen(Qt::black, 1));
                p_.setBrush(fill);
                p_.drawPolygon(QPolygonF(run.Upper + run.Lower).translated(nearEdge));
            } else if (o.isNull()) {
                p_.setPen(QPen(color, 2));
                p_.setBrush(Qt::NoBrush);
                p_.drawPolyline(run.Upper);
            }
        }
        for (int i = 0; i < Layout.Categories; ++i) {
            const TChartCell& cell = Data.Cells.at(k).at(i);
            if (!cell.Shown) {
                continue;
            }
            // The mark sits at Tip, which in a stack includes what lies below, and not at the
            // cell's own Value.
            const QPointF point(Layout.CategoryAt(i), Layout.ValueAt(cell.Tip));
            if (lines && s_.LinePoints) {
                const QRectF mark(point - QPointF(3.5, 3.5), QSizeF(7, 7));
                if (s_.Points3D && !o.isNull()) {
                    // Makes the mark about as deep as it is wide, by turning 7 pixels into a share
                    // of the depth. At an offset of 35 across that is 0.2; at 10 it would be 0.7,
                    // cut to 0.5 if the series' slice is only that deep. The lower limit of 1
                    // avoids dividing by 0.
                    const double deep = std::min(Data.ZTo(k) - Data.ZFrom(k), 7 / std::max(1.0, o.x()));
                    paintSolid(BarSolids(bsRectangle, mark, false, false, Data.ZFrom(k), Data.ZFrom(k) + deep).first(),
                               color, false, nullptr);
                } else {
                    p_.setPen(QPen(Qt::black, 1));
                    p_.setBrush(color);
                    p_.drawRect(mark.translated(nearEdge));
                }
            }
        }
    }
}

// Draws on the front plane, after the series. Area is needed besides the layout because a turned
// axis title stands at its left edge, not at the plot's.
void TSceneDrawing::paintAxes(const TAxesLayout& Layout, const QRectF& Area)
{
    const QRectF& front = Layout.Front;
    const double textHeight = QFontMetricsF(axisFont_).height();
    const double tickWidth = Layout.TickWidth;
    p_.setPen(QPen(Qt::black, 1));
    p_.setBrush(Qt::NoBrush);
    p_.drawLine(front.topLeft(), front.bottomLeft());
    p_.drawLine(front.bottomLeft(), front.bottomRight());
    p_.setFont(axisFont_);
    for (int t = 0; t < Layout.Ticks.size(); ++t) {
        const double at = Layout.ValueAt(Layout.Ticks.at(t));
        if (Layout.Horizontal) {
            p_.drawLine(QPointF(at, front.bottom()), QPointF(at, front.bottom() + 4));
            // The box reaches tickWidth to both sides, so the number is centred under its tick
            // mark.
            p_.drawText(QRectF(at - tickWidth, front.bottom() + 5, 2 * tickWidth, textHeight), Qt::AlignCenter,
                        Layout.TickTexts.at(t));
        } else {
            p_.drawLine(QPointF(front.left() - 4, at), QPointF(front.left(), at));
            // The number ends 6 pixels left of the axis, clear of the 4 pixel tick mark.
            p_.drawText(QRectF(front.left() - 6 - tickWidth, at - textHeight / 2, tickWidth, textHeight),
                        Qt::AlignRight | Qt::AlignVCenter, Layout.TickTexts.at(t));
        }
    }
    const TCategoryLabels& labels = Layout.Labels;
    for (int i = 0; i < Layout.Categories; ++i) {
        const double at = Layout.CategoryAt(i);
        const QString& text = labels.Texts.at(i);
        if (Layout.Horizontal) {
            p_.drawText(QRectF(front.left() - 6 - labels.Extent, at - textHeight / 2, labels.Extent, textHeight),
                        Qt::AlignRight | Qt::AlignVCenter, text);
        } else if (labels.Turned) {
            // The text's end is placed 5 pixels under the axis, so labels of different lengths
            // line up at the top.
            turnedText(QPointF(at, front.bottom() + 5), text, true);
        } else {
            p_.drawText(QRectF(at - Layout.Slot / 2, front.bottom() + 5, Layout.Slot, textHeight), Qt::AlignCenter,
                        text);
        }
    }
    if (!scene_.ValueTitle.isEmpty()) {
        if (Layout.Horizontal) {
            // The title goes under the row of numbers. With a text height of 14 the numbers take 5
            // to 19 below the plot and the title starts at 22.
            p_.drawText(QRectF(front.left(), front.bottom() + 6 + textHeight + 2, front.width(), textHeight),
                        Qt::AlignCenter, scene_.ValueTitle);
        } else {
            turnedText(QPointF(Area.left() + textHeight / 2, front.center().y()), scene_.ValueTitle, false);
        }
    }
    if (!plan_.LabelAxisTitle.isEmpty()) {
        if (Layout.Horizontal) {
            turnedText(QPointF(Area.left() + textHeight / 2, front.center().y()), plan_.LabelAxisTitle, false);
        } else {
            // The category labels' extent is added, so the title clears them whether they are
            // turned or level.
            p_.drawText(QRectF(front.left(), front.bottom() + 5 + labels.Extent + 4, front.width(), textHeight),
                        Qt::AlignCenter, plan_.LabelAxisTitle);
        }
    }
}

// Draws arrow, box and text label by label, in the order queued; where labels overlap, the later
// one is on top.
void TSceneDrawing::paintLabels()
{
    p_.setFont(labelFont_);
    for (const TPlacedLabel& label : labels_) {
        // The arrow goes first so that a filled box covers the part of it that runs underneath.
        // Position 0 has no arrows, even with LabelArrow on.
        if (s_.LabelArrow && s_.LabelPosition != 0 && label.Arrow.length() > 0) {
            p_.setPen(QPen(Qt::black, 1));
            p_.drawLine(label.Arrow);
        }
        p_.setPen(s_.LabelBorder ? QPen(Qt::black, 1) : QPen(Qt::NoPen));
        p_.setBrush(s_.LabelTrans ? QBrush(Qt::NoBrush) : QBrush(scene_.LabelColor));
        p_.drawRect(label.Box);
        // A font colour that was not set is invalid and falls back to black.
        p_.setPen(s_.LabelFont.Color.isValid() ? s_.LabelFont.Color : QColor(Qt::black));
        p_.drawText(label.Box, Qt::AlignCenter, label.Text);
    }
}

} // namespace

QColor ChartSeriesColor(int Index)
{
    static const QColor colors[] = {QColor(255, 0, 0),   QColor(0, 128, 0),   QColor(255, 255, 0), QColor(0, 0, 255),
                                    QColor(255, 128, 0), QColor(128, 128, 128), QColor(255, 0, 255),
                                    QColor(0, 128, 128), QColor(0, 0, 128),   QColor(128, 0, 0),   QColor(0, 255, 0),
                                    QColor(128, 128, 0), QColor(128, 0, 128), QColor(192, 192, 192)};
    // The 14 colours repeat, so index 14 is red again like index 0. Index must not be negative, as
    // % would keep the sign and read before the array.
    return colors[Index % int(std::size(colors))];
}

void DrawChart(QPainter& Painter, const QRectF& Target, const QSizeF& Size, const TChartScene& Scene)
{
    // Nothing can be drawn into an empty target, and an empty Size would mean dividing by 0 in the
    // scale below.
    if (Size.isEmpty() || Target.isEmpty()) {
        return;
    }
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setRenderHint(QPainter::TextAntialiasing);
    // The clip is set before the painter is moved and scaled, because Target is given in the
    // painter's own coordinates.
    Painter.setClipRect(Target);
    Painter.translate(Target.topLeft());
    // Width and height scale separately: a 400 by 300 canvas on a 1600 by 1200 target grows 4
    // times, fonts and line widths included, while a target of other proportions stretches the
    // picture.
    Painter.scale(Target.width() / Size.width(), Target.height() / Size.height());
    TSceneDrawing(Painter, Size, Scene).paint();
    // Gives the caller back its clip, transform, font, pen and brush, all of which the drawing
    // changes.
    Painter.restore();
}
