#pragma once
// Small conversions shared by the whole data layer.

#include <QDateTime>
#include <QString>

// A text that starts with a digit, read as a stored date-time number, a date
// and time, or a date (in the system's formats or ISO); an invalid date-time
// (the stored 0) for anything else.
QDateTime TextToDateTime(const QString& Text);

namespace kest {
// The integer of a text (decimal, or hexadecimal after "$" or "0x"), leading
// blanks allowed; Default when the text is anything else.
int textToIntDef(const QString& text, int Default);
} // namespace kest
