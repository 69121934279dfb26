// Bars side by side in 3D, in plain numbers: at every depth the dialog
// allows and in every bar style, the bars of one category stay apart, a
// cylinder shows its round end, and each value label stays in its own
// bar's row. The value labels of every chart with axes: with many series
// in a small plot every label shown lies inside the plot and on no other,
// the largest values keeping theirs; with one series none is left out.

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

// Series owners over six priorities, values of both signs.
TChartPlan ownersOverSixPriorities(int Series)
{
    TChartPlan plan;
    for (int k = 0; k < Series; ++k) {
        TChartSeriesData series{QStringLiteral("Owner %1").arg(k + 1), {}};
        for (int i = 0; i < 6; ++i) {
            const double value = (k * 7 + i * 5) % 17 + 1;
            series.Points.append({QStringLiteral("%1-Level").arg(i + 1), k == 1 && i == 2 ? -value : value});
        }
        plan.Series.append(series);
    }
    return plan;
}

// A side-by-side chart of Plan as Type with depth Percent and bar style
// Style, laid out on Plot (by default the plot of a 600 x 400 window).
struct SideBySide {
    TChartSettings settings;
    TChartData data;
    TAxesLayout layout;

    SideBySide(int Type, int Percent, TBarStyle Style, const TChartPlan& Plan = ownersOverPriorities(),
               const QRectF& Plot = QRectF(8, 30, 460, 350))
    {
        settings = DefaultChartSettings();
        settings.ChartType = Type;
        settings.Stacked = csSideBySide;
        settings.Percent3D = Percent;
        settings.BarStyle = Style;
        settings.Markers = true;
        data = ChartDataOf(Plan, Type, csSideBySide, true);
        const QFontMetricsF metrics(QFont(QStringLiteral("Liberation Sans"), 8));
        layout = LayoutAxes(Plot, data, settings, TAxesRoom{metrics, metrics, true, true});
    }

