#include "ShownText.h"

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
    return CutText(Value, CaptionValueLength);
}

bool MayBeCut(const QString& Shown, int Length)
{
    const qsizetype mark = qsizetype(sizeof(CutMark) - 1);
    // One character less where a pair of surrogates was kept whole.
    return Length >= 0 && (Shown.size() == Length + mark || Shown.size() == Length + mark - 1)
        && Shown.endsWith(QLatin1String(CutMark));
}

} // namespace kest
