// The chart's own painting: the geometry of depth, bar shapes, pies and
// value labels in plain numbers, and drawings of small charts whose pixels
// show each setting drawn (and not drawn when it is off).

#include "views/charts/ChartDrawing.h"
#include "views/charts/ChartGeometry.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Takes in shaded reds as well as pure red. A red pixel blended half with white, about (255, 128,
// 128), fails on its green and blue, so soft edges stay out of the measured shape.
bool isReddish(QRgb c) { return qRed(c) > 150 && qGreen(c) < 60 && qBlue(c) < 60; }

// The widest run of pixels In in row Y.
int runWidth(const QImage& image, int y, const std::function<bool(QRgb)>& in)
{
    int best = 0;
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
        // One miss resets the run, so red, red, white, red gives 2. Updating the best at every
        // pixel also counts a run that ends at the image's right edge.
        run = in(image.pixel(x, y)) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// Gives the smallest rectangle around every matching pixel, gaps included. With no match the
// rectangle stays null, so callers can test isEmpty(). QRect is in whole pixels, so right() and
// bottom() are the last matching column and row, not one past them.
QRect regionOf(const QImage& image, const std::function<bool(QRgb)>& in)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (in(image.pixel(x, y))) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Counts matches anywhere in the image, joined or not, for colours whose place does not matter.
int countOf(const QImage& image, const std::function<bool(QRgb)>& in)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += in(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Compares alpha too. This works because the images from draw() are RGB32, whose pixels read back
// as fully opaque, as qRgb() makes them.
bool isWhite(QRgb c) { return c == qRgb(255, 255, 255); }

// A chart of one series and one point (red), with nothing else drawn:
// no title, legend, axes, walls.
TChartScene bareScene(int Type, double Value = 10)
{
    // Whatever is not set below keeps its default, 3D included, so a test that depends on such a
    // setting has to set it itself.
    TChartScene scene;
    scene.Settings = DefaultChartSettings();
    scene.Settings.ChartType = Type;
    scene.Settings.Legend = false;
    scene.Settings.AxisVisible = false;
    scene.Settings.ShowFrame = false;
    scene.Settings.TitleVisible = false;
    scene.Plan.Series = {TChartSeriesData{QStringLiteral("Only"), {TChartPoint{QStringLiteral("One"), Value}}}};
    return scene;
}

// Paints the scene into a fresh image. The white fill must come first: a new QImage holds
// undefined pixels, and the tests read white as "nothing drawn here".
QImage draw(const TChartScene& scene, QSize size = QSize(400, 300))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawChart(painter, QRectF(image.rect()), QSizeF(size), scene);
    return image;
}

// The unshaded series colour. Comparing with it exactly leaves out darker side faces and soft
// edges.
const QRgb kRed = qRgb(255, 0, 0);

TEST(ChartGeometry, DepthIsAShareOfThePlotUpAndRight)
{
    EXPECT_EQ(DepthOffset(QSizeF(400, 300), false, 15), QPointF(0, 0));
    // The offset grows in line with the percentage: 100 gives 150, so 20 gives 30. Y is negative
    // because Qt's y axis points down and the depth goes up.
    EXPECT_EQ(DepthOffset(QSizeF(400, 300), true, 20), QPointF(30, -30));
    EXPECT_EQ(DepthOffset(QSizeF(400, 300), true, 100), QPointF(150, -150));
}

TEST(ChartGeometry, ABoxShowsItsTopAndSideOnlyWithDepth)
{
    // A standing bar 20 wide, from y = 150 at its base up to y = 50.
    const QList<TSolid> solids = BarSolids(bsRectangle, QRectF(10, 50, 20, 100), false, false, 0, 1);
    ASSERT_EQ(solids.size(), 1);
    const TSolid& box = solids.first();
    const QList<TShownFace> flat = ShownFaces(box, QPointF(0, 0));
    ASSERT_EQ(flat.size(), 1);
    EXPECT_EQ(flat.first().Polygon.boundingRect(), QRectF(10, 50, 20, 100));
    const QList<TShownFace> deep = ShownFaces(box, QPointF(8, -8));
    ASSERT_EQ(deep.size(), 3);
    QRectF all;
    for (const TShownFace& face : deep) {
        all |= face.Polygon.boundingRect();
    }
    // The faces together cover the bar plus its offset: x runs from 10 to 30 + 8 = 38, and y from
    // 50 - 8 = 42 to 150, hence 28 by 108.
    EXPECT_EQ(all, QRectF(10, 42, 28, 108));
}

TEST(ChartGeometry, BarShapesNarrowWhereTheyShould)
{
    // The width of a shape's drawn faces at a height, measured flat.
    auto widthAt = [](TBarStyle style, double y) {
        // The limits start crossed over, so the first hit replaces both. If no edge is hit the
        // width comes out hugely negative and fails every check below.
        double low = 1e9;
        double high = -1e9;
        // A shape may consist of several solids, so the width is taken over all faces of all of
        // them.
        for (const TSolid& solid : BarSolids(style, QRectF(0, 0, 40, 100), false, false, 0, 1)) {
            for (const TShownFace& face : ShownFaces(solid, QPointF(0, 0))) {
                const QPolygonF& p = face.Polygon;
                for (qsizetype i = 0; i < p.size(); ++i) {
                    // The modulo joins the last corner to the first and so closes the polygon.
                    const QLineF edge(p.at(i), p.at((i + 1) % p.size()));
                    // A level edge has no single crossing point and would divide by zero. The -1
                    // drops it, and the edges that meet its ends still supply its corners.
                    const double t = edge.dy() == 0 ? -1 : (y - edge.y1()) / edge.dy();
                    if (t >= 0 && t <= 1) {
                        low = std::min(low, edge.pointAt(t).x());
                        high = std::max(high, edge.pointAt(t).x());
                    }
                }
            }
        }
        return high - low;
    };
    // The expected widths at y = 5 and y = 95 of a bar 40 wide and 100 high.
    struct Case {
        const char* name;
        TBarStyle style;
        double nearTop;
        double nearBase;
    };
    // The tolerance of 3 allows for measuring slightly inside the ends. A pyramid running evenly
    // from a point to 40 is 2 wide at y = 5 and 38 at y = 95, which pass as 4 and 40.
    for (const Case& c : {Case{"pyramid", bsPyramid, 4, 40}, Case{"inverted pyramid", bsInvPyramid, 40, 4},
                          Case{"rectangle", bsRectangle, 40, 40}, Case{"cylinder", bsCylinder, 40, 40},
                          Case{"arrow", bsArrow, 8.3, 20}}) {
        EXPECT_NEAR(widthAt(c.style, 5), c.nearTop, 3) << c.name;
        EXPECT_NEAR(widthAt(c.style, 95), c.nearBase, 3) << c.name;
    }
    // A horizontal pyramid points right.
    const TSolid sideways = BarSolids(bsPyramid, QRectF(0, 0, 100, 40), true, false, 0, 1).first();
    const QRectF front = ShownFaces(sideways, QPointF(0, 0)).first().Polygon.boundingRect();
    EXPECT_EQ(front, QRectF(0, 0, 100, 40));
}

TEST(ChartGeometry, PiesAreRoundOrFillTheirAreaWithABandIn3D)
{
    const QRectF wide(0, 0, 400, 200);
    const TPieGeometry oval = PieGeometry(wide, false, false, 15);
    EXPECT_EQ(oval.Top, wide);
    EXPECT_EQ(oval.Band, 0);
    const TPieGeometry circle = PieGeometry(wide, true, false, 15);
    // The diameter is the shorter side, 200, and the circle is centred across the width: (400 -
    // 200) / 2 = 100.
    EXPECT_EQ(circle.Top, QRectF(100, 0, 200, 200));
    const TPieGeometry deep = PieGeometry(wide, false, true, 20);
    EXPECT_EQ(deep.Band, 20);
    // The top face gives up the band's height, 200 - 20 = 180, so that face and band together
    // still fill the area.
    EXPECT_EQ(deep.Top, QRectF(0, 0, 400, 180));
    // Only the lower half's band shows, lowered by the band's height.
    EXPECT_TRUE(PieBandPolygons(deep.Top, deep.Band, 90, 10).isEmpty());
    const QList<QPolygonF> front = PieBandPolygons(deep.Top, deep.Band, 200, 300);
    ASSERT_EQ(front.size(), 1);
    // The top ellipse ends at 180 and the band hangs 20 below it, which gives 200.
    EXPECT_NEAR(front.first().boundingRect().bottom(), 200, 0.5);
    // A negative last argument is valid too and still gives one connected piece.
    EXPECT_EQ(PieBandPolygons(deep.Top, deep.Band, 90, -270).size(), 1);
    // NaN or an infinity in either angle must give an empty list, not a polygon with meaningless
    // corners.
    for (double odd : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_TRUE(PieBandPolygons(deep.Top, deep.Band, 90, odd).isEmpty()) << odd;
        EXPECT_TRUE(PieBandPolygons(deep.Top, deep.Band, odd, 90).isEmpty()) << odd;
    }
}

TEST(ChartGeometry, ValueLabelsSitBeyondTheirArrow)
{
    struct Case {
        const char* name;
        QPointF direction;
        int length;
        QRectF box;
    };
    const QSizeF size(20, 10);
    // For "up", the arrow from (100, 100) ends at (100, 84). The 20 by 10 box stands on that
    // point, centred: x from 90 to 110, y from 74 to 84. A negative length turns the arrow round,
    // so the box hangs below its end at y = 116.
    for (const Case& c : {Case{"up", {0, -1}, 16, QRectF(90, 74, 20, 10)},
                          Case{"right", {1, 0}, 10, QRectF(110, 95, 20, 10)},
                          Case{"into the bar", {0, -1}, -16, QRectF(90, 116, 20, 10)},
                          Case{"touching", {0, -1}, 0, QRectF(90, 90, 20, 10)}}) {
        const TLabelPlace place = PlaceValueLabel(QPointF(100, 100), c.direction, c.length, size);
        EXPECT_EQ(place.Box, c.box) << c.name;
        EXPECT_EQ(place.Arrow.p1(), QPointF(100, 100)) << c.name;
        // The length setting carries a sign, but a line's length does not.
        EXPECT_EQ(place.Arrow.length(), std::abs(c.length)) << c.name;
    }
    // Slanting, the arrow ends on the box's edge.
    const TLabelPlace slant = PlaceValueLabel(QPointF(0, 0), QPointF(1, -1), 20, size);
    // The end of a slanting arrow is not on whole numbers, hence the small tolerance.
    EXPECT_NEAR(slant.Box.bottom(), slant.Arrow.p2().y(), 1e-9);
    EXPECT_LE(slant.Box.left(), slant.Arrow.p2().x());
}

TEST(ChartGeometry, TheValueAxisTakesRoundStepsAndTheFileFormat)
{
    const TValueScale counts = NiceScale(0, 7, 7);
    EXPECT_EQ(counts.Low, 0);
    EXPECT_EQ(counts.High, 7);
    EXPECT_EQ(counts.Step, 1);
    // The range of 2720 over 5 steps needs at least 544 a step. Steps of 500 would take seven,
    // from -500 to 3000, so 1000 is used and both ends move outward to multiples of it.
    const TValueScale big = NiceScale(-120, 2600, 5);
    EXPECT_EQ(big.Step, 1000);
    EXPECT_EQ(big.Low, -1000);
    EXPECT_EQ(big.High, 3000);
    // A range of zero height is widened to end at 1, so values can still be scaled by it.
    EXPECT_EQ(NiceScale(0, 0, 5).High, 1);
    EXPECT_EQ(FormatChartValue(1234.5, false), QStringLiteral("1,234.5"));
    // Small remainders are rounded away and no trailing zeros are left.
    EXPECT_EQ(FormatChartValue(2.60001, false), QStringLiteral("2.6"));
    // The value already is a percentage; the flag adds the sign without multiplying by 100.
    EXPECT_EQ(FormatChartValue(40, true), QStringLiteral("40%"));
}

TEST(ChartGeometry, CategoryLabelsTurnWhenTheirSlotIsTooNarrow)
{
    const QFontMetricsF metrics(QFont(QStringLiteral("Liberation Sans"), 8));
    const QStringList labels{QStringLiteral("1-Urgent"), QStringLiteral("2-High"), QStringLiteral("3-Medium")};
    // Slots and room are derived from the measured text, so the limits hold whatever font the
    // system really supplies.
    const double widest = metrics.horizontalAdvance(labels.at(2));
    const TCategoryLabels roomy = LayoutCategoryLabels(labels, metrics, widest + 10, 100, true);
    EXPECT_FALSE(roomy.Turned);
    EXPECT_EQ(roomy.Texts, labels);
    const TCategoryLabels narrow = LayoutCategoryLabels(labels, metrics, widest - 5, 100, true);
    EXPECT_TRUE(narrow.Turned);
    EXPECT_EQ(narrow.Texts, labels);
    // Turned labels run along the axis's depth, so the space they need is the longest text's
    // width.
    EXPECT_EQ(narrow.Extent, widest);
    // Only a label longer than the room allowed is cut.
    const TCategoryLabels cut = LayoutCategoryLabels(labels, metrics, 5, widest - 2, true);
    EXPECT_EQ(cut.Texts.at(1), labels.at(1));
    EXPECT_NE(cut.Texts.at(2), labels.at(2));
}

TEST(ChartDrawing, DepthFacesAppearOnlyIn3D)
{
    for (bool on : {false, true}) {
        TChartScene scene = bareScene(ckColumn);
        scene.Settings.Chart3D = on;
        const QImage image = draw(scene);
        // The front face: the widest run of red, at mid height.
        const QRect front = regionOf(image, [](QRgb c) { return c == kRed; });
        ASSERT_FALSE(front.isEmpty()) << on;
        const int y = front.center().y();
        // Ends as the last pure red column of the row, the front face's right edge.
        int right = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == kRed) {
                right = x;
            }
        }
        // Right of it: the side face in a darker red, or nothing.
        const QRgb beside = image.pixel(right + 6, y);
        EXPECT_EQ(isWhite(beside), !on) << on;
        if (on) {
            EXPECT_GT(qRed(beside), 60);
            EXPECT_LT(qRed(beside), 200);
            EXPECT_LT(qGreen(beside), 30);
        }
    }
}

