// Bars side by side in 3D, in plain numbers: at every depth the dialog
// allows and in every bar style, the bars of one category stay apart, a
// cylinder shows its round end, and each value label stays in its own
// bar's row.

#include "views/charts/ChartAxesLayout.h"
#include "views/charts/ChartData.h"
#include "views/charts/ChartSettings.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace {

// Three owners over four priorities, as the chart window first shows them.
TChartPlan ownersOverPriorities()
{
    TChartPlan plan;
    const QList<QList<double>> counts{{16, 9, 4, 12}, {7, 14, 11, 3}, {5, 8, 15, 10}};
    for (int k = 0; k < counts.size(); ++k) {
        TChartSeriesData series{QStringLiteral("Owner %1").arg(k + 1), {}};
        for (int i = 0; i < counts.at(k).size(); ++i) {
            series.Points.append({QStringLiteral("%1-Level").arg(i + 1), counts.at(k).at(i)});
        }
        plan.Series.append(series);
    }
    return plan;
}

// A side-by-side chart of Type with depth Percent and bar style Style, laid
// out on the plot of a 600 x 400 window.
struct SideBySide {
    TChartSettings settings;
    TChartData data;
    TAxesLayout layout;

    SideBySide(int Type, int Percent, TBarStyle Style)
    {
        settings = DefaultChartSettings();
        settings.ChartType = Type;
        settings.Stacked = csSideBySide;
        settings.Percent3D = Percent;
        settings.BarStyle = Style;
        settings.Markers = true;
        data = ChartDataOf(ownersOverPriorities(), Type, csSideBySide, true);
        const QFontMetricsF metrics(QFont(QStringLiteral("Liberation Sans"), 8));
        layout = LayoutAxes(QRectF(8, 30, 460, 350), data, settings, TAxesRoom{metrics, metrics, true, true});
    }

    // The bar's faces as drawn.
    QList<TShownFace> faces(int Series, int Category) const
    {
        const TBarPlace place = PlaceBar(layout, data, Series, Category, true);
        QList<TShownFace> shown;
        for (const TSolid& solid : BarSolids(settings.BarStyle, place.Rect, layout.Horizontal, place.Negative,
                                             data.ZFrom(Series), data.ZTo(Series))) {
            shown += ShownFaces(solid, layout.Offset);
        }
        return shown;
    }

    QPainterPath outline(int Series, int Category) const
    {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (const TShownFace& face : faces(Series, Category)) {
            path.addPolygon(face.Polygon);
            path.closeSubpath();
        }
        return path.simplified();
    }
};

double areaOf(const QPainterPath& path)
{
    double area = 0;
    for (const QPolygonF& polygon : path.toFillPolygons()) {
        double twice = 0;
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            const QPointF& a = polygon.at(i);
            const QPointF& b = polygon.at((i + 1) % polygon.size());
            twice += a.x() * b.y() - b.x() * a.y();
        }
        area += std::abs(twice) / 2;
    }
    return area;
}

const TBarStyle kStyles[] = {bsRectangle, bsPyramid, bsInvPyramid, bsCylinder, bsEllipse, bsArrow, bsRectGradient};

// No bar of a category covers another of the same category: each has its
// own place across the slot and its own slice of the depth.
TEST(ChartBarDepth, SideBySideBarsOfACategoryStayApartAtEveryDepth)
{
    for (int type : {ckBar, ckColumn}) {
        for (int percent : {15, 50, 100}) {
            for (TBarStyle style : kStyles) {
                SCOPED_TRACE(
                    QStringLiteral("type %1, depth %2, style %3").arg(type).arg(percent).arg(style).toStdString());
                const SideBySide chart(type, percent, style);
                for (int i = 0; i < 4; ++i) {
                    for (int a = 0; a < 3; ++a) {
                        for (int b = a + 1; b < 3; ++b) {
                            const double shared = areaOf(chart.outline(a, i).intersected(chart.outline(b, i)));
                            EXPECT_LT(shared, 1.0) << "category " << i << ", series " << a << " and " << b;
                        }
                    }
                }
            }
        }
    }
}

// A cylinder shows its round end: a face of many corners that fills most
// of the parallelogram of the bar's width and its slice of the depth.
TEST(ChartBarDepth, SideBySideCylindersShowTheirRoundEnd)
{
    for (int type : {ckBar, ckColumn}) {
        for (int percent : {5, 15, 50, 100}) {
            SCOPED_TRACE(QStringLiteral("type %1, depth %2").arg(type).arg(percent).toStdString());
            const SideBySide chart(type, percent, bsCylinder);
            for (int k = 0; k < 3; ++k) {
                const TBarPlace place = PlaceBar(chart.layout, chart.data, k, 0, true);
                const double across = chart.layout.Horizontal ? place.Rect.height() : place.Rect.width();
                const QPointF deep = chart.layout.Offset * (chart.data.ZTo(k) - chart.data.ZFrom(k));
                // The end's parallelogram: across the bar, and its slice of the depth.
                const double frame = across * std::abs(chart.layout.Horizontal ? deep.x() : deep.y());
                double end = 0;
                for (const TShownFace& face : chart.faces(k, 0)) {
                    if (face.Polygon.size() >= 20) {
                        QPainterPath path;
                        path.addPolygon(face.Polygon);
                        end = std::max(end, areaOf(path));
                    }
                }
                EXPECT_GT(end, 0.6 * frame) << "series " << k;
            }
        }
    }
}

// Each value label of horizontal bars in 3D lies in its own bar's row: its
// middle between the drawn bottom and top of that bar, and of no other bar
// of the category.
TEST(ChartBarDepth, EachValueLabelOfBarsInDepthSitsInItsOwnBarsRow)
{
    const QFontMetricsF metrics(QFont(QStringLiteral("Liberation Sans"), 8));
    for (int percent : {15, 30, 50, 100}) {
        SCOPED_TRACE(QStringLiteral("depth %1").arg(percent).toStdString());
        const SideBySide chart(ckBar, percent, bsRectangle);
        for (int i = 0; i < 4; ++i) {
            QList<std::pair<double, double>> rows;
            for (int k = 0; k < 3; ++k) {
                const TBarPlace place = PlaceBar(chart.layout, chart.data, k, i, true);
                const double lift = chart.layout.Offset.y();
                // The bar's end as drawn: from its front bottom to its back top.
                rows.append(
                    {place.Rect.top() + lift * chart.data.ZTo(k), place.Rect.bottom() + lift * chart.data.ZFrom(k)});
            }
            for (int k = 0; k < 3; ++k) {
                const TBarPlace place = PlaceBar(chart.layout, chart.data, k, i, true);
                const QString text = FormatChartValue(chart.data.Cells.at(k).at(i).Value, false);
                const TLabelPlace label =
                    PlaceValueLabel(place.LabelAnchor, place.Direction, chart.settings.LabelPosition,
                                    QSizeF(metrics.horizontalAdvance(text) + 6, metrics.height() + 2));
                const double middle = label.Box.center().y();
                for (int j = 0; j < 3; ++j) {
                    const bool inside = middle >= rows.at(j).first && middle <= rows.at(j).second;
                    EXPECT_EQ(inside, j == k) << "category " << i << ", label of series " << k << ", row of " << j;
                }
            }
        }
    }
}

} // namespace
