#include "HtmlImages.h"

#include "HtmlLimits.h"
#include "MimeBuilder.h"

#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <cstring>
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

bool isTagSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool sameName(const char* from, const char* to, const char* name)
{
    const qsizetype length = qsizetype(std::strlen(name));
    if (to - from != length) {
        return false;
    }
    for (qsizetype i = 0; i < length; ++i) {
        if (char(from[i] | 0x20) != name[i]) {
            return false;
        }
    }
    return true;
}

// An attribute value with its character references read: the numeric ones
// and those a source is written with; any other stays as written.
QString readReferences(const QString& value)
{
    if (!value.contains(u'&')) {
        return value;
    }
    static const struct {
        const char* name;
        char16_t character;
    } named[] = {{"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}, {"nbsp", u'\u00a0'}};
    QString out;
    qsizetype i = 0;
    while (i < value.size()) {
        const qsizetype semicolon = value[i] == u'&' ? value.indexOf(u';', i) : -1;
        if (semicolon < 0 || semicolon - i > 10) {
            out += value[i++];
            continue;
        }
        const QString reference = value.mid(i + 1, semicolon - i - 1);
        bool read = false;
        if (reference.startsWith(u'#')) {
            const bool hex = reference.size() > 1 && (reference[1] == u'x' || reference[1] == u'X');
            const uint code = reference.mid(hex ? 2 : 1).toUInt(&read, hex ? 16 : 10);
            read = read && code > 0 && code <= 0x10ffff && !QChar::isSurrogate(code);
            if (read) {
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            }
        } else {
            for (const auto& n : named) {
                if (reference == QLatin1String(n.name)) {
                    out += QChar(n.character);
                    read = true;
                }
            }
        }
        if (read) {
            i = semicolon + 1;
        } else {
            out += value[i++];
        }
    }
    return out;
}

// The scan of a document beyond the parser's limits. It reads each tag as
// the tokenizer does in text (name, attributes, quoted values), skips
// comments and the text of elements whose content is not markup, and
// moves forward only: each byte is looked at a bounded number of times.
class PictureScan {
public:
    PictureScan(const QByteArray& html, bool utf8)
        : begin_(html.constData()), p_(begin_), end_(html.constData() + html.size()), utf8_(utf8)
    {
    }

    QList<THtmlImage> run()
    {
        QList<THtmlImage> images;
        while (const char* lt = find('<')) {
            p_ = lt + 1;
            if (p_ < end_ && *p_ == '!') {
                skipComment();
            } else if (p_ < end_ && isAsciiLetter(*p_)) {
                startTag(lt, images);
            }
        }
        return images;
    }

private:
    const char* find(char c) const
    {
        return p_ < end_ ? static_cast<const char*>(std::memchr(p_, c, size_t(end_ - p_))) : nullptr;
    }

    void skipComment()
    {
        static const QByteArrayView open("!--");
        static const QByteArrayView close("-->");
        const QByteArrayView rest(p_, end_ - p_);
        if (rest.startsWith(open)) {
            // "<!-->" and "<!--->" are comments closed at once.
            const qsizetype at = rest.indexOf(close, 1);
            p_ = at < 0 ? end_ : p_ + at + 3;
        } else {
            const char* gt = find('>');
            p_ = gt ? gt + 1 : end_;
        }
    }

    QString text(const char* from, const char* to) const
    {
        const QByteArray bytes(from, to - from);
        if (utf8_) {
            return QString::fromUtf8(bytes);
        }
        QStringDecoder decoder("windows-1252");
        return decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromLatin1(bytes);
    }

    void startTag(const char* lt, QList<THtmlImage>& images)
    {
        const char* name = p_;
        while (p_ < end_ && !isTagSpace(*p_) && *p_ != '/' && *p_ != '>') {
            ++p_;
        }
        const char* nameEnd = p_;
        THtmlImage image;
        image.TagStart = lt - begin_;
        bool sourced = false;
        // Attributes to the tag's end: the first src of an img counts.
        while (p_ < end_ && *p_ != '>') {
            if (isTagSpace(*p_) || *p_ == '/') {
                ++p_;
                continue;
            }
            const char* key = p_++;
            while (p_ < end_ && !isTagSpace(*p_) && *p_ != '/' && *p_ != '>' && *p_ != '=') {
                ++p_;
            }
            const char* keyEnd = p_;
            while (p_ < end_ && isTagSpace(*p_)) {
                ++p_;
            }
            if (p_ >= end_ || *p_ != '=') {
                continue;
            }
            ++p_;
            while (p_ < end_ && isTagSpace(*p_)) {
                ++p_;
            }
            const char* written = p_; // the value, its quotes included
            const char* value = p_;
            const char* valueEnd = p_;
            if (p_ < end_ && (*p_ == '"' || *p_ == '\'')) {
                const char* close = static_cast<const char*>(std::memchr(p_ + 1, *p_, size_t(end_ - p_ - 1)));
                value = p_ + 1;
                valueEnd = close ? close : end_;
                p_ = close ? close + 1 : end_;
            } else {
                while (p_ < end_ && !isTagSpace(*p_) && *p_ != '>') {
                    ++p_;
                }
                valueEnd = p_;
            }
            if (!sourced && sameName(key, keyEnd, "src")) {
                sourced = true;
                image.Source = readReferences(text(value, valueEnd));
                image.SourceStart = written - begin_;
                image.SourceEnd = p_ - begin_;
            }
        }
        if (p_ >= end_) {
            return; // a tag the document ends in is no element
        }
        ++p_;
        if (sameName(name, nameEnd, "img")) {
            image.TagEnd = p_ - begin_;
            images.append(image);
        }
        skipRawText(name, nameEnd);
    }

    // The content of these elements is text to their end tag.
    void skipRawText(const char* name, const char* nameEnd)
    {
        for (const char* raw : {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"}) {
            if (!sameName(name, nameEnd, raw)) {
                continue;
            }
            const qsizetype length = nameEnd - name;
            while (const char* lt = find('<')) {
                p_ = lt + 1;
                if (end_ - p_ > length && *p_ == '/' && sameName(p_ + 1, p_ + 1 + length, raw)) {
                    return;
                }
            }
            p_ = end_;
            return;
        }
        if (sameName(name, nameEnd, "plaintext")) {
            p_ = end_;
        }
    }

    const char* const begin_;
    const char* p_;
    const char* const end_;
    const bool utf8_;
};

} // namespace

QList<THtmlImage> HtmlPictures(const QByteArray& Html)
{
    if (std::optional<QList<THtmlImage>> images = parseOnce(Html)) {
        return *images;
    }
    const bool utf8 = AttachmentCharset(QStringLiteral("text/html"), Html) == QLatin1String("utf-8");
    return PictureScan(Html, utf8).run();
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
