/*
 * Turns plot sizes, values and label texts into polygons, boxes and scales ready for a painter;
 * nothing here draws or keeps state. For a bar, DepthOffset gives the shift of the back plane,
 * BarSolids builds the solids in (x, y, z), and ShownFaces drops the hidden faces, projects the
 * rest and gives each a light factor of the kind ShadeColor takes. The offset used to project a
 * solid must be the one the rest of the plot is drawn with, or the planes no longer meet. Pies use
 * no solids: the ellipse and band height from PieGeometry feed PointOnEllipse and PieBandPolygons.
 * The remaining functions lay out labels, axis steps and the legend, each independent of the
 * others.
 */
#include "ChartGeometry.h"

#include "platform/sys/FloatText.h"

#include <QFontMetricsF>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

// Newell's normal of a polygon: right for any planar polygon, also when
// some corners fall together.
QVector3D normalOf(const QList<QVector3D>& Face)
{
    // The length comes out as twice the face's area, so a face whose corners collapse to a line or
    // point gives a vector near zero. The sign follows the winding: (0,0), (1,0), (1,1), (0,1) at
    // z 0 gives (0, 0, 2), and the reverse order gives (0, 0, -2).
    QVector3D n;
    for (qsizetype i = 0; i < Face.size(); ++i) {
        const QVector3D& a = Face.at(i);
        const QVector3D& b = Face.at((i + 1) % Face.size());
        n += QVector3D((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                       (a.x() - b.x()) * (a.y() + b.y()));
    }
    return n;
}

QVector3D centreOf(const QList<QVector3D>& Points)
{
    // The mean of the corners, not the centroid of the area; for a convex shape it still lies
    // inside, which is what the outward test in ShownFaces needs.
    QVector3D sum;
    for (const QVector3D& p : Points) {
        sum += p;
    }
    return Points.isEmpty() ? sum : sum / float(Points.size());
}

double areaOf(const QPolygonF& Polygon)
{
    // Shoelace formula; the absolute value makes it independent of the winding, which projection
    // can reverse.
    double twice = 0;
    for (qsizetype i = 0; i < Polygon.size(); ++i) {
        const QPointF& a = Polygon.at(i);
        const QPointF& b = Polygon.at((i + 1) % Polygon.size());
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2;
}

// A prism: Ring (a convex polygon) and its copy moved by Along, joined by
// a band of faces.
TSolid extrude(const QList<QVector3D>& Ring, const QVector3D& Along)
{
    // A ring of n corners gives n + 2 faces, so a rectangle gives 6. Both end faces keep the
    // ring's winding, so one of them points inwards; ShownFaces turns the normals itself and does
    // not rely on corner order.
    TSolid solid;
    QList<QVector3D> far;
    for (const QVector3D& p : Ring) {
        far.append(p + Along);
    }
    solid.append(Ring);
    solid.append(far);
    for (qsizetype i = 0; i < Ring.size(); ++i) {
        const qsizetype j = (i + 1) % Ring.size();
        solid.append({Ring.at(i), Ring.at(j), far.at(j), far.at(i)});
    }
    return solid;
}

// Corners round an ellipse of radii 0.5 about (0.5, 0.5), as (a, b) pairs.
QList<QPointF> roundRing(int Corners)
{
    // Starts at (1, 0.5) and does not repeat the first corner, because extrude closes the ring by
    // wrapping the index.
    QList<QPointF> ring;
    for (int i = 0; i < Corners; ++i) {
        const double t = 2 * M_PI * i / Corners;
        ring.append(QPointF(0.5 + 0.5 * std::cos(t), 0.5 + 0.5 * std::sin(t)));
    }
    return ring;
}

} // namespace

QPointF DepthOffset(const QSizeF& Size, bool On, int Percent)
{
    if (!On || Percent <= 0) {
        return QPointF(0, 0);
    }
    // Whole pixels, with y negative because it grows downwards: a 400 by 300 plot at 20 percent
    // gives 300 / 2 * 0.2 = 30, so (30, -30). Percentages above 100 count as 100.
    const double depth = std::round(std::min(Size.width(), Size.height()) / 2 * std::min(Percent, 100) / 100.0);
    return QPointF(depth, -depth);
}

QList<TShownFace> ShownFaces(const TSolid& Solid, const QPointF& Offset)
{
    QList<QVector3D> all;
    for (const QList<QVector3D>& face : Solid) {
        all.append(face);
    }
    // A point inside the convex solid, against which each face's outward side is decided.
    const QVector3D middle = centreOf(all);
    // Light is reckoned with the depth in pixels: the length of the offset,
    // or the solid's own size when it is drawn flat.
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const QVector3D& p : all) {
        minX = std::min(minX, double(p.x()));
        maxX = std::max(maxX, double(p.x()));
        minY = std::min(minY, double(p.y()));
        maxY = std::max(maxY, double(p.y()));
    }
    const double offsetLength = std::hypot(Offset.x(), Offset.y());
    const double depthScale = offsetLength > 0.5 ? offsetLength : std::max({maxX - minX, maxY - minY, 1.0});
    // Towards the viewer: the way the projection folds depth away, turned to the front.
    const QVector3D viewer(float(Offset.x()), float(Offset.y()), -1);
    // Light comes from the upper left front.
    const QVector3D light(-0.35f, -0.6f, -1);

    QList<TShownFace> shown;
    for (const QList<QVector3D>& face : Solid) {
        QVector3D n = normalOf(face);
        // Corners that fell together leave no direction to test or light, as with the sides of a
        // bar of zero height.
        if (n.length() < 1e-9f) {
            continue;
        }
        // Makes the normal point out of the solid. This holds only for convex solids, which is why
        // the arrow is built as two.
        if (QVector3D::dotProduct(n, centreOf(face) - middle) < 0) {
            n = -n;
        }
        // Drops faces turned away or seen edge-on; the limit scales with the normal's length so
        // that large and small faces are judged alike. With an offset of (30, -30) a box shows its
        // front, top and right faces; with no offset only the front.
        if (QVector3D::dotProduct(n, viewer) <= 1e-6f * n.length()) {
            continue;
        }
        TShownFace out;
        for (const QVector3D& p : face) {
            out.Polygon.append(QPointF(p.x() + p.z() * Offset.x(), p.y() + p.z() * Offset.y()));
        }
        // Slivers under a twentieth of a square pixel would add nothing visible.
        if (areaOf(out.Polygon) < 0.05) {
            continue;
        }
        // z runs from 0 to 1 while x and y are pixels. Stretching z by depthScale changes a
        // normal's direction to (x, y, z / depthScale), so slanted faces are lit as if the depth
        // were in pixels too.
        const QVector3D inPixels =
            QVector3D(n.x(), n.y(), float(n.z() / depthScale)).normalized();
        // The light vector is deliberately not of unit length: a front face (0, 0, -1) gets
        // exactly 0.45 + 0.55 = 1. A top face gets 0.45 + 0.55 * 0.6 = 0.78, a right side the
        // minimum of 0.45, and a face tilted towards the light slightly more than 1.
        out.Light = 0.45 + 0.55 * std::max(0.0f, QVector3D::dotProduct(inPixels, light));
        shown.append(out);
    }
    return shown;
}

