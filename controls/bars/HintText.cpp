/*
 * Splits hints at the first "|" and joins the parts into a tool tip; without a "|" both parts are
 * the whole hint, so the tip stays one line.
 */
#include "HintText.h"

QString GetShortHint(const QString& Hint)
{
    const qsizetype bar = Hint.indexOf(u'|');
    return bar < 0 ? Hint : Hint.left(bar);
}

QString GetLongHint(const QString& Hint)
{
    const qsizetype bar = Hint.indexOf(u'|');
    return bar < 0 ? Hint : Hint.mid(bar + 1);
}

QString QuorHintText(const QString& Hint, bool ShowLong)
{
    const QString shortPart = GetShortHint(Hint);
    const QString longPart = GetLongHint(Hint);
    if (ShowLong && !longPart.isEmpty() && shortPart.compare(longPart, Qt::CaseInsensitive) != 0) {
        return shortPart + u'\n' + longPart;
    }
    return shortPart;
}