    // The bar's faces as drawn.
    QList<TShownFace> faces(int Series, int Category) const
    {
        const TBarPlace place = PlaceBar(layout, data, Series, Category, true);
        QList<TShownFace> shown;
        for (const TSolid& solid :
             BarSolids(settings.BarStyle, place.Rect, layout.Horizontal, place.Negative, place.Z0, place.Z1)) {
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

// However deep the chart and however many the series, the staircase of a
// category's bars, depth and all, stays in the category's own slot: no bar
// runs into the next category's rows (or columns).
TEST(ChartBarDepth, SideBySideBarsStayInTheirCategorysSlot)
{
    for (const QSizeF window : {QSizeF(480, 320), QSizeF(600, 400)}) {
        for (int series : {1, 3, 7, 12}) {
            for (int type : {ckBar, ckColumn}) {
                for (int percent : {0, 15, 50, 100}) {
                    for (TBarStyle style : kStyles) {
                        SCOPED_TRACE(QStringLiteral("%1 x %2, %3 series, type %4, depth %5, style %6")
                                         .arg(window.width())
                                         .arg(window.height())
                                         .arg(series)
                                         .arg(type)
                                         .arg(percent)
                                         .arg(style)
                                         .toStdString());
                        const SideBySide chart(type, percent, style, ownersOverSixPriorities(series),
                                               QRectF(8, 30, window.width() - 140, window.height() - 50));
                        const bool horizontal = chart.layout.Horizontal;
                        QList<QPainterPath> categories;
                        for (int i = 0; i < 6; ++i) {
                            const double middle = chart.layout.CategoryAt(i);
                            QPainterPath all;
                            all.setFillRule(Qt::WindingFill);
                            for (int k = 0; k < series; ++k) {
                                const QPainterPath bar = chart.outline(k, i);
                                const QRectF box = bar.boundingRect();
                                const double low = horizontal ? box.top() : box.left();
                                const double high = horizontal ? box.bottom() : box.right();
                                EXPECT_GE(low, middle - chart.layout.Slot / 2 - 1e-6)
                                    << "category " << i << ", series " << k;
                                EXPECT_LE(high, middle + chart.layout.Slot / 2 + 1e-6)
                                    << "category " << i << ", series " << k;
                                all.addPath(bar);
                            }
                            categories.append(all.simplified());
                        }
                        for (int i = 0; i + 1 < 6; ++i) {
                            EXPECT_LT(areaOf(categories.at(i).intersected(categories.at(i + 1))), 1.0)
                                << "categories " << i << " and " << i + 1;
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
                const QPointF deep = chart.layout.Offset * (place.Z1 - place.Z0);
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
    for (const TChartPlan& plan : {ownersOverPriorities(), ownersOverSixPriorities(7)}) {
        const int series = int(plan.Series.size());
        for (int percent : {15, 30, 50, 100}) {
            SCOPED_TRACE(QStringLiteral("%1 series, depth %2").arg(series).arg(percent).toStdString());
            const SideBySide chart(ckBar, percent, bsRectangle, plan);
            for (int i = 0; i < chart.data.CategoryCount(); ++i) {
                QList<std::pair<double, double>> rows;
                for (int k = 0; k < series; ++k) {
                    const TBarPlace place = PlaceBar(chart.layout, chart.data, k, i, true);
                    const double lift = chart.layout.Offset.y();
                    // The bar's end as drawn: from its front bottom to its back top.
                    rows.append({place.Rect.top() + lift * place.Z1, place.Rect.bottom() + lift * place.Z0});
                }
                for (int k = 0; k < series; ++k) {
                    const TBarPlace place = PlaceBar(chart.layout, chart.data, k, i, true);
                    const QString text = FormatChartValue(chart.data.Cells.at(k).at(i).Value, false);
                    const TLabelPlace label =
                        PlaceValueLabel(place.LabelAnchor, place.Direction, chart.settings.LabelPosition,
                                        QSizeF(metrics.horizontalAdvance(text) + 6, metrics.height() + 2));
                    const double middle = label.Box.center().y();
                    for (int j = 0; j < series; ++j) {
                        const bool inside = middle >= rows.at(j).first && middle <= rows.at(j).second;
                        EXPECT_EQ(inside, j == k) << "category " << i << ", label of series " << k << ", row of " << j;
                    }
                }
            }
        }
    }
}

TEST(ChartAxesLabels, ShownLabelsLieInsideThePlotApartTheLargestKept)
{
    const QFontMetricsF metrics(QFont(QStringLiteral("Liberation Sans"), 8));
    const char* kinds[] = {"area", "bar", "column", "line"};
    for (int type : {ckBar, ckColumn, ckLine, ckArea}) {
        for (bool deep : {false, true}) {
            for (int series : {1, 3, 7, 12}) {
                // A long arrow takes labels past the plot's edge, to be moved back inside it.
                for (const auto& [window, arrow] : {std::pair(QSizeF(480, 320), 16), std::pair(QSizeF(600, 400), 16),
                                                    std::pair(QSizeF(600, 400), 90)}) {
                    SCOPED_TRACE(QStringLiteral("%1, 3D %2, %3 series, %4 x %5, arrow %6")
                                     .arg(QString::fromLatin1(kinds[type]))
                                     .arg(deep)
                                     .arg(series)
                                     .arg(window.width())
                                     .arg(window.height())
                                     .arg(arrow)
                                     .toStdString());
                    TChartSettings settings = DefaultChartSettings();
                    settings.ChartType = type;
                    settings.Stacked = csSideBySide;
                    settings.Chart3D = deep;
                    settings.Percent3D = 50;
                    settings.Markers = true;
                    settings.LabelPosition = arrow;
                    const TChartPlan plan = ownersOverSixPriorities(series);
                    const TChartData data = ChartDataOf(plan, type, csSideBySide, deep);
                    // The plot a window of this size leaves: below the title, left of the legend.
                    const QRectF plot(8, 30, window.width() * 0.75 - 20, window.height() - 38);
                    const TAxesLayout layout =
                        LayoutAxes(plot, data, settings, TAxesRoom{metrics, metrics, true, true});
                    const QList<TAxesLabel> labels = AxesValueLabels(layout, data, settings, metrics, plot);
                    for (int a = 0; a < labels.size(); ++a) {
                        EXPECT_TRUE(plot.contains(labels.at(a).Box)) << labels.at(a).Text.toStdString();
                        // The arrow still reaches its label.
                        EXPECT_TRUE(labels.at(a).Box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(labels.at(a).Arrow.p2()));
                        for (int b = a + 1; b < labels.size(); ++b) {
                            EXPECT_FALSE(labels.at(a).Box.intersects(labels.at(b).Box))
                                << labels.at(a).Text.toStdString() << " on " << labels.at(b).Text.toStdString();
                        }
                    }
                    QStringList texts;
                    for (const TAxesLabel& label : labels) {
                        texts.append(label.Text);
                    }
                    // Alone, a series' labels are all shown; the largest value always is.
                    if (series == 1) {
                        EXPECT_EQ(labels.size(), 6);
                    }
                    double largest = 0;
                    for (const TChartSeriesData& s : plan.Series) {
                        for (const TChartPoint& p : s.Points) {
                            largest = std::max(largest, std::abs(p.Value));
                        }
                    }
                    EXPECT_TRUE(texts.contains(FormatChartValue(largest, false)));
                    EXPECT_GE(labels.size(), std::min(6, 2 * series));
                }
            }
        }
    }
}

} // namespace