QList<TSolid> BarSolids(TBarStyle Style, const QRectF& Front, bool Horizontal, bool Negative, double Z0, double Z1)
{
    // Front may arrive with a negative width or height; once normalised, Negative alone decides
    // which side is the base.
    const QRectF r = Front.normalized();
    // u runs from the base to the tip, v across the bar, z into the depth.
    auto at = [&](double u, double v, double z) {
        double x = 0;
        double y = 0;
        if (Horizontal) {
            x = Negative ? r.right() - u * r.width() : r.left() + u * r.width();
            y = r.top() + v * r.height();
        } else {
            x = r.left() + v * r.width();
            // For a column from y 50 to y 150, u = 0.25 lies at 125, or at 75 when Negative.
            y = Negative ? r.top() + u * r.height() : r.bottom() - u * r.height();
        }
        return QVector3D(float(x), float(y), float(z));
    };
    const double zm = (Z0 + Z1) / 2;
    // The mapping is linear, so these two edge vectors are the same from any corner and can move a
    // whole ring.
    const QVector3D deep = at(0, 0, Z1) - at(0, 0, Z0);
    const QVector3D along = at(1, 0, Z0) - at(0, 0, Z0);
    // Takes an outline in (u, v) on the front plane and pushes it back through the full depth.
    auto prism = [&](const QList<QPointF>& Uv) {
        QList<QVector3D> ring;
        for (const QPointF& p : Uv) {
            ring.append(at(p.x(), p.y(), Z0));
        }
        return extrude(ring, deep);
    };
    switch (Style) {
    case bsPyramid:
    case bsInvPyramid: {
        // The square sits at the base, or at the tip for the inverted style; the apex takes the
        // opposite end, in the middle of both width and depth.
        const double base = Style == bsPyramid ? 0 : 1;
        const QList<QVector3D> square{at(base, 0, Z0), at(base, 1, Z0), at(base, 1, Z1), at(base, 0, Z1)};
        const QVector3D apex = at(1 - base, 0.5, zm);
        TSolid solid{square};
        for (qsizetype i = 0; i < square.size(); ++i) {
            solid.append({square.at(i), square.at((i + 1) % square.size()), apex});
        }
        return {solid};
    }
    case bsCylinder: {
        QList<QVector3D> ring;
        for (const QPointF& p : roundRing(24)) {
            // The ring lies flat in the base plane, across the bar and into the depth, and is then
            // extruded from base to tip.
            ring.append(at(0, p.x(), Z0 + p.y() * (Z1 - Z0)));
        }
        return {extrude(ring, along)};
    }
    case bsEllipse:
        return {prism(roundRing(32))};
    case bsArrow: {
        const double length = Horizontal ? r.width() : r.height();
        const double across = Horizontal ? r.height() : r.width();
        // The head is 0.6 of the bar's breadth, as a share of its length: 40 across and 120 long
        // gives 24 / 120 = 0.2. A bar too short for that is all head, and the shaft is left out.
        const double head = length > 0 ? std::min(1.0, 0.6 * across / length) : 1.0;
        QList<TSolid> parts;
        if (head < 1) {
            parts.append(prism({{0, 0.25}, {1 - head, 0.25}, {1 - head, 0.75}, {0, 0.75}}));
        }
        // The part nearer the top or the right is drawn last: it hides the other's end.
        const TSolid tip = prism({{1 - head, 0}, {1, 0.5}, {1 - head, 1}});
        if (Negative) {
            parts.prepend(tip);
        } else {
            parts.append(tip);
        }
        return parts;
    }
    default:
        return {prism({{0, 0}, {1, 0}, {1, 1}, {0, 1}})};
    }
}