TEST(ChartDrawing, AFlatPyramidIsNarrowAtItsTopAndAnInvertedOneAtItsBase)
{
    for (TBarStyle style : {bsPyramid, bsInvPyramid, bsRectangle}) {
        TChartScene scene = bareScene(ckColumn);
        scene.Settings.Chart3D = false;
        scene.Settings.BarStyle = style;
        const QImage image = draw(scene);
        // Flat shapes are shaded too: any strong red counts.
        const QRect red = regionOf(image, isReddish);
        // Makes sure there is a real shape to sample: an eighth of its height is then at least 12
        // pixels, clear of the tips.
        ASSERT_GT(red.height(), 100) << style;
        // Sampling an eighth in from each end, an even pyramid is about 1/8 and 7/8 of its full
        // width, a ratio of seven. The checks ask for three.
        const int top = runWidth(image, red.top() + red.height() / 8, isReddish);
        const int base = runWidth(image, red.bottom() - red.height() / 8, isReddish);
        if (style == bsPyramid) {
            EXPECT_LT(top * 3, base) << style;
        } else if (style == bsInvPyramid) {
            EXPECT_GT(top, base * 3) << style;
        } else {
            EXPECT_NEAR(top, base, 2) << style;
        }
    }
}

TEST(ChartDrawing, AnOvalPieFillsAWidePlotAndACircleDoesNot)
{
    for (bool circle : {false, true}) {
        for (bool on3D : {false, true}) {
            // The single point takes the whole pie, so the entire top face is one red and its
            // region is the pie's outline.
            TChartScene scene = bareScene(ckPie);
            scene.Settings.PieCircle = circle;
            scene.Settings.Chart3D = on3D;
            const QImage image = draw(scene, QSize(500, 250));
            const QRect top = regionOf(image, [](QRgb c) { return c == kRed; });
            if (circle) {
                EXPECT_NEAR(top.width(), top.height(), 3) << on3D;
            } else {
                // The area is twice as wide as high, so an oval filling it stays well above 1.5 to
                // 1, even with labels or a band taking some room.
                EXPECT_GT(top.width(), top.height() * 3 / 2) << on3D;
            }
            // The side band, a darker red below the top face, in 3D only.
            int band = 0;
            // Starts three rows below the top face, past its soft edge, and adds up each row's
            // widest dark red run.
            for (int y = top.bottom() + 3; y < image.height(); ++y) {
                band += runWidth(image, y, [](QRgb c) { return qRed(c) > 120 && qRed(c) < 200 && qGreen(c) < 30; });
            }
            if (on3D) {
                // No row can add much more than the pie's width, so a sum of five widths means a
                // band several rows high, not a stray line.
                EXPECT_GT(band, top.width() * 5) << circle;
            } else {
                EXPECT_EQ(band, 0) << circle;
            }
        }
    }
}

