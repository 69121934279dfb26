// A fuzzing program of the picture scan against the parser: every input
// small enough for the parser is read both ways, and a picture that one
// finds and the other does not (or finds at other bytes, with another
// source) stops the run with both lists.

#include "platform/mail/HtmlImages.h"
#include "platform/mail/PictureScan.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray listed(const QList<kest::mail::THtmlImage>& images)
{
    QByteArray out;
    for (const kest::mail::THtmlImage& image : images) {
        out += QByteArray::number(image.TagStart) + '-' + QByteArray::number(image.TagEnd) + ' ' +
               QByteArray::number(image.SourceStart) + '-' + QByteArray::number(image.SourceEnd) + " [" +
               image.Source.toUtf8() + "] ";
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray html(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<kest::mail::THtmlImage> parsed = kest::mail::HtmlImages(html);
    if (parsed.isEmpty() && !html.contains('<')) {
        return 0;
    }
    const bool utf8 = QString::fromUtf8(html).toUtf8() == html;
    const QByteArray a = listed(parsed);
    const QByteArray b = listed(kest::mail::ScanPictures(html, utf8));
    if (a != b) {
        std::fprintf(stderr, "parser: %s\nscan:   %s\n", a.constData(), b.constData());
        std::abort();
    }
    return 0;
}