TPieGeometry PieGeometry(const QRectF& Area, bool Circle, bool On3D, int Percent)
{
    TPieGeometry pie;
    // The band is taken off the height first, so that the top face and the band below it fit in
    // Area together.
    pie.Band = On3D && Percent > 0 ? std::min(Area.width(), Area.height()) / 2 * std::min(Percent, 100) / 100.0 : 0;
    const double height = std::max(0.0, Area.height() - pie.Band);
    if (Circle) {
        const double d = std::min(Area.width(), height);
        // Centres the circle and its band as one shape: in an area 200 wide and 300 high at 50
        // percent the band is 50 and d is 200, leaving (300 - 200 - 50) / 2 = 25 above.
        pie.Top = QRectF(Area.center().x() - d / 2, Area.top() + (Area.height() - d - pie.Band) / 2, d, d);
    } else {
        pie.Top = QRectF(Area.left(), Area.top(), Area.width(), height);
    }
    return pie;
}

QPointF PointOnEllipse(const QRectF& Top, double Angle)
{
    const double t = qDegreesToRadians(Angle);
    // Sine is subtracted because y grows downwards, so 90 degrees is the top of the ellipse.
    return QPointF(Top.center().x() + Top.width() / 2 * std::cos(t), Top.center().y() - Top.height() / 2 * std::sin(t));
}

