#include "ChartDrawing.h"

#include "ChartGeometry.h"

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
    QFont font(Font);
    if (Font.pointSizeF() > 0) {
        font.setPixelSize(std::max(1, int(std::lround(Font.pointSizeF() * 96 / 72))));
    }
    return font;
}

struct TLegendEntry {
    QString Text;
    QColor Color;
};

// A value label waiting to be drawn over everything else.
struct TPendingLabel {
    QPointF Anchor;
    QPointF Direction;
    QString Text;
};

class TSceneDrawing {
public:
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
    QRectF placeLegend(const QRectF& Area, const QList<TLegendEntry>& Entries) const;
    void paintLegend(const QRectF& Box, const QList<TLegendEntry>& Entries);
    void paintPie(const QRectF& Area);
    void paintAxesChart(const QRectF& Area);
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
    QPointF offset_;
    QList<TPendingLabel> labels_;
};

void TSceneDrawing::paint()
{
    const QRectF all(QPointF(0, 0), size_);
    paintBackground(all);
    QRectF area = paintTitle(all.adjusted(8, 6, -8, -8));
    const QList<TLegendEntry> entries = legendEntries();
    QRectF legend;
    if (s_.Legend && !entries.isEmpty()) {
        legend = placeLegend(area, entries);
        area.setRight(legend.left() - 12);
    }
    if (area.width() > 20 && area.height() > 20) {
        if (s_.ChartType == ckPie) {
            paintPie(area);
        } else {
            paintAxesChart(area);
        }
    }
    if (s_.Markers) {
        paintLabels();
    }
    if (!legend.isNull()) {
        paintLegend(legend, entries);
    }
}

void TSceneDrawing::paintBackground(const QRectF& All)
{
    if (!s_.Gradient) {
        p_.fillRect(All, Qt::white);
        return;
    }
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
    default:
        gradient = QLinearGradient(All.bottomLeft(), All.topLeft());
        break;
    }
    gradient.setColorAt(0, s_.GradientStart);
    gradient.setColorAt(1, s_.GradientEnd);
    p_.fillRect(All, gradient);
}

