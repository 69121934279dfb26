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

bool MayBeCut(const QString& Shown, int Length)
{
    const qsizetype mark = qsizetype(sizeof(CutMark) - 1);
    // One character less where a pair of surrogates was kept whole.
    return Length >= 0 && (Shown.size() == Length + mark || Shown.size() == Length + mark - 1)
        && Shown.endsWith(QLatin1String(CutMark));
}

} // namespace kest