TEST(ChartDrawing, ValueLabelsShowTheirFrameFillAndArrowAsSet)
{
    // Every label decoration starts switched off, leaving only the text, so each change below can
    // be seen alone.
    TChartScene base = bareScene(ckColumn);
    base.Settings.Chart3D = false;
    base.Settings.Markers = true;
    base.Settings.LabelPosition = 30;
    base.Settings.LabelBorder = false;
    base.Settings.LabelArrow = false;
    base.Settings.LabelTrans = true;
    // A colour that nothing else in the picture uses, so finding it proves that the label was
    // filled.
    base.LabelColor = QColor(0, 200, 255);
    const QImage plain = draw(base);
    const QRect bar = regionOf(plain, [](QRgb c) { return c == kRed; });

    // Each setting alone changes the picture only where it draws.
    auto difference = [&](const std::function<void(TChartSettings&)>& change) {
        TChartScene scene = base;
        change(scene.Settings);
        const QImage image = draw(scene);
        QRect changed;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != plain.pixel(x, y)) {
                    changed |= QRect(x, y, 1, 1);
                }
            }
        }
        return std::pair{image, changed};
    };
    const auto [arrowed, arrow] = difference([](TChartSettings& s) { s.LabelArrow = true; });
    // The arrow: a line from the bar's top straight up to the label.
    EXPECT_LE(arrow.width(), 3);
    EXPECT_NEAR(arrow.bottom(), bar.top(), 2);
    // The height is the LabelPosition of 30 set above.
    EXPECT_NEAR(arrow.height(), 30, 2);

    const auto [framed, frame] = difference([](TChartSettings& s) { s.LabelBorder = true; });
    ASSERT_FALSE(frame.isEmpty());
    // Y grows downward, so the frame ends where the arrow begins. The 2 allows for the thickness
    // of the lines.
    EXPECT_LT(frame.bottom(), arrow.top() + 2);
    EXPECT_GT(frame.width(), 8);
    // The frame's sides are dark lines where there was white.
    for (int x : {frame.left(), frame.right()}) {
        // Counts the rows in which this column became clearly darker. More than half the height
        // must qualify, which a stray text pixel could not reach.
        int darker = 0;
        for (int y = frame.top(); y <= frame.bottom(); ++y) {
            darker += qGray(framed.pixel(x, y)) < qGray(plain.pixel(x, y)) - 60 ? 1 : 0;
        }
        EXPECT_GT(darker, frame.height() / 2) << x;
    }

    const auto [filled, fill] = difference([](TChartSettings& s) { s.LabelTrans = false; });
    EXPECT_TRUE(frame.contains(fill));
    // Text covers part of the box, so only a modest number of pure fill pixels is required,
    // against none in the plain picture.
    EXPECT_GT(countOf(filled, [](QRgb c) { return c == qRgb(0, 200, 255); }), 20);
    EXPECT_EQ(countOf(plain, [](QRgb c) { return c == qRgb(0, 200, 255); }), 0);
}

