#include "CaseFold.h"

namespace kest {

namespace {

// The simple lower-case mapping of one code point. Qt's table leaves "İ"
// (U+0130) as it is, since its full lower case is two characters; its
// simple mapping, which the server uses, is "i". Every other code point maps
// alike in Qt's table and in the C library's UTF-8 locale that the server
// lower-cases by (compared over all of Unicode).
char32_t lowerCodePoint(char32_t c)
{
    return c == 0x0130 ? U'i' : QChar::toLower(c);
}

} // namespace

QString foldCase(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t lowered = lowerCodePoint(QChar::surrogateToUcs4(c, text.at(i + 1)));
            out.append(QChar::fromUcs4(lowered));
            ++i;
        } else {
            // A lone surrogate has no case; QChar::toLower keeps it.
            out.append(QChar::fromUcs4(lowerCodePoint(c.unicode())));
        }
    }
    return out;
}

} // namespace kest
