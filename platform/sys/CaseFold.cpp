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

bool isAsciiText(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

// Between ASCII texts the rule changes only A to Z, as Qt's case-insensitive
// comparison does; any other character (some fold to ASCII, like the
// Kelvin sign) takes the rule itself.
bool containsFolded(QStringView text, QStringView part)
{
    if (isAsciiText(part) && isAsciiText(text)) {
        return text.contains(part, Qt::CaseInsensitive);
    }
    return foldCase(text.toString()).contains(foldCase(part.toString()));
}

bool equalsFolded(QStringView a, QStringView b)
{
    if (isAsciiText(a) && isAsciiText(b)) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }
    return foldCase(a.toString()) == foldCase(b.toString());
}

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