QList<QPolygonF> PieBandPolygons(const QRectF& Top, double Band, double From, double To)
{
    QList<QPolygonF> bands;
    // Angles that are not finite numbers make no band (and never reach the integer loop below).
    if (Band <= 0 || !std::isfinite(From) || !std::isfinite(To)) {
        return bands;
    }
    const double a = std::min(From, To);
    const double b = std::max(From, To);
    // Each k stands for one lower half, 180 to 360 degrees plus k full turns, so angles of any
    // size or sign work. A slice from 300 to 600 gives two bands, 300 to 360 and 540 to 600; the
    // spare turns at either end fall out as empty.
    for (int k = int(std::floor(a / 360)) - 1; k <= int(std::ceil(b / 360)); ++k) {
        const double low = std::max(a, 180.0 + 360.0 * k);
        const double high = std::min(b, 360.0 + 360.0 * k);
        if (high - low < 0.01) {
            continue;
        }
        // At most 3 degrees a step keeps the curve smooth: a full half takes 60 steps.
        const int steps = std::max(2, int(std::ceil((high - low) / 3)));
        QPolygonF band;
        for (int i = 0; i <= steps; ++i) {
            band.append(PointOnEllipse(Top, low + (high - low) * i / steps));
        }
        // Back along the lowered rim, so that the two arcs form one closed outline.
        for (int i = steps; i >= 0; --i) {
            band.append(PointOnEllipse(Top, low + (high - low) * i / steps) + QPointF(0, Band));
        }
        bands.append(band);
    }
    return bands;
}

TLabelPlace PlaceValueLabel(const QPointF& Anchor, const QPointF& Direction, int Length, const QSizeF& Size)
{
    const double norm = std::hypot(Direction.x(), Direction.y());
    // A direction without length falls back to straight up instead of dividing by zero.
    const QPointF dir = norm > 0 ? Direction / norm : QPointF(0, -1);
    const QPointF end = Anchor + dir * Length;
    // From the arrow's end to the middle of the box, so that the end lies
    // on the box's edge.
    const double tx = std::abs(dir.x()) > 1e-9 ? Size.width() / 2 / std::abs(dir.x()) : 1e300;
    const double ty = std::abs(dir.y()) > 1e-9 ? Size.height() / 2 / std::abs(dir.y()) : 1e300;
    // Going from the middle along dir, the nearer edge is met first. For a box 40 by 16 and a
    // direction straight up, that is 8 pixels.
    const double reach = std::min(tx, ty);
    // A negative Length puts the end behind Anchor, so the box must continue the same way: with
    // -10 and a reach of 8, its middle is 18 pixels behind.
    const QPointF centre = end + dir * (Length < 0 ? -reach : reach);
    TLabelPlace place;
    place.Box = QRectF(centre.x() - Size.width() / 2, centre.y() - Size.height() / 2, Size.width(), Size.height());
    place.Arrow = QLineF(Anchor, end);
    return place;
}

QSizeF ValueLabelSize(const QString& Text, const QFontMetricsF& Metrics)
{
    return QSizeF(Metrics.horizontalAdvance(Text) + 6, Metrics.height() + 2);
}

QRectF MovedInside(const QRectF& Box, const QRectF& Area)
{
    QRectF box = Box;
    // The inner max keeps the upper limit from dropping below the lower one, which std::clamp does
    // not allow; a box wider than Area then sits at its left edge.
    box.moveLeft(std::clamp(box.left(), Area.left(), std::max(Area.left(), Area.right() - box.width())));
    box.moveTop(std::clamp(box.top(), Area.top(), std::max(Area.top(), Area.bottom() - box.height())));
    return box;
}

bool LiesOnAny(const QRectF& Box, const QList<QRectF>& Taken)
{
    // Rectangles that merely share an edge do not intersect, so the box is grown by a pixel to
    // count near neighbours as taken.
    const QRectF clear = Box.adjusted(-1, -1, 1, 1);
    return std::any_of(Taken.begin(), Taken.end(), [&clear](const QRectF& r) { return r.intersects(clear); });
}

