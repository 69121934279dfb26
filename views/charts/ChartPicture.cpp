#include "ChartPicture.h"

#include "platform/sys/AtomicFile.h"
#include "platform/sys/Exceptions.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <gif_lib.h>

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

} // namespace

QByteArray EncodeGif(const QImage& Image, const QString& Comment)
{
    if (Image.isNull()) {
        throw Exception(QStringLiteral("There is no picture to write."));
    }
    const QImage indexed = Image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QList<QRgb> table = indexed.colorTable();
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
        colors[size_t(i)] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                                         GifByteType(qBlue(table[i]))};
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
    const int width = indexed.width();
    const int height = indexed.height();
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
        auto* line = const_cast<GifPixelType*>(indexed.constScanLine(y));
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
