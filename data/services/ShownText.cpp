#include "ShownText.h"

#include <algorithm>

namespace kest {

QString CutText(const QString& Text, int Length)
{
    if (Length < 0 || Text.size() <= Length) {
        return Text;
    }
    qsizetype keep = Length;
    if (keep > 0 && Text.at(keep - 1).isHighSurrogate()) {
        --keep;
    }
    return Text.left(keep) + QLatin1String(CutMark);
}

QString CaptionValue(const QString& Value)
{
    return IsolatedText(CutText(Value, CaptionValueLength));
}

QString IsolatedText(const QString& Text)
{
    constexpr char16_t FirstStrongIsolate = 0x2068;
    constexpr char16_t PopIsolate = 0x2069;
    const auto turns = [](char16_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); };
    if (std::none_of(Text.begin(), Text.end(), [&](QChar c) { return turns(c.unicode()); })) {
        return Text;
    }
    // A pop of an isolate the text never opened would close the one around
    // it, so it goes; each isolate the text leaves open is closed, and the
    // last pop ends every embedding and override opened within.
    QString isolated(1, QChar(FirstStrongIsolate));
    isolated.reserve(Text.size() + 2);
    int openIsolates = 0;
    for (const QChar c : Text) {
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068) {
            ++openIsolates;
        } else if (c.unicode() == PopIsolate) {
            if (openIsolates == 0) {
                continue;
            }
            --openIsolates;
        }
        isolated += c;
    }
    isolated += QString(openIsolates + 1, QChar(PopIsolate));
    return isolated;
}

namespace {

// Characters that draw nothing without being format or control characters:
// the combining grapheme joiner, the Hangul fillers, the Khmer inherent
// vowels, the Mongolian variation selectors and the variation selectors.
bool drawsNothing(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Format:
    case QChar::Other_Control:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F)
        || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFFA0 || (c >= 0xE0100 && c <= 0xE01EF);
}

} // namespace

QString MarkedText(const QString& Text)
{
    QString marked;
    bool any = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        char32_t c = Text.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(Text.at(i), Text.at(i + 1));
            units = 2;
        }
        if (drawsNothing(c)) {
            if (!any) {
                marked = Text.left(i);
                any = true;
            }
            marked += QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        } else if (any) {
            marked += Text.mid(i, units);
        }
        i += units - 1;
    }
    return any ? marked : Text;
}

bool MayBeCut(const QString& Shown, int Length)
{
    const qsizetype mark = qsizetype(sizeof(CutMark) - 1);
    // One character less where a pair of surrogates was kept whole.
    return Length >= 0 && (Shown.size() == Length + mark || Shown.size() == Length + mark - 1)
        && Shown.endsWith(QLatin1String(CutMark));
}

} // namespace kest
