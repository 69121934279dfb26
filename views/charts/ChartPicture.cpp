#include "ChartPicture.h"

#include "platform/sys/AtomicFile.h"
#include "platform/sys/Exceptions.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

int appendToBuffer(GifFileType* Gif, const GifByteType* Bytes, int Length)
{
    static_cast<QByteArray*>(Gif->UserData)->append(reinterpret_cast<const char*>(Bytes), Length);
    return Length;
}

[[noreturn]] void gifFailed(int Error)
{
    throw Exception(QStringLiteral("GIF: ") + QString::fromUtf8(GifErrorString(Error)));
}

// Closes the encoder whatever happens; a close that fails after the last
// write is reported by the writer below.
struct GifCloser {
    GifFileType* Gif;
    ~GifCloser()
    {
        if (Gif != nullptr) {
            int error = 0;
            EGifCloseFile(Gif, &error);
        }
    }
};

// Colours with the number of pixels of each, as median cut splits them.
struct TColorCount {
    int Rgb[3];
    qint64 Pixels;
};

// A box of the colour space: the colours [Begin, End) of the list.
struct TColorBox {
    qsizetype Begin;
    qsizetype End;
    qint64 Pixels;
    int Channel;    // the channel with the widest range
    int Range;
};

TColorBox measureBox(const std::vector<TColorCount>& Colors, qsizetype Begin, qsizetype End)
{
    TColorBox box{Begin, End, 0, 0, -1};
    int low[3] = {255, 255, 255};
    int high[3] = {0, 0, 0};
    for (qsizetype i = Begin; i < End; ++i) {
        box.Pixels += Colors[size_t(i)].Pixels;
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], Colors[size_t(i)].Rgb[c]);
            high[c] = std::max(high[c], Colors[size_t(i)].Rgb[c]);
        }
    }
    for (int c = 0; c < 3; ++c) {
        if (high[c] - low[c] > box.Range) {
            box.Range = high[c] - low[c];
            box.Channel = c;
        }
    }
    return box;
}

// Up to 256 boxes: the box whose colours are spread widest is cut where
// half its pixels lie on either side, until there are 256 boxes or none
// holds two colours. Each box gives the mean of its pixels: a chart's large
// flat areas outweigh the few edge shades boxed with them and keep their
// colour.
QList<QRgb> medianCutPalette(std::vector<TColorCount> Colors)
{
    QList<TColorBox> boxes{measureBox(Colors, 0, qsizetype(Colors.size()))};
    while (boxes.size() < 256) {
        qsizetype widest = -1;
        int widestRange = -1;
        for (qsizetype b = 0; b < boxes.size(); ++b) {
            if (boxes[b].End - boxes[b].Begin > 1 && boxes[b].Range > widestRange) {
                widest = b;
                widestRange = boxes[b].Range;
            }
        }
        if (widest < 0) {
            break;
        }
        const TColorBox box = boxes[widest];
        const auto first = Colors.begin() + box.Begin;
        const auto last = Colors.begin() + box.End;
        std::sort(first, last, [c = box.Channel](const TColorCount& a, const TColorCount& b) {
            return a.Rgb[c] < b.Rgb[c];
        });
        qsizetype cut = box.Begin + 1;
        qint64 below = Colors[size_t(box.Begin)].Pixels;
        while (cut < box.End - 1 && below * 2 < box.Pixels) {
            below += Colors[size_t(cut)].Pixels;
            ++cut;
        }
        boxes[widest] = measureBox(Colors, box.Begin, cut);
        boxes.append(measureBox(Colors, cut, box.End));
    }
    QList<QRgb> palette;
    for (const TColorBox& box : boxes) {
        double sum[3] = {0, 0, 0};
        for (qsizetype i = box.Begin; i < box.End; ++i) {
            for (int c = 0; c < 3; ++c) {
                sum[c] += double(Colors[size_t(i)].Rgb[c]) * double(Colors[size_t(i)].Pixels);
            }
        }
        const double n = double(box.Pixels);
        palette.append(qRgb(int(std::lround(sum[0] / n)), int(std::lround(sum[1] / n)), int(std::lround(sum[2] / n))));
    }
    return palette;
}

int nearestEntry(const QList<QRgb>& Palette, QRgb Color)
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < Palette.size(); ++i) {
        const int r = qRed(Palette[i]) - qRed(Color);
        const int g = qGreen(Palette[i]) - qGreen(Color);
        const int b = qBlue(Palette[i]) - qBlue(Color);
        const int distance = r * r + g * g + b * b;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

TIndexedPicture IndexPicture(const QImage& Image)
{
    const QImage rgb = Image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    std::unordered_map<QRgb, qint64> counts;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            ++counts[line[x] | 0xff000000u];
        }
    }
    TIndexedPicture indexed;
    std::unordered_map<QRgb, unsigned char> entryOf;
    if (counts.size() <= 256) {
        for (const auto& [color, pixels] : counts) {
            entryOf[color] = static_cast<unsigned char>(indexed.Palette.size());
            indexed.Palette.append(color);
        }
    } else {
        std::vector<TColorCount> colors;
        colors.reserve(counts.size());
        for (const auto& [color, pixels] : counts) {
            colors.push_back({{qRed(color), qGreen(color), qBlue(color)}, pixels});
        }
        indexed.Palette = medianCutPalette(std::move(colors));
        for (const auto& [color, pixels] : counts) {
            entryOf[color] = static_cast<unsigned char>(nearestEntry(indexed.Palette, color));
        }
    }
    indexed.Pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        unsigned char* out = indexed.Pixels.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            out[x] = entryOf[line[x] | 0xff000000u];
        }
    }
    return indexed;
}

