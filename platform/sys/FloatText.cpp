/*
 * Turns doubles into display text. fixedFloatText passes non-finite values to nonFiniteText and
 * huge ones to shortFloatText, then shapes the rest on the finished string, so trimming and the
 * sign see the rounded digits.
 */
#include "FloatText.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace kest {

QString nonFiniteText(double Value)
{
    if (std::isnan(Value)) {
        // Whatever its sign bit: a NaN has no sign a person could read.
        return QStringLiteral("nan");
    }
    if (std::isinf(Value)) {
        return Value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    }
    return QString();
}

QString fixedFloatText(double Value, int Decimals, int Options)
{
    if (!std::isfinite(Value)) {
        return nonFiniteText(Value);
    }
    if (std::abs(Value) >= LargestFixedValue) {
        return shortFloatText(Value);
    }
    const int places = std::max(Decimals, 0);
    QString text = (Options & GroupThousands)
        ? QLocale(QLocale::English, QLocale::UnitedStates).toString(Value, 'f', places)
        : QString::number(Value, 'f', places);
    // Only zeros after a point may go: without this test, 100 at no places would end up as "1".
    if ((Options & TrimZeros) && text.contains(u'.')) {
        while (text.endsWith(u'0')) {
            text.chop(1);
        }
        if (text.endsWith(u'.')) {
            text.chop(1);
        }
    }
    // A value that rounds to zero shows no sign.
    if (text.startsWith(u'-')
        && std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; })) {
        text.remove(0, 1);
    }
    return text;
}

QString shortFloatText(double Value)
{
    if (!std::isfinite(Value)) {
        return nonFiniteText(Value);
    }
    // Catches -0.0 too, which would otherwise print as "-0".
    if (Value == 0) {
        return QStringLiteral("0");
    }
    // Upper case only changes the exponent letter: "2.5e-07" becomes "2.5E-07".
    return QString::number(Value, 'g', 6).toUpper();
}

} // namespace kest
