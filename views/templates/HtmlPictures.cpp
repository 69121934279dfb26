/*
 * Finds a document's picture sources and answers the viewer's requests for them. The caller asks
 * Unfetched what to load, reports each result through SetFetched, and Picture then answers from
 * memory or from the template folder. The three agree because each source is brought to the same
 * URL form before it is compared or used as a key.
 */
#include "HtmlPictures.h"

#include "TemplateImages.h"
#include "platform/sys/Seams.h"

#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

namespace kest::views {

THtmlPictureLimits& HtmlPictureLimits()
{
    static THtmlPictureLimits limits;
    // The static makes the reset register once, at the first use of the limits.
    static const bool registered = [] {
        addSeamReset([] { HtmlPictureLimits() = {}; });
        return true;
    }();
    (void)registered;
    return limits;
}

namespace {

// The viewer asks by URL: a source is compared in the form the URL gives back.
QString asRequested(const QString& Source)
{
    return QUrl::fromEncoded(Source.toUtf8()).toString();
}

} // namespace

QString WebPictureUrl(const QString& Source)
{
    if (!IsWebAddress(Source)) {
        return {};
    }
    if (Source.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) {
        return QStringLiteral("http://") + Source;
    }
    return Source;
}

QImage NoPicture()
{
    QImage image(1, 1, QImage::Format_ARGB32);
    // A new image has undefined pixels until it is filled.
    image.fill(Qt::transparent);
    return image;
}

QStringList PictureSources(const QTextDocument& Document)
{
    QStringList sources;
    for (QTextBlock block = Document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                const QString source = asRequested(format.toImageFormat().name());
                if (!source.isEmpty() && !sources.contains(source)) {
                    sources.append(source);
                }
            }
        }
    }
    return sources;
}

QStringList THtmlPictures::Unfetched(const QTextDocument& Document) const
{
    QStringList out;
    for (const QString& source : PictureSources(Document)) {
        if (!WebPictureUrl(source).isEmpty() && !web_.contains(source)) {
            out.append(source);
        }
    }
    return out;
}

void THtmlPictures::SetFetched(const QString& Source, bool Ok, const QByteArray& Bytes)
{
    // A failed fetch is stored too, as empty bytes: the source then counts as fetched and
    // Unfetched does not name it again.
    web_.insert(asRequested(Source), Ok ? Bytes : QByteArray());
}

QByteArray THtmlPictures::Picture(const QString& Source) const
{
    const QString source = asRequested(Source);
    // The web test comes first, so a web address is not looked up as a file.
    if (!WebPictureUrl(source).isEmpty()) {
        return web_.value(source);
    }
    const QString path = TemplatePicturePath(TemplateDir, source);
    if (path.isEmpty()) {
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace kest::views