QByteArray EncodeGif(const QImage& Image, const QString& Comment)
{
    if (Image.isNull()) {
        throw Exception(QStringLiteral("There is no picture to write."));
    }
    const TIndexedPicture indexed = IndexPicture(Image);
    QList<QRgb> table = indexed.Palette;
    // A GIF colour map has a power of two entries, at least two.
    int bits = 1;
    while ((1 << bits) < table.size()) {
        ++bits;
    }
    while (table.size() < (1 << bits)) {
        table.append(qRgb(0, 0, 0));
    }
    std::vector<GifColorType> colors(size_t(table.size()));
    for (int i = 0; i < table.size(); ++i) {
        colors[size_t(i)] =
            GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i]))};
    }

    QByteArray bytes;
    int error = 0;
    GifCloser closer{EGifOpen(&bytes, appendToBuffer, &error)};
    if (closer.Gif == nullptr) {
        gifFailed(error);
    }
    GifFileType* gif = closer.Gif;
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(int(colors.size()), colors.data());
    if (map == nullptr) {
        throw Exception(QStringLiteral("GIF: no memory for the colour map"));
    }
    const int width = Image.width();
    const int height = Image.height();
    const bool screen = EGifPutScreenDesc(gif, width, height, bits, 0, map) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!screen) {
        gifFailed(gif->Error);
    }
    const QByteArray comment = Comment.toUtf8();
    if (!comment.isEmpty() && EGifPutComment(gif, comment.constData()) == GIF_ERROR) {
        gifFailed(gif->Error);
    }
    if (EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_ERROR) {
        gifFailed(gif->Error);
    }
    for (int y = 0; y < height; ++y) {
        auto* line = const_cast<GifPixelType*>(indexed.Pixels.data() + size_t(y) * size_t(width));
        if (EGifPutLine(gif, line, width) == GIF_ERROR) {
            gifFailed(gif->Error);
        }
    }
    closer.Gif = nullptr;
    if (EGifCloseFile(gif, &error) == GIF_ERROR) {
        gifFailed(error);
    }
    return bytes;
}

void SaveChartBitmap(const QImage& Image, const QString& FileName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (Image.isNull() || !Image.save(&buffer, "BMP")) {
        throw Exception(QStringLiteral("The bitmap could not be made."));
    }
    kest::writeFileAtomically(FileName, bytes);
}

void SaveChartGif(const QImage& Image, const QString& Comment, const QString& FileName)
{
    kest::writeFileAtomically(FileName, EncodeGif(Image, Comment));
}

namespace {

// Some versions of the SVG generator write the title into <title> as it
// is, so "&" or "<" in a view's title made a file no XML reader accepts.
// Asked once of the library in use: it gets the title escaped exactly when
// it does not escape it itself.
QString svgTitle(const QString& Title)
{
    static const bool escapes = [] {
        QByteArray probe;
        QBuffer out(&probe);
        out.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(QSize(1, 1));
        svg.setTitle(QStringLiteral("&"));
        {
            QPainter painter(&svg);
        }
        return probe.contains("&amp;");
    }();
    return escapes ? Title : Title.toHtmlEscaped();
}

// XML 1.0 allows no control character but tab and line ends, and neither
// U+FFFE nor U+FFFF, even escaped; the generator writes titles and drawn
// texts as they come, so such characters are left out of the file. In
// UTF-8 neither kind can be part of another character's bytes.
QByteArray withoutNonXmlCharacters(const QByteArray& Utf8)
{
    QByteArray out;
    out.reserve(Utf8.size());
    for (qsizetype i = 0; i < Utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(Utf8[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            continue;
        }
        if (c == 0xEF && i + 2 < Utf8.size() && static_cast<unsigned char>(Utf8[i + 1]) == 0xBF
            && (static_cast<unsigned char>(Utf8[i + 2]) & 0xFE) == 0xBE) {
            i += 2;
            continue;
        }
        out += char(c);
    }
    return out;
}

} // namespace

void SaveChartSvg(const TChartPainter& Paint, const QSize& Size, const QString& Title, const QString& FileName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(Size);
    svg.setViewBox(QRect(QPoint(0, 0), Size));
    svg.setTitle(svgTitle(Title));
    {
        QPainter painter(&svg);
        Paint(painter, QRectF(QPointF(0, 0), Size));
    }
    kest::writeFileAtomically(FileName, withoutNonXmlCharacters(bytes));
}

void SaveChartPdf(const TChartPainter& Paint, const QSize& Size, const QString& Title, const QString& FileName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(Title);
        pdf.setResolution(96);
        pdf.setPageSize(QPageSize(QSizeF(Size), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&pdf);
        const QRect page = painter.viewport();
        Paint(painter, QRectF(page));
    }
    kest::writeFileAtomically(FileName, bytes);
}