TEST(ChartDrawing, LinePointsAreFlatOrSolidAndStairsStepAcross)
{
    TChartScene scene = bareScene(ckLine);
    scene.Plan.Series.first().Points = {{QStringLiteral("a"), 2}, {QStringLiteral("b"), 8}, {QStringLiteral("c"), 4}};
    scene.Settings.LinePoints = true;
    scene.Settings.Points3D = true;
    // 3D points have a darker side face next to their front.
    const QImage solid = draw(scene);
    scene.Settings.Points3D = false;
    const QImage flat = draw(scene);
    auto sides = [](const QImage& image) {
        return countOf(image, [](QRgb c) { return qRed(c) > 60 && qRed(c) < 150 && qGreen(c) < 30 && qBlue(c) < 30; });
    };
    EXPECT_GT(sides(solid), sides(flat) + 10);

    // Stairs: flat, the line between two points rises straight up.
    scene.Settings.Chart3D = false;
    // Point markers would add vertical red runs of their own, so they are off while the line is
    // measured.
    scene.Settings.LinePoints = false;
    scene.Settings.LineStairs = true;
    const QImage stairs = draw(scene);
    const QRect line = regionOf(stairs, [](QRgb c) { return c == kRed; });
    // The longest unbroken red run in any column. A sloping line puts only a short run in each
    // column, while the stair from 2 to 8 rises through the whole height of the line.
    int vertical = 0;
    for (int x = line.left(); x <= line.right(); ++x) {
        int run = 0;
        for (int y = line.top(); y <= line.bottom(); ++y) {
            run = stairs.pixel(x, y) == kRed ? run + 1 : 0;
            vertical = std::max(vertical, run);
        }
    }
    EXPECT_GT(vertical, line.height() / 3);
}

} // namespace
