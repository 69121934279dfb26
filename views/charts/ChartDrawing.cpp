#include "ChartDrawing.h"

#include "ChartLogic.h"
#include "ChartSeries.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QHorizontalPercentBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLineSeries>
#include <QLinearGradient>
#include <QPercentBarSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>

namespace {

// The plain bar colours, taken in turn.
QColor seriesColor(int Index)
{
    static const QColor colors[] = {QColor(255, 0, 0),   QColor(0, 128, 0),   QColor(255, 255, 0), QColor(0, 0, 255),
                                    QColor(255, 128, 0), QColor(128, 128, 128), QColor(255, 0, 255),
                                    QColor(0, 128, 128), QColor(0, 0, 128),   QColor(128, 0, 0),   QColor(0, 255, 0),
                                    QColor(128, 128, 0), QColor(128, 0, 128), QColor(192, 192, 192)};
    return colors[Index % int(std::size(colors))];
}

QStringList categories(const TChartPlan& Plan)
{
    QStringList labels;
    if (!Plan.Series.isEmpty()) {
        for (const TChartPoint& point : Plan.Series.first().Points) {
            labels.append(point.Label);
        }
    }
    return labels;
}

QAbstractBarSeries* newBarSeries(bool Horizontal, int Stacked)
{
    if (Stacked == csStacked) {
        return Horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries) : new QStackedBarSeries;
    }
    if (Stacked == csStacked100) {
        return Horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalPercentBarSeries) : new QPercentBarSeries;
    }
    return Horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries) : new QBarSeries;
}

void labelBars(QAbstractBarSeries& Series, const TChartSettings& s)
{
    Series.setLabelsVisible(s.Markers);
    Series.setLabelsFormat(QStringLiteral("@value"));
    Series.setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    for (QBarSet* set : Series.barSets()) {
        set->setLabelFont(s.LabelFont.Font);
        set->setLabelColor(s.LabelFont.Color);
    }
}

// Bars, one set per series; a single series gets a set per point, stacked
// so that each bar keeps its place and has its own colour.
QAbstractSeries* barSeries(const TChartPlan& Plan, const TChartSettings& s, bool Horizontal)
{
    if (Plan.PointColors) {
        QAbstractBarSeries* series = newBarSeries(Horizontal, csStacked);
        const QList<TChartPoint>& points = Plan.Series.first().Points;
        for (int i = 0; i < points.size(); ++i) {
            auto* set = new QBarSet(points.at(i).Label);
            set->setColor(seriesColor(i));
            for (int j = 0; j < points.size(); ++j) {
                set->append(i == j ? points.at(i).Value : 0.0);
            }
            series->append(set);
        }
        labelBars(*series, s);
        return series;
    }
    QAbstractBarSeries* series = newBarSeries(Horizontal, s.Stacked);
    for (int k = 0; k < Plan.Series.size(); ++k) {
        auto* set = new QBarSet(Plan.Series.at(k).Title);
        set->setColor(seriesColor(k));
        for (const TChartPoint& point : Plan.Series.at(k).Points) {
            set->append(point.Value);
        }
        series->append(set);
    }
    labelBars(*series, s);
    return series;
}

QLineSeries* lineOf(const QList<double>& Values, bool Stairs)
{
    auto* line = new QLineSeries;
    for (int i = 0; i < Values.size(); ++i) {
        if (Stairs && i > 0) {
            line->append(i, Values.at(i - 1));
        }
        line->append(i, Values.at(i));
    }
    return line;
}

QList<double> valuesOf(const TChartSeriesData& Series)
{
    QList<double> values;
    for (const TChartPoint& point : Series.Points) {
        values.append(point.Value);
    }
    return values;
}

void labelLine(QXYSeries& Series, const TChartSettings& s)
{
    Series.setPointLabelsVisible(s.Markers);
    Series.setPointLabelsFormat(QStringLiteral("@yPoint"));
    Series.setPointLabelsFont(s.LabelFont.Font);
    Series.setPointLabelsColor(s.LabelFont.Color);
    Series.setPointLabelsClipping(true);
}

// Areas, stacked (to 100 % with Stacked 3) when Stacked asks for it.
QList<QAbstractSeries*> areaSeries(const TChartPlan& Plan, const TChartSettings& s)
{
    const int count = int(categories(Plan).size());
    QList<double> totals(count, 0.0);
    if (s.Stacked == csStacked100) {
        for (const TChartSeriesData& series : Plan.Series) {
            for (int i = 0; i < count; ++i) {
                totals[i] += series.Points.value(i).Value;
            }
        }
    }
    QList<QAbstractSeries*> result;
    QList<double> base(count, 0.0);
    for (int k = 0; k < Plan.Series.size(); ++k) {
        QList<double> upper = valuesOf(Plan.Series.at(k));
        upper.resize(count);
        for (int i = 0; i < count; ++i) {
            if (s.Stacked == csStacked100) {
                upper[i] = totals[i] == 0 ? 0 : upper[i] * 100.0 / totals[i];
            }
            if (s.Stacked >= csStacked) {
                upper[i] += base[i];
            }
        }
        QLineSeries* upperLine = lineOf(upper, false);
        QLineSeries* lowerLine = s.Stacked >= csStacked ? lineOf(base, false) : nullptr;
        auto* area = new QAreaSeries(upperLine, lowerLine);
        area->setName(Plan.Series.at(k).Title);
        QColor color = seriesColor(k);
        if (s.Stacked < csStacked) {
            color.setAlpha(170);
        }
        area->setColor(color);
        area->setPointLabelsVisible(s.Markers);
        area->setPointLabelsFont(s.LabelFont.Font);
        area->setPointLabelsColor(s.LabelFont.Color);
        result.append(area);
        if (s.Stacked >= csStacked) {
            base = upper;
        }
    }
    return result;
}

