/*
 * Shows one pixmap at a time and swaps it on mouse enter and leave. Show is the common path: it
 * updates picture_ and the label's pixmap together, so recolouring starts from what is on screen.
 */
#include "KestImage.h"

#include <QEnterEvent>
#include <QImage>

TKestImage::TKestImage(QWidget* parent) : QLabel(parent) {}

TKestImage::~TKestImage() = default;

void TKestImage::Show(const QPixmap& picture)
{
    picture_ = picture;
    setPixmap(picture);
}

void TKestImage::SetPicture(const QPixmap& Value) { Show(Value); }

void TKestImage::SetImageList(const QList<QPixmap>& Value)
{
    hot_ = false;
    imageList_ = Value;
    if (!imageList_.isEmpty()) {
        resize(imageList_.first().size());
        Show(imageList_.first());
    }
}

void TKestImage::SetFillColor(const QColor& Value)
{
    fillColor_ = Value;
    if (picture_.isNull()) {
        return;
    }
    // ARGB32 makes each pixel one QRgb, which the scan line cast below relies on. Matching is
    // exact: with a top-left pixel of FFC0C0C0, a pixel of FFC0C0C1 stays, while an FFC0C0C0 one
    // inside the drawing changes too.
    QImage image = picture_.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb old = image.pixel(0, 0);
    const QRgb wanted = Value.rgba();
    if (old == wanted) {
        return;
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == old) {
                line[x] = wanted;
            }
        }
    }
    Show(QPixmap::fromImage(image));
}

void TKestImage::enterEvent(QEnterEvent* event)
{
    if (imageList_.size() > 1) {
        hot_ = true;
        Show(imageList_.at(1));
    }
    QLabel::enterEvent(event);
}

void TKestImage::leaveEvent(QEvent* event)
{
    if (!imageList_.isEmpty()) {
        hot_ = false;
        Show(imageList_.first());
    }
    QLabel::leaveEvent(event);
}