QRectF TSceneDrawing::paintTitle(QRectF Area)
{
    if (!s_.TitleVisible || scene_.Title.isEmpty()) {
        return Area;
    }
    const QFontMetricsF metrics(titleFont_);
    p_.setFont(titleFont_);
    p_.setPen(s_.TitleFont.Color.isValid() ? s_.TitleFont.Color : QColor(Qt::black));
    double y = Area.top();
    for (const QString& line : scene_.Title.split(u'\n')) {
        p_.drawText(QRectF(Area.left(), y, Area.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                    metrics.elidedText(line, Qt::ElideRight, Area.width()));
        y += metrics.lineSpacing();
    }
    Area.setTop(y + 6);
    return Area;
}

QList<TLegendEntry> TSceneDrawing::legendEntries() const
{
    QList<TLegendEntry> entries;
    if (plan_.Series.isEmpty()) {
        return entries;
    }
    if (s_.ChartType == ckPie || plan_.PointColors) {
        const QList<TChartPoint>& points = plan_.Series.first().Points;
        for (int i = 0; i < points.size(); ++i) {
            const QString text = s_.ChartType == ckPie
                                     ? FormatChartValue(points.at(i).Value, false) + u' ' + points.at(i).Label
                                     : points.at(i).Label;
            entries.append({text, ChartSeriesColor(i)});
        }
    } else {
        for (int k = 0; k < plan_.Series.size(); ++k) {
            entries.append({plan_.Series.at(k).Title, ChartSeriesColor(k)});
        }
    }
    // The legend lists its entries last first.
    std::reverse(entries.begin(), entries.end());
    return entries;
}

QRectF TSceneDrawing::placeLegend(const QRectF& Area, const QList<TLegendEntry>& Entries) const
{
    const QFontMetricsF metrics(axisFont_);
    double widest = plan_.LegendTitle.isEmpty() ? 0 : metrics.horizontalAdvance(plan_.LegendTitle) - 22;
    for (const TLegendEntry& entry : Entries) {
        widest = std::max(widest, metrics.horizontalAdvance(entry.Text));
    }
    const double width = std::min(22 + widest + 8, Area.width() * 0.35);
    const double titleHeight = plan_.LegendTitle.isEmpty() ? 0 : metrics.height() + 4;
    const double itemHeight = std::max(metrics.height(), 12.0) + 2;
    const double room = std::max(itemHeight + 8, Area.height() - titleHeight);
    const int shown = std::max(1, std::min(int(Entries.size()), int((room - 8) / itemHeight)));
    const double height = shown * itemHeight + 8;
    const double top = Area.top() + titleHeight + std::max(0.0, (Area.height() - titleHeight - height) / 2);
    return QRectF(Area.right() - width, top, width, height);
}

void TSceneDrawing::paintLegend(const QRectF& Box, const QList<TLegendEntry>& Entries)
{
    const QFontMetricsF metrics(axisFont_);
    p_.setFont(axisFont_);
    if (!plan_.LegendTitle.isEmpty()) {
        p_.setPen(Qt::black);
        p_.drawText(QPointF(Box.left(), Box.top() - 4 - metrics.descent()), plan_.LegendTitle);
    }
    p_.setPen(QPen(Qt::black, 1));
    p_.setBrush(Qt::white);
    p_.drawRect(Box);
    const double itemHeight = std::max(metrics.height(), 12.0) + 2;
    double y = Box.top() + 4;
    for (const TLegendEntry& entry : Entries) {
        if (y + itemHeight > Box.bottom() - 3) {
            break;
        }
        p_.setPen(QPen(Qt::black, 1));
        p_.setBrush(entry.Color);
        p_.drawRect(QRectF(Box.left() + 6, y + (itemHeight - 10) / 2, 10, 10));
        p_.drawText(QRectF(Box.left() + 22, y, Box.width() - 26, itemHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    metrics.elidedText(entry.Text, Qt::ElideRight, Box.width() - 26));
        y += itemHeight;
    }
}

void TSceneDrawing::paintPie(const QRectF& Area)
{
    if (plan_.Series.isEmpty()) {
        return;
    }
    const QList<TChartPoint>& points = plan_.Series.first().Points;
    QStringList texts;
    for (const TChartPoint& point : points) {
        texts.append(point.Label + u' ' + FormatChartValue(point.Value, false));
    }
    QRectF area = Area;
    if (s_.Markers) {
        // Room round the pie for the labels and their arrows.
        const QFontMetricsF metrics(labelFont_);
        double widest = 0;
        for (const QString& text : texts) {
            widest = std::max(widest, metrics.horizontalAdvance(text) + 6);
        }
        const double reach = std::abs(s_.LabelPosition);
        const double across = std::min(widest + reach, Area.width() * 0.25);
        const double down = std::min(metrics.height() + 2 + reach, Area.height() * 0.25);
        area = Area.adjusted(across, down, -across, -down);
    }
    const TPieGeometry pie = PieGeometry(area, s_.PieCircle, s_.Chart3D, s_.Percent3D);
    double total = 0;
    for (const TChartPoint& point : points) {
        total += std::max(0.0, point.Value);
    }
    p_.setPen(QPen(Qt::black, 1));
    if (total <= 0) {
        p_.setBrush(Qt::NoBrush);
        p_.drawEllipse(pie.Top);
        return;
    }
    struct Slice {
        double From;
        double To;
    };
    QList<Slice> slices;
    double angle = 90;
    for (const TChartPoint& point : points) {
        const double span = 360 * std::max(0.0, point.Value) / total;
        slices.append({angle, angle - span});
        angle -= span;
    }
    for (int i = 0; i < slices.size(); ++i) {
        for (const QPolygonF& band : PieBandPolygons(pie.Top, pie.Band, slices.at(i).From, slices.at(i).To)) {
            p_.setBrush(ShadeColor(ChartSeriesColor(i), 0.65));
            p_.drawPolygon(band);
        }
    }
    for (int i = 0; i < slices.size(); ++i) {
        if (slices.at(i).From == slices.at(i).To) {
            continue;
        }
        QPainterPath path(pie.Top.center());
        path.arcTo(pie.Top, slices.at(i).From, slices.at(i).To - slices.at(i).From);
        path.closeSubpath();
        p_.setBrush(ChartSeriesColor(i));
        p_.drawPath(path);
        const double middle = (slices.at(i).From + slices.at(i).To) / 2;
        QPointF anchor = PointOnEllipse(pie.Top, middle);
        const QPointF out = anchor - pie.Top.center();
        if (std::sin(qDegreesToRadians(middle)) < 0) {
            anchor.ry() += pie.Band;
        }
        labels_.append({anchor, out, texts.at(i)});
    }
}

void TSceneDrawing::paintSolid(const TSolid& Solid, const QColor& Color, bool Smooth, const QLinearGradient* FrontFill)
{
    for (const TShownFace& face : ShownFaces(Solid, offset_)) {
        const QColor shade = ShadeColor(Color, face.Light);
        // Round shapes are drawn of many faces: their seams would show.
        p_.setPen(Smooth ? QPen(shade, 1) : QPen(Qt::black, 1));
        if (FrontFill != nullptr && std::abs(face.Light - 1) < 1e-6) {
            p_.setBrush(*FrontFill);
        } else {
            p_.setBrush(shade);
        }
        p_.drawPolygon(face.Polygon);
    }
}

void TSceneDrawing::turnedText(const QPointF& At, const QString& Text, bool AlignEnd)
{
    // Reads upwards; At is its top end (AlignEnd) or its middle.
    const QFontMetricsF metrics(p_.font());
    const double width = metrics.horizontalAdvance(Text) + 1;
    p_.save();
    p_.translate(At);
    p_.rotate(-90);
    const QRectF box = AlignEnd ? QRectF(-width, -metrics.height() / 2, width, metrics.height())
                                : QRectF(-width / 2, -metrics.height() / 2, width, metrics.height());
    p_.drawText(box, Qt::AlignCenter, Text);
    p_.restore();
}

void TSceneDrawing::paintAxesChart(const QRectF& Area)
{
    const bool horizontal = s_.ChartType == ckBar;
    const bool bars = s_.ChartType == ckBar || s_.ChartType == ckColumn;
    const bool lines = s_.ChartType == ckLine;
    const int m = int(plan_.Series.size());
    QStringList categories;
    if (m > 0) {
        for (const TChartPoint& point : plan_.Series.first().Points) {
            categories.append(point.Label);
        }
    }
    const int n = int(categories.size());

    // What each series draws: from Base to Tip at every category.
    const bool stacks = !lines && s_.Stacked >= csStacked;
    const bool percent = stacks && s_.Stacked == csStacked100;
    QList<QList<double>> raw(m, QList<double>(n, 0.0));
    for (int k = 0; k < m; ++k) {
        for (int i = 0; i < n; ++i) {
            raw[k][i] = plan_.Series.at(k).Points.value(i).Value;
        }
    }
    QList<QList<double>> base(m, QList<double>(n, 0.0));
    QList<QList<double>> tip = raw;
    if (stacks) {
        for (int i = 0; i < n; ++i) {
            double total = 0;
            for (int k = 0; k < m; ++k) {
                total += std::abs(raw[k][i]);
            }
            double up = 0;
            double down = 0;
            for (int k = 0; k < m; ++k) {
                const double v = percent ? (total == 0 ? 0 : raw[k][i] * 100 / total) : raw[k][i];
                double& level = v < 0 ? down : up;
                base[k][i] = level;
                level += v;
                tip[k][i] = level;
            }
        }
    }
    double low = 0;
    double high = 0;
    for (int k = 0; k < m; ++k) {
        for (int i = 0; i < n; ++i) {
            low = std::min({low, base[k][i], tip[k][i]});
            high = std::max({high, base[k][i], tip[k][i]});
        }
    }
    if (percent) {
        low = std::min(low, 0.0);
        high = 100;
    }

    offset_ = DepthOffset(Area.size(), s_.Chart3D, s_.Percent3D);
    const QPointF o = offset_;
    const QFontMetricsF am(axisFont_);
    const QFontMetricsF lm(labelFont_);
    const bool axes = s_.AxisVisible;
    const TValueScale scale =
        NiceScale(low, high, std::max(2, int((horizontal ? Area.width() / 80 : Area.height() / 40))));
    QStringList tickTexts;
    QList<double> ticks;
    double tickWidth = 0;
    for (double v = scale.Low; v <= scale.High + scale.Step / 2; v += scale.Step) {
        ticks.append(v);
        tickTexts.append(FormatChartValue(std::abs(v) < scale.Step * 1e-9 ? 0 : v, percent));
        tickWidth = std::max(tickWidth, am.horizontalAdvance(tickTexts.last()));
    }
    const double textHeight = am.height();
    const bool valueTitle = axes && !scene_.ValueTitle.isEmpty();
    const bool labelTitle = axes && !plan_.LabelAxisTitle.isEmpty();
    const double markRoom = s_.Markers ? lm.height() + 4 + std::max(0, s_.LabelPosition) : 0;

    // The front plane: the room left by the axes' labels and titles, and by the depth.
    QRectF front;
    TCategoryLabels labels;
    double slot = 0;
    if (!horizontal) {
        const double left = axes ? (valueTitle ? textHeight + 4 : 0) + tickWidth + 8 : 2;
        const double lastHalf = !bars && n > 0 ? std::min(60.0, am.horizontalAdvance(categories.last()) / 2) : 0;
        const double width = std::max(10.0, Area.width() - left - o.x() - std::max(4.0, lastHalf));
        slot = n == 0 ? width : bars ? width / n : n > 1 ? width / (n - 1) : width;
        labels = LayoutCategoryLabels(categories, am, slot, Area.height() * 0.3, true);
        const double bottom = axes ? labels.Extent + 8 + (labelTitle ? textHeight + 4 : 0) : 2;
        const double top = -o.y() + std::max(axes ? textHeight / 2 : 2.0, markRoom);
        front = QRectF(Area.left() + left, Area.top() + top, width,
                       std::max(10.0, Area.height() - top - bottom));
    } else {
        const double bottom = axes ? textHeight + 6 + (valueTitle ? textHeight + 4 : 0) : 2;
        const double top = -o.y() + 4;
        const double height = std::max(10.0, Area.height() - top - bottom);
        slot = n == 0 ? height : height / n;
        labels = LayoutCategoryLabels(categories, am, slot, Area.width() * 0.3, false);
        const double left = axes ? (labelTitle ? textHeight + 4 : 0) + labels.Extent + 8 : 2;
        const double right = std::max(tickWidth / 2, markRoom + (s_.Markers ? lm.horizontalAdvance(QStringLiteral("0000")) : 0));
        front = QRectF(Area.left() + left, Area.top() + top,
                       std::max(10.0, Area.width() - left - o.x() - right), height);
    }
    const QRectF back = front.translated(o);
    auto valueAt = [&](double v) {
        const double f = (v - scale.Low) / (scale.High - scale.Low);
        return horizontal ? front.left() + f * front.width() : front.bottom() - f * front.height();
    };
    // The middle of category i along its axis (bars), or its point (areas, lines).
    auto categoryAt = [&](int i) {
        if (horizontal) {
            return front.bottom() - (i + 0.5) * slot;
        }
        if (bars) {
            return front.left() + (i + 0.5) * slot;
        }
        return n > 1 ? front.left() + i * slot : front.center().x();
    };

    // Walls and grid.
    p_.setPen(s_.ShowFrame ? QPen(Qt::black, 1) : QPen(Qt::NoPen));
    if (!o.isNull()) {
        p_.setBrush(kWallColor);
        p_.drawRect(back);
        p_.drawPolygon(QPolygonF({front.bottomLeft(), front.topLeft(), back.topLeft(), back.bottomLeft()}));
        p_.setBrush(kFloorColor);
        p_.drawPolygon(QPolygonF({front.bottomLeft(), front.bottomRight(), back.bottomRight(), back.bottomLeft()}));
    } else if (s_.ShowFrame) {
        p_.setBrush(kWallColor);
        p_.drawRect(front);
    }
    if (axes) {
        p_.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
        QList<double> rows;
        QList<double> columns;
        for (double v : ticks) {
            (horizontal ? columns : rows).append(valueAt(v));
        }
        for (int i = 0; i < n; ++i) {
            (horizontal ? rows : columns).append(categoryAt(i));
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

    // Series, back to front: with depth and several series drawn one
    // behind the other, each has its own slice of the depth, the first in front.
    const bool sliced = !o.isNull() && m > 1 &&
                        ((bars && s_.Stacked == csNone) || (!bars && !lines && s_.Stacked < csStacked) || lines);
    auto zFrom = [&](int k) { return sliced ? double(k) / m : 0.0; };
    auto zTo = [&](int k) { return sliced ? double(k + 1) / m : 1.0; };
    QList<int> order;
    for (int k = 0; k < m; ++k) {
        order.append(k);
    }
    if (sliced || !stacks) {
        std::reverse(order.begin(), order.end());
    }
    if (bars) {
        const double group = slot * 0.7;
        const bool sideBySide = s_.Stacked == csSideBySide && m > 1;
        const double width = sideBySide ? group / m : group;
        struct Bar {
            int k;
            int i;
        };
        QList<Bar> drawn;
        for (int k : order) {
            for (int i = 0; i < n; ++i) {
                drawn.append({k, i});
            }
        }
        // Within a slice: left to right (bottom to top), and a stack from its lower end.
        std::stable_sort(drawn.begin(), drawn.end(), [&](const Bar& a, const Bar& b) {
            if (sliced && a.k != b.k) {
                return a.k > b.k;
            }
            if (a.i != b.i) {
                return a.i < b.i;
            }
            if (stacks) {
                return std::min(base[a.k][a.i], tip[a.k][a.i]) < std::min(base[b.k][b.i], tip[b.k][b.i]);
            }
            // Flat bars in front of each other: the first series in front, drawn last.
            return s_.Stacked == csNone ? a.k > b.k : a.k < b.k;
        });
        for (const Bar& bar : drawn) {
            const double start = categoryAt(bar.i) - group / 2 + (sideBySide ? bar.k * width : 0);
            const double from = valueAt(base[bar.k][bar.i]);
            const double to = valueAt(tip[bar.k][bar.i]);
            const bool negative = tip[bar.k][bar.i] < base[bar.k][bar.i];
            QRectF rect;
            QPointF anchor;
            QPointF direction;
            if (horizontal) {
                // Side by side, the first series lowest.
                const double top = categoryAt(bar.i) + group / 2 - (sideBySide ? (bar.k + 1) * width : group);
                rect = QRectF(QPointF(std::min(from, to), top), QPointF(std::max(from, to), top + width));
                anchor = QPointF(to, rect.center().y());
                direction = QPointF(negative ? -1 : 1, 0);
            } else {
                rect = QRectF(QPointF(start, std::min(from, to)), QPointF(start + width, std::max(from, to)));
                anchor = QPointF(rect.center().x(), to);
                direction = QPointF(0, negative ? 1 : -1);
            }
            const double z0 = zFrom(bar.k);
            const double z1 = zTo(bar.k);
            const QColor color = ChartSeriesColor(plan_.PointColors ? bar.i : bar.k);
            QLinearGradient fade;
            if (s_.BarStyle == bsRectGradient) {
                const QPointF baseEnd =
                    horizontal ? QPointF(from, rect.center().y()) : QPointF(rect.center().x(), from);
                fade = QLinearGradient(baseEnd + o * z0, QPointF(anchor) + o * z0);
                fade.setColorAt(0, color);
                fade.setColorAt(1, ShadeColor(color, 1.75));
            }
            const bool smooth = s_.BarStyle == bsCylinder || s_.BarStyle == bsEllipse;
            // A bar of nothing draws nothing (in 3D it would leave a lid on its stack).
            const QList<TSolid> solids = raw[bar.k][bar.i] == 0
                                             ? QList<TSolid>()
                                             : BarSolids(s_.BarStyle, rect, horizontal, negative, z0, z1);
            for (const TSolid& solid : solids) {
                paintSolid(solid, color, smooth, s_.BarStyle == bsRectGradient ? &fade : nullptr);
            }
            labels_.append({anchor + o * ((z0 + z1) / 2), direction,
                            FormatChartValue(raw[bar.k][bar.i], false)});
        }
    } else {
        for (int k : order) {
            const QPointF nearEdge = o * zFrom(k);
            const QPointF farEdge = o * zTo(k);
            const QColor color = ChartSeriesColor(k);
            QPolygonF upper;
            QPolygonF lower;
            for (int i = 0; i < n; ++i) {
                const double x = categoryAt(i);
                if (lines && s_.LineStairs && i > 0) {
                    upper.append(QPointF(x, valueAt(tip[k][i - 1])));
                }
                upper.append(QPointF(x, valueAt(tip[k][i])));
                lower.prepend(QPointF(x, valueAt(base[k][i])));
            }
            if (!o.isNull()) {
                // The depth: a band along the top edge (the line itself), an end at the right.
                p_.setPen(QPen(ShadeColor(color, 0.5), 1));
                for (int j = 0; j + 1 < upper.size(); ++j) {
                    const QPointF a = upper.at(j);
                    const QPointF b = upper.at(j + 1);
                    p_.setBrush(ShadeColor(color, b.y() > a.y() ? 0.7 : 0.85));
                    p_.drawPolygon(QPolygonF({a + nearEdge, b + nearEdge, b + farEdge, a + farEdge}));
                }
                if (!lines && !upper.isEmpty()) {
                    p_.setBrush(ShadeColor(color, 0.55));
                    p_.drawPolygon(QPolygonF({upper.last() + nearEdge, lower.first() + nearEdge,
                                              lower.first() + farEdge, upper.last() + farEdge}));
                }
            }
            if (!lines) {
                QColor fill = color;
                if (!stacks && o.isNull()) {
                    // Flat areas in front of each other stay seen through.
                    fill.setAlpha(170);
                }
                p_.setPen(QPen(Qt::black, 1));
                p_.setBrush(fill);
                p_.drawPolygon(QPolygonF(upper + lower).translated(nearEdge));
            } else if (o.isNull()) {
                p_.setPen(QPen(color, 2));
                p_.setBrush(Qt::NoBrush);
                p_.drawPolyline(upper);
            }
            for (int i = 0; i < n; ++i) {
                const QPointF point(categoryAt(i), valueAt(tip[k][i]));
                if (lines && s_.LinePoints) {
                    const QRectF mark(point - QPointF(3.5, 3.5), QSizeF(7, 7));
                    if (s_.Points3D && !o.isNull()) {
                        const double deep = std::min(zTo(k) - zFrom(k), 7 / std::max(1.0, o.x()));
                        paintSolid(BarSolids(bsRectangle, mark, false, false, zFrom(k), zFrom(k) + deep).first(), color,
                                   false, nullptr);
                    } else {
                        p_.setPen(QPen(Qt::black, 1));
                        p_.setBrush(color);
                        p_.drawRect(mark.translated(nearEdge));
                    }
                }
                labels_.append({point + (nearEdge + farEdge) / 2, QPointF(0, raw[k][i] < 0 ? 1 : -1),
                                FormatChartValue(raw[k][i], false)});
            }
        }
    }

    if (!axes) {
        return;
    }
    p_.setPen(QPen(Qt::black, 1));
    p_.setBrush(Qt::NoBrush);
    p_.drawLine(front.topLeft(), front.bottomLeft());
    p_.drawLine(front.bottomLeft(), front.bottomRight());
    p_.setFont(axisFont_);
    for (int t = 0; t < ticks.size(); ++t) {
        const double at = valueAt(ticks.at(t));
        if (horizontal) {
            p_.drawLine(QPointF(at, front.bottom()), QPointF(at, front.bottom() + 4));
            p_.drawText(QRectF(at - tickWidth, front.bottom() + 5, 2 * tickWidth, textHeight), Qt::AlignCenter,
                        tickTexts.at(t));
        } else {
            p_.drawLine(QPointF(front.left() - 4, at), QPointF(front.left(), at));
            p_.drawText(QRectF(front.left() - 6 - tickWidth, at - textHeight / 2, tickWidth, textHeight),
                        Qt::AlignRight | Qt::AlignVCenter, tickTexts.at(t));
        }
    }
    for (int i = 0; i < n; ++i) {
        const double at = categoryAt(i);
        const QString& text = labels.Texts.at(i);
        if (horizontal) {
            p_.drawText(QRectF(front.left() - 6 - labels.Extent, at - textHeight / 2, labels.Extent, textHeight),
                        Qt::AlignRight | Qt::AlignVCenter, text);
        } else if (labels.Turned) {
            turnedText(QPointF(at, front.bottom() + 5), text, true);
        } else {
            p_.drawText(QRectF(at - slot / 2, front.bottom() + 5, slot, textHeight), Qt::AlignCenter, text);
        }
    }
    if (valueTitle) {
        if (horizontal) {
            p_.drawText(QRectF(front.left(), front.bottom() + 6 + textHeight + 2, front.width(), textHeight),
                        Qt::AlignCenter, scene_.ValueTitle);
        } else {
            turnedText(QPointF(Area.left() + textHeight / 2, front.center().y()), scene_.ValueTitle, false);
        }
    }
    if (labelTitle) {
        if (horizontal) {
            turnedText(QPointF(Area.left() + textHeight / 2, front.center().y()), plan_.LabelAxisTitle, false);
        } else {
            p_.drawText(QRectF(front.left(), front.bottom() + 5 + labels.Extent + 4, front.width(), textHeight),
                        Qt::AlignCenter, plan_.LabelAxisTitle);
        }
    }
}

void TSceneDrawing::paintLabels()
{
    const QFontMetricsF metrics(labelFont_);
    p_.setFont(labelFont_);
    for (const TPendingLabel& label : labels_) {
        const QSizeF size(metrics.horizontalAdvance(label.Text) + 6, metrics.height() + 2);
        const TLabelPlace place = PlaceValueLabel(label.Anchor, label.Direction, s_.LabelPosition, size);
        if (s_.LabelArrow && s_.LabelPosition != 0) {
            p_.setPen(QPen(Qt::black, 1));
            p_.drawLine(place.Arrow);
        }
        p_.setPen(s_.LabelBorder ? QPen(Qt::black, 1) : QPen(Qt::NoPen));
        p_.setBrush(s_.LabelTrans ? QBrush(Qt::NoBrush) : QBrush(scene_.LabelColor));
        p_.drawRect(place.Box);
        p_.setPen(s_.LabelFont.Color.isValid() ? s_.LabelFont.Color : QColor(Qt::black));
        p_.drawText(place.Box, Qt::AlignCenter, label.Text);
    }
}

} // namespace

QColor ChartSeriesColor(int Index)
{
    static const QColor colors[] = {QColor(255, 0, 0),   QColor(0, 128, 0),   QColor(255, 255, 0), QColor(0, 0, 255),
                                    QColor(255, 128, 0), QColor(128, 128, 128), QColor(255, 0, 255),
                                    QColor(0, 128, 128), QColor(0, 0, 128),   QColor(128, 0, 0),   QColor(0, 255, 0),
                                    QColor(128, 128, 0), QColor(128, 0, 128), QColor(192, 192, 192)};
    return colors[Index % int(std::size(colors))];
}

void DrawChart(QPainter& Painter, const QRectF& Target, const QSizeF& Size, const TChartScene& Scene)
{
    if (Size.isEmpty() || Target.isEmpty()) {
        return;
    }
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setRenderHint(QPainter::TextAntialiasing);
    Painter.setClipRect(Target);
    Painter.translate(Target.topLeft());
    Painter.scale(Target.width() / Size.width(), Target.height() / Size.height());
    TSceneDrawing(Painter, Size, Scene).paint();
    Painter.restore();
}
