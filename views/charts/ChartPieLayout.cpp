#include "ChartPieLayout.h"

#include "ChartSettings.h"

#include <QFontMetricsF>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

// The part of the pie a label may not cover: the top, and in 3D the side
// band below it.
bool coversPie(const QRectF& Box, const TPieGeometry& Pie)
{
    auto hitsEllipse = [&Box](const QRectF& Ellipse) {
        const QPointF c = Ellipse.center();
        const double rx = Ellipse.width() / 2;
        const double ry = Ellipse.height() / 2;
        if (rx <= 0 || ry <= 0) {
            return false;
        }
        // The point of the box nearest the middle lies inside the ellipse.
        const double dx = (std::clamp(c.x(), Box.left(), Box.right()) - c.x()) / rx;
        const double dy = (std::clamp(c.y(), Box.top(), Box.bottom()) - c.y()) / ry;
        return dx * dx + dy * dy < 1;
    };
    if (hitsEllipse(Pie.Top)) {
        return true;
    }
    return Pie.Band > 0
        && (hitsEllipse(Pie.Top.translated(0, Pie.Band))
            || Box.intersects(QRectF(Pie.Top.left(), Pie.Top.center().y(), Pie.Top.width(), Pie.Band)));
}

// The point of the pie's edge at Angle, on the band's lower edge below the middle.
QPointF edgePoint(const TPieGeometry& Pie, double Angle)
{
    QPointF point = PointOnEllipse(Pie.Top, Angle);
    if (std::sin(qDegreesToRadians(Angle)) < 0) {
        point.ry() += Pie.Band;
    }
    return point;
}

// The text of a label: Label, a blank and Value, the label cut so that
// the box is no wider than Widest.
QString fittedText(const QString& Label, const QString& Value, double Widest, const QFontMetricsF& Metrics)
{
    const QString text = Label + u' ' + Value;
    if (ValueLabelSize(text, Metrics).width() <= Widest) {
        return text;
    }
    const double forLabel = Widest - ValueLabelSize(u' ' + Value, Metrics).width();
    return Metrics.elidedText(Label, Qt::ElideRight, std::max(0.0, forLabel)) + u' ' + Value;
}

// Where a label may go, in the order tried: Ideal (beside its slice), then
// moved up or down half a line (Step) at a time, where it is and, for
// labels outside the pie, in Column beside the pie on its side.
QList<QRectF> candidateBoxes(const QRectF& Ideal, const QRectF& Column, bool Outside, double Step, double Reach)
{
    QList<QRectF> candidates{Ideal};
    if (Outside) {
        candidates.append(Column);
    }
    for (double shift = Step; shift <= Reach; shift += Step) {
        for (double way : {1.0, -1.0}) {
            candidates.append(Ideal.translated(0, way * shift));
            if (Outside) {
                candidates.append(Column.translated(0, way * shift));
            }
        }
    }
    return candidates;
}

} // namespace

TPieLayout LayoutPie(const QRectF& Area, const QList<TPieSlice>& Slices, const QStringList& Labels,
                     const QStringList& Values, const QFontMetricsF& Metrics, const TChartSettings& Settings)
{
    TPieLayout layout;
    if (!Settings.Markers || Slices.isEmpty()) {
        layout.Pie = PieGeometry(Area, Settings.PieCircle, Settings.Chart3D, Settings.Percent3D);
        return layout;
    }
    const int length = Settings.LabelPosition;
    const bool outside = length >= 0;
    const double reach = std::max(0, length);
    const double gap = 4;
    const double height = ValueLabelSize(QString(), Metrics).height();
    double widest = 0;
    for (int i = 0; i < Slices.size(); ++i) {
        widest = std::max(widest, ValueLabelSize(Labels.value(i) + u' ' + Values.value(i), Metrics).width());
    }
    // Room round the pie for the labels and their arrows; the pie keeps at
    // least 40 % of the width and half the height, and labels wider than
    // the room left beside it are cut.
    QRectF pieArea = Area;
    if (outside) {
        const double across = std::min(widest + reach + gap, Area.width() * 0.3);
        const double down = std::min(height + reach + gap, Area.height() * 0.25);
        pieArea = Area.adjusted(across, down, -across, -down);
    }
    layout.Pie = PieGeometry(pieArea, Settings.PieCircle, Settings.Chart3D, Settings.Percent3D);
    const TPieGeometry& pie = layout.Pie;
    const double beside = outside ? std::max(pie.Top.left() - Area.left(), Area.right() - pie.Top.right()) - reach - gap
                                  : pie.Top.width() / 2;
    const double widestShown = std::min(Area.width(), std::max(beside, 40.0));

    // The largest slices are placed first: when not all labels fit, the
    // smallest slices' go.
    QList<int> order;
    for (int i = 0; i < Slices.size(); ++i) {
        order.append(i);
    }
    std::stable_sort(order.begin(), order.end(), [&Slices](int a, int b) {
        return std::abs(Slices.at(a).From - Slices.at(a).To) > std::abs(Slices.at(b).From - Slices.at(b).To);
    });
    QList<QRectF> taken;
    for (int i : order) {
        const QString text = fittedText(Labels.value(i), Values.value(i), widestShown, Metrics);
        const QSizeF size = ValueLabelSize(text, Metrics);
        const double middle = (Slices.at(i).From + Slices.at(i).To) / 2;
        const QPointF anchor = edgePoint(pie, middle);
        const QRectF ideal =
            PlaceValueLabel(anchor, PointOnEllipse(pie.Top, middle) - pie.Top.center(), length, size).Box;
        const bool right = std::cos(qDegreesToRadians(middle)) >= 0;
        const QRectF column(QPointF(right ? pie.Top.right() + reach : pie.Top.left() - reach - size.width(),
                                    anchor.y() - size.height() / 2),
                            size);
        for (const QRectF& candidate : candidateBoxes(ideal, column, outside, height / 2, Area.height())) {
            const QRectF box = MovedInside(candidate, Area);
            if (LiesOnAny(box, taken) || (outside && coversPie(box, pie))) {
                continue;
            }
            taken.append(box);
            const QPointF end(std::clamp(anchor.x(), box.left(), box.right()),
                              std::clamp(anchor.y(), box.top(), box.bottom()));
            layout.Labels.append(TPieLabel{i, text, box, QLineF(anchor, end)});
            break;
        }
    }
    return layout;
}
