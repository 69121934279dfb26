#pragma once
// A chart drawn into a picture file: BMP and GIF from a rendered image,
// SVG and PDF as drawings. Each file is written aside and renamed, so a
// failure leaves an old file whole; failures throw with a message.

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

class QImage;
class QPainter;
class QRectF;

// Draws the chart into a painter, filling Target.
using TChartPainter = std::function<void(QPainter& Painter, const QRectF& Target)>;

// A picture in at most 256 colours: Palette, and for each pixel, row by
// row, its entry in Palette.
struct TIndexedPicture {
    QList<QRgb> Palette;
    std::vector<unsigned char> Pixels;
};

// Image's own colours when it has at most 256 of them; else a palette made
// from its colours by median cut, each pixel taking the nearest entry.
TIndexedPicture IndexPicture(const QImage& Image);

// One frame of Image at 0, 0 with its own size, in the colours
// IndexPicture gives, with Comment (UTF-8) as a comment block; the GIF
// file's bytes.
QByteArray EncodeGif(const QImage& Image, const QString& Comment);

void SaveChartBitmap(const QImage& Image, const QString& FileName);
void SaveChartGif(const QImage& Image, const QString& Comment, const QString& FileName);
void SaveChartSvg(const TChartPainter& Paint, const QSize& Size, const QString& Title, const QString& FileName);
void SaveChartPdf(const TChartPainter& Paint, const QSize& Size, const QString& Title, const QString& FileName);
