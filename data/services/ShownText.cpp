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

} // namespace kest
