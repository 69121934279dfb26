#pragma once
// Small routines shared by the whole data layer: mail-address lists, bit
// flags in integer fields, and texts read and written as dates and times.

#include <QDateTime>
#include <QString>
#include <QStringList>

// A text that starts with a digit, read as a stored date-time number, a date
// and time, or a date (in the system's formats or ISO); an invalid date-time
// (the stored 0) for anything else.
QDateTime TextToDateTime(const QString& Text);

// Result := Text; when Text reads as a date-time (TextToDateTime), Result :=
// that value written in the system's formats, as date and time (WithDate)
// or as the time only.
void FormatDateTimeText(const QString& Text, bool WithDate, QString& Result);

// Value without milliseconds, and without seconds unless KeepSeconds; an
// invalid date-time stays invalid.
QDateTime TruncDateTime(const QDateTime& Value, bool KeepSeconds);

// The total size in bytes of the files directly in the folder (hidden ones
// too; subfolders are not entered); 0 for a folder that does not exist.
qint64 GetFolderSize(const QString& Path);

// The smaller of the values above 0; 0 when neither is above 0.
int SmallerPositive(int A, int B);

// Address lists: entries separated by ";" or line breaks; blanks, ";" and
// line breaks before an entry are skipped, blanks inside and after it belong
// to it (an entry may be a name with blanks).
// Takes the next entry off Text into Address (empty when none is left).
void NextAddress(QString& Text, QString& Address);
// List := the non-empty entries of Text, in order (repeats kept).
void SplitAddresses(QStringList& List, const QString& Text);
// Text := the entries of List joined by "; ". With Values ("name=value"
// lines, or null for none), an entry "[$name]" whose name has a non-empty
// value becomes "[" + the value + "]", name and value lower-cased.
void JoinAddresses(const QStringList& List, const QStringList* Values, QString& Text);

// Name := the text before the first "=", Value := the text after it;
// without "=" Name is empty and Value is the whole Text.
void SplitNameValue(const QString& Text, QString& Name, QString& Value);

// The integer value of Field and Mask. Field is any field with AsInteger();
// a field that holds no integer raises the data set's conversion error.
template <class Field>
int GetFieldBits(const Field& field, int Mask)
{
    return field.AsInteger() & Mask;
}

// Field := (its value and not Mask) or (Bits and Mask).
template <class Field>
void SetFieldBits(Field& field, int Bits, int Mask)
{
    field.SetAsInteger((field.AsInteger() & ~Mask) | (Bits & Mask));
}

namespace kest {
// The integer of a text (decimal, or hexadecimal after "$" or "0x"), leading
// blanks allowed; Default when the text is anything else.
int textToIntDef(const QString& text, int Default);

// The system's short date format, with a four-digit year so that a written
// date reads back as the same date.
QString systemDateFormat();
// The system's short time format, with seconds.
QString systemTimeFormat();
} // namespace kest