TValueScale NiceScale(double Low, double High, int MaxSteps)
{
    // Zero is always on the axis, since bars start from it.
    double low = std::min(Low, 0.0);
    double high = std::max(High, 0.0);
    // With all values zero there is no span to divide or take a logarithm of, so the axis runs
    // from 0 to 1.
    if (high - low < 1e-12) {
        high = low + 1;
    }
    // Halves first: the span of values near the largest doubles has no
    // double of its own.
    const double raw = (high / 2 - low / 2) / std::max(1, MaxSteps) * 2;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    // Takes the first round step not below raw, else ten times the magnitude. For 0 to 870 in 5
    // steps raw is 174 and the magnitude 100, so the step is 200 and the axis ends at 1000. The
    // tolerance keeps a raw step that is already round from being pushed to the next one by
    // rounding.
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * magnitude >= raw * (1 - 1e-9)) {
            step = m * magnitude;
            break;
        }
    }
    TValueScale scale;
    scale.Step = step;
    // The small shift keeps an end that lies on a tick from gaining an empty step when its
    // quotient comes out a hair past a whole number.
    scale.Low = std::floor(low / step + 1e-9) * step;
    scale.High = std::ceil(high / step - 1e-9) * step;
    // Rounded out past the largest double, an end stays at the values' own.
    if (!std::isfinite(scale.Low)) {
        scale.Low = low;
    }
    if (!std::isfinite(scale.High)) {
        scale.High = high;
    }
    return scale;
}

QString FormatScaleValue(double Value, double Step, bool Percent)
{
    // Ticks closer together than the three places a value shows would all
    // read alike ("0", "0", "0").
    if (Value != 0 && std::abs(Step) < 0.0005) {
        return Percent ? kest::shortFloatText(Value) + u'%' : kest::shortFloatText(Value);
    }
    return FormatChartValue(Value, Percent);
}

QString FormatChartValue(double Value, bool Percent)
{
    const QString text = kest::fixedFloatText(Value, 3, kest::TrimZeros | kest::GroupThousands);
    // Only the sign is added, nothing is multiplied: Value must already be in percent, 25 for 25%.
    return Percent ? text + u'%' : text;
}

TCategoryLabels LayoutCategoryLabels(const QStringList& Labels, const QFontMetricsF& Metrics, double Slot,
                                     double MaxExtent, bool Bottom)
{
    TCategoryLabels layout;
    double widest = 0;
    for (const QString& label : Labels) {
        widest = std::max(widest, Metrics.horizontalAdvance(label));
    }
    // The 4 pixels keep neighbours apart: with a Slot of 60, labels up to 56 wide stay level. One
    // label that is too wide turns them all.
    if (Bottom && widest <= Slot - 4) {
        layout.Extent = Metrics.height();
        layout.Texts = Labels;
        return layout;
    }
    layout.Turned = Bottom;
    layout.Extent = std::min(widest, MaxExtent);
    for (const QString& label : Labels) {
        layout.Texts.append(Metrics.elidedText(label, Qt::ElideRight, MaxExtent));
    }
    return layout;
}

TLegendLayout LayoutLegend(const QRectF& Area, int Entries, double Width, double LineHeight, double TitleHeight)
{
    TLegendLayout legend;
    // 4 pixels inside the frame above and below the lines.
    const double room = Area.height() - TitleHeight - 8;
    // At least one line, even in an area too low for it; LineHeight must be above zero. With 172
    // pixels of room, lines of 16 and 15 entries, 10 lines fit.
    const int lines = std::max(1, std::min(Entries, int(room / LineHeight)));
    legend.Shown = lines;
    if (lines < Entries) {
        legend.Shown = lines - 1;
        legend.More = Entries - legend.Shown;
    }
    const double height = lines * LineHeight + 8;
    const double top = Area.top() + TitleHeight + std::max(0.0, (Area.height() - TitleHeight - height) / 2);
    legend.Box = QRectF(Area.right() - Width, top, Width, height);
    return legend;
}

QString LegendMoreText(int More)
{
    return QStringLiteral("... and %1 more").arg(More);
}

QColor ShadeColor(const QColor& Color, double Light)
{
    const QColor c = Color.toRgb();
    auto channel = [Light](double v) {
        // Up to 1 the channel is scaled down, above 1 it moves towards white: 0.5 becomes 0.39 at
        // 0.78 and 0.55 at 1.1, and 2 or more gives white. Alpha is passed through unchanged.
        const double out = Light <= 1 ? v * Light : v + (1 - v) * std::min(1.0, Light - 1);
        return std::clamp(out, 0.0, 1.0);
    };
    return QColor::fromRgbF(float(channel(c.redF())), float(channel(c.greenF())), float(channel(c.blueF())), c.alphaF());
}