QPieSeries* pieSeries(const TChartPlan& Plan, const TChartSettings& s)
{
    auto* pie = new QPieSeries;
    if (Plan.Series.isEmpty()) {
        return pie;
    }
    int i = 0;
    for (const TChartPoint& point : Plan.Series.first().Points) {
        QPieSlice* slice = pie->append(point.Label + u' ' + QString::number(point.Value, 'g', 15), point.Value);
        slice->setColor(seriesColor(i++));
        slice->setLabelVisible(s.Markers);
        slice->setLabelFont(s.LabelFont.Font);
        slice->setLabelColor(s.LabelFont.Color);
    }
    return pie;
}

} // namespace

void DrawChartPlan(QChart& Chart, const TChartPlan& Plan, const TChartSettings& s, const QString& ValueTitle)
{
    Chart.removeAllSeries();
    for (QAbstractAxis* axis : Chart.axes()) {
        Chart.removeAxis(axis);
        delete axis;
    }
    QList<QAbstractSeries*> series;
    switch (s.ChartType) {
    case ckPie:
        series.append(pieSeries(Plan, s));
        break;
    case ckArea:
        series = areaSeries(Plan, s);
        break;
    case ckLine:
        for (int k = 0; k < Plan.Series.size(); ++k) {
            QLineSeries* line = lineOf(valuesOf(Plan.Series.at(k)), s.LineStairs);
            line->setName(Plan.Series.at(k).Title);
            line->setPen(QPen(seriesColor(k), 2));
            line->setPointsVisible(s.LinePoints);
            labelLine(*line, s);
            series.append(line);
        }
        break;
    default:
        series.append(barSeries(Plan, s, s.ChartType == ckBar));
        break;
    }
    for (QAbstractSeries* one : series) {
        Chart.addSeries(one);
    }
    if (s.ChartType == ckPie) {
        return;
    }
    auto* labels = new QBarCategoryAxis;
    labels->append(categories(Plan));
    auto* values = new QValueAxis;
    values->setTitleText(ValueTitle);
    values->setLabelFormat(TChartLogic::ValueLabelFormat(s.Stacked));
    values->setMinorTickCount(0);
    const bool horizontal = s.ChartType == ckBar;
    QAbstractAxis* left = horizontal ? static_cast<QAbstractAxis*>(labels) : values;
    QAbstractAxis* bottom = horizontal ? static_cast<QAbstractAxis*>(values) : labels;
    labels->setTitleText(Plan.LabelAxisTitle);
    left->setGridLineVisible(s.HorzLines);
    bottom->setGridLineVisible(s.VertLines);
    Chart.addAxis(left, Qt::AlignLeft);
    Chart.addAxis(bottom, Qt::AlignBottom);
    for (QAbstractSeries* one : series) {
        one->attachAxis(left);
        one->attachAxis(bottom);
    }
    if (s.ChartType == ckArea || s.ChartType == ckLine) {
        // Areas and lines run from the first label to the last, and the
        // value axis spans every series (it would follow the first only).
        labels->setRange(labels->categories().value(0), labels->categories().value(labels->count() - 1));
        double low = 0;
        double high = 0;
        for (QAbstractSeries* one : series) {
            auto* area = qobject_cast<QAreaSeries*>(one);
            auto* xy = area != nullptr ? static_cast<QXYSeries*>(area->upperSeries()) : qobject_cast<QXYSeries*>(one);
            for (const QPointF& point : xy->points()) {
                low = std::min(low, point.y());
                high = std::max(high, point.y());
            }
        }
        values->setRange(low, high > low ? high : low + 1);
    }
    if (s.Stacked != csStacked100) {
        values->applyNiceNumbers();
    }
    for (QAbstractAxis* axis : {left, bottom}) {
        axis->setVisible(s.AxisVisible);
    }
}

void ApplyChartLook(QChart& Chart, const TChartSettings& s, const QString& Title)
{
    if (s.Gradient) {
        QLinearGradient gradient;
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        switch (s.GradientDirection) {
        case gdTopBottom:
            gradient.setStart(0, 0);
            gradient.setFinalStop(0, 1);
            break;
        case gdLeftRight:
            gradient.setStart(0, 0);
            gradient.setFinalStop(1, 0);
            break;
        case gdRightLeft:
            gradient.setStart(1, 0);
            gradient.setFinalStop(0, 0);
            break;
        default:
            gradient.setStart(0, 1);
            gradient.setFinalStop(0, 0);
            break;
        }
        gradient.setColorAt(0, s.GradientStart);
        gradient.setColorAt(1, s.GradientEnd);
        Chart.setBackgroundBrush(gradient);
    } else {
        Chart.setBackgroundBrush(Qt::white);
    }
    // The light yellow wall behind the plot, framed when ShowFrame.
    const bool wall = s.ChartType != ckPie && s.ShowFrame;
    Chart.setPlotAreaBackgroundVisible(wall);
    Chart.setPlotAreaBackgroundBrush(QColor(255, 255, 128));
    Chart.setPlotAreaBackgroundPen(wall ? QPen(Qt::black) : QPen(Qt::NoPen));
    Chart.setTitleFont(s.TitleFont.Font);
    Chart.setTitleBrush(s.TitleFont.Color.isValid() ? s.TitleFont.Color : QColor(Qt::black));
    Chart.setTitle(s.TitleVisible ? Title.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) : QString());
    Chart.legend()->setVisible(s.Legend);
    Chart.legend()->setAlignment(Qt::AlignRight);
    Chart.legend()->setReverseMarkers(true);
}
