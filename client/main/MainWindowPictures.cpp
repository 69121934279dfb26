/*
 * Paints the pictures in code, with no image files. Four functions start from a transparent
 * pixmap, derive their coordinates from the requested size and draw with a QPainter; the dither
 * instead sets the pixels of a fixed-size image and converts it. No state is kept between calls,
 * so a caller that needs a picture often should hold on to it.
 */
#include "MainWindowPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

namespace {

QPixmap blank(const QSize& size)
{
    QPixmap picture(size);
    // A new QPixmap has undefined contents, so it must be filled before anything is drawn.
    picture.fill(Qt::transparent);
    return picture;
}

} // namespace

QPixmap DrawDiscussPicture(const QSize& Size)
{
    QPixmap picture = blank(Size);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = Size.width();
    const qreal h = Size.height();
    // The bubble takes the upper part; the tail points down at the left.
    const QRectF bubble(0.5, h * 0.15, w - 1.0, h * 0.55);
    QPainterPath path;
    path.addRoundedRect(bubble, w * 0.3, w * 0.3);
    QPolygonF tail;
    tail << QPointF(w * 0.2, bubble.bottom() - 1.0) << QPointF(w * 0.15, h * 0.9)
         << QPointF(w * 0.6, bubble.bottom() - 1.0);
    path.addPolygon(tail);
    // The tail overlaps the bubble by one pixel. Winding fill keeps that overlap solid, and
    // simplified() merges both into one outline with no line across the joint.
    path.setFillRule(Qt::WindingFill);
    p.setPen(QPen(QColor(0, 0, 0x80), 1.0));
    p.setBrush(Qt::white);
    p.drawPath(path.simplified());
    return picture;
}

QPixmap DrawClockPicture(const QSize& Size)
{
    QPixmap picture = blank(Size);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel is left for the pen. At 18 x 16 the diameter is 15 and the face starts at (1.5,
    // 0.5).
    const qreal d = std::min(Size.width(), Size.height()) - 1.0;
    const QRectF face((Size.width() - d) / 2.0, (Size.height() - d) / 2.0, d, d);
    p.setPen(QPen(QColor(0x80, 0, 0), 1.2));
    p.setBrush(QColor(0xFF, 0xF0, 0xC0));
    p.drawEllipse(face);
    const QPointF centre = face.center();
    p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, QPointF(centre.x(), face.top() + d * 0.2));    // twelve
    p.drawLine(centre, QPointF(face.right() - d * 0.25, centre.y())); // three
    return picture;
}

QPixmap DrawFlagPicture(const QSize& Size)
{
    QPixmap picture = blank(Size);
    QPainter p(&picture);
    const int w = Size.width();
    const int h = Size.height();
    const int pole = std::max(1, w / 6);
    p.fillRect(QRect(1, 0, pole, h), Qt::black);
    QPolygon cloth;
    // At 13 x 15 the pole is 2 wide and the cloth runs (3,1), (12,4), (3,7).
    cloth << QPoint(1 + pole, 1) << QPoint(w - 1, 1 + h / 5) << QPoint(1 + pole, 2 * h / 5 + 1);
    p.setPen(QColor(0x80, 0, 0));
    p.setBrush(QColor(0xE0, 0, 0));
    p.drawPolygon(cloth);
    return picture;
}

QPixmap DrawFilterPicture(const QSize& Size)
{
    QPixmap picture = blank(Size);
    QPainter p(&picture);
    const int w = Size.width();
    const int h = Size.height();
    QPolygon funnel;
    // An even width gives a spout two pixels wide (columns 3 and 4 of 8), an odd width a single
    // line.
    funnel << QPoint(0, 0) << QPoint(w - 1, 0) << QPoint(w / 2, h / 2) << QPoint(w / 2, h - 1)
           << QPoint((w - 1) / 2, h - 1) << QPoint((w - 1) / 2, h / 2);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawPolygon(funnel);
    return picture;
}

QPixmap DrawTabDither(const QColor& Highlight)
{
    // The even side lets the pattern run on without a seam when tiled.
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            image.setPixelColor(x, y, (x % 2) == (y % 2) ? Highlight : QColor(Qt::white));
        }
    }
    return QPixmap::fromImage(image);
}
