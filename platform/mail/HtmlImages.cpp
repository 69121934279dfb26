#include "HtmlImages.h"

#include "HtmlLimits.h"
#include "MimeBuilder.h"
#include "PictureScan.h"

#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <gumbo.h>
#include <mutex>
#include <vector>

namespace kest::mail {

namespace {

// The document as UTF-8 for the parser, with the offset in the document of
// each of its bytes (and of its end). A document that is not UTF-8 is read
// in the Windows character set, one byte to a character.
struct ParserText {
    QByteArray utf8;
    QList<qsizetype> origin;   // empty when utf8 is the document itself

    qsizetype offset(const char* at) const
    {
        const qsizetype i = at - utf8.constData();
        return origin.isEmpty() ? i : origin[i];
    }
    bool holds(const GumboStringPiece& piece) const
    {
        return piece.length > 0 && piece.data >= utf8.constData() &&
               piece.data + piece.length <= utf8.constData() + utf8.size();
    }
};

ParserText parserText(const QByteArray& html)
{
    ParserText text;
    if (AttachmentCharset(QStringLiteral("text/html"), html) == QLatin1String("utf-8")) {
        text.utf8 = html;
        return text;
    }
    QStringDecoder decoder("windows-1252");
    QString chars = decoder.isValid() ? decoder.decode(html) : QString();
    if (chars.size() != html.size()) {
        chars = QString::fromLatin1(html);
    }
    text.origin.reserve(html.size() * 2 + 1);
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const QByteArray one = QString(chars[i]).toUtf8();
        text.utf8 += one;
        text.origin.insert(text.origin.size(), one.size(), i);
    }
    text.origin.append(html.size());
    return text;
}

void collectImage(const GumboElement& element, const ParserText& text, QList<THtmlImage>& images)
{
    // Only an element written in the document has bytes to point at.
    if (element.tag != GUMBO_TAG_IMG || element.tag_namespace != GUMBO_NAMESPACE_HTML ||
        !text.holds(element.original_tag)) {
        return;
    }
    THtmlImage image;
    image.TagStart = text.offset(element.original_tag.data);
    image.TagEnd = text.offset(element.original_tag.data + element.original_tag.length);
    if (const GumboAttribute* src = gumbo_get_attribute(&element.attributes, "src")) {
        image.Source = QString::fromUtf8(src->value);
        if (text.holds(src->original_value)) {
            image.SourceStart = text.offset(src->original_value.data);
            image.SourceEnd = text.offset(src->original_value.data + src->original_value.length);
        }
    }
    images.append(image);
}

// Every node of the tree, walked with a list of the nodes still to visit
// rather than by recursion: the stack does not grow with the nesting.
QList<THtmlImage> collect(const GumboNode* document, const ParserText& text)
{
    QList<THtmlImage> images;
    std::vector<const GumboNode*> pending{document};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        const GumboVector* children = nullptr;
        if (node->type == GUMBO_NODE_DOCUMENT) {
            children = &node->v.document.children;
        } else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            children = &node->v.element.children;
            collectImage(node->v.element, text, images);
        }
        for (unsigned i = 0; children && i < children->length; ++i) {
            pending.push_back(static_cast<const GumboNode*>(children->data[i]));
        }
    }
    // The tree may hold an element away from where it was written.
    std::sort(images.begin(), images.end(),
              [](const THtmlImage& a, const THtmlImage& b) { return a.TagStart < b.TagStart; });
    return images;
}

// The parser's img elements; nothing when the document is beyond its limits.
std::optional<QList<THtmlImage>> parse(const QByteArray& html)
{
    if (html.size() > MaxHtmlBytes) {
        return std::nullopt;
    }
    const ParserText text = parserText(html);
    if (!WithinHtmlLimits(text.utf8)) {
        return std::nullopt;
    }
    GumboOptions options = kGumboDefaultOptions;
    // Nobody reads the parser's errors: none are kept.
    options.max_errors = 0;
    GumboOutput* parsed = gumbo_parse_with_options(&options, text.utf8.constData(), size_t(text.utf8.size()));
    QList<THtmlImage> images = collect(parsed->document, text);
    gumbo_destroy_output(&options, parsed);
    return images;
}

// A mailed document is read twice over the same bytes: for the pictures
// to attach, then for the sources to point at them. The last document
// read is kept, so the second reading costs a comparison.
std::optional<QList<THtmlImage>> parseOnce(const QByteArray& html)
{
    static std::mutex lock;
    static QByteArray lastHtml;
    static std::optional<QList<THtmlImage>> lastImages;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (!lastHtml.isNull() && lastHtml == html) {
            return lastImages;
        }
    }
    std::optional<QList<THtmlImage>> images = parse(html);
    const std::lock_guard<std::mutex> guard(lock);
    lastHtml = html;
    lastImages = images;
    return images;
}

} // namespace

QList<THtmlImage> HtmlPictures(const QByteArray& Html)
{
    if (std::optional<QList<THtmlImage>> images = parseOnce(Html)) {
        return *images;
    }
    // UTF-8 as AttachmentCharset tells it, without its two copies of the document.
    return ScanPictures(Html, QByteArrayView(Html).isValidUtf8());
}

QList<THtmlImage> HtmlImages(const QByteArray& Html)
{
    return parseOnce(Html).value_or(QList<THtmlImage>());
}

QStringList PictureSourceNames(const QString& Source)
{
    const QString written = Source.trimmed();
    QStringList names{written};
    const QString decoded = QUrl::fromPercentEncoding(written.toUtf8());
    if (decoded != written) {
        names << decoded;
    }
    return names;
}

} // namespace kest::mail
