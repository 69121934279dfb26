#pragma once
// How a floating-point number is shown to a person, wherever the program
// shows one (fields, grids, reports, charts): in plain notation rounded to
// a number of places, a value that rounds to zero without a sign ("0.00",
// never "-0.00"), and NaN and the infinities as the words "nan", "inf" and
// "-inf", the words exports write too.

#include <QString>

namespace kest {

// "nan", "inf" or "-inf" for a value that is not a finite number; empty for
// a finite one.
QString nonFiniteText(double Value);

enum FloatTextOption {
    // Trailing zeros of the fraction go, and a point left bare ("782", "669.5").
    TrimZeros = 1,
    // The whole part's thousands are separated by "," ("1,234.5").
    GroupThousands = 2,
};

// Beyond this the fixed form of a value has more digits than a double
// holds (the rest are noise) and more than any column or axis shows.
inline constexpr double LargestFixedValue = 1e15;

// Value rounded to Decimals places ("451.67", "0.50", "0.00" for -0.001),
// shaped by Options (FloatTextOption flags); nonFiniteText for a value that
// is not a finite number; shortFloatText for a value of LargestFixedValue
// or more, whose fixed form no person reads ("1E+308", not 309 digits).
QString fixedFloatText(double Value, int Decimals, int Options = 0);

// Value in at most six significant digits, in exponent form where that is
// shorter ("1E+308", "-1.79769E+308", "2.5E-07", "0.0004"); nonFiniteText
// for a value that is not a finite number, "0" for either zero.
QString shortFloatText(double Value);

} // namespace kest
