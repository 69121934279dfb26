#pragma once
// Small routines on fields that several windows share: building a crosstab
// for a window, showing a range of
// fields, adding a calculated field, measuring a BLOB, writing the visible
// fields of a view as comma-separated text, creating an empty file, and
// recognising the People table.

#include "platform/db/DBTypes.h"

#include <QString>

class TCrosstab;
class TDataSet;
class TField;
class TTable;

// The box a window shows when a crosstab could not be built.
struct TCrosstabFailure {
    QString Caption;
    QString Text;
    int HelpContext = 0;
};

// Builds the crosstab and returns the build's result. When the build fails,
// Failure (when given) receives the box to show: "Cannot Create Crosstab"
// with the crosstab's BuildError and help context 644. An inactive source
// raises, as the build does.
[[nodiscard]] bool TryBuildCrosstab(TCrosstab& Crosstab, TCrosstabFailure* Failure = nullptr);

// Shows the fields of a type from string to date-time or auto-increment
// whose index lies in max(First, 0) .. Last (a negative Last: the last
// field) when Visible, and hides them when not; the fields outside get the
// opposite. Fields tagged 0x8000 (never shown) are left alone; fields of
// other types are hidden.
void SetFieldRangeVisible(TDataSet& Table, int First, int Last, bool Visible);

// The field of that name when it exists; else a new calculated field,
// left-aligned for strings and right-aligned otherwise, invisible. The data
// set must be closed to get a new field (owned by the data set).
TField* AddCalcField(TDataSet& DataSet, const QString& Name, TFieldType FieldType, int Size);

// The size in bytes of a BLOB or memo field's value (a memo as UTF-8).
int GetBlobSize(TField& Field);

// A floating-point value in full, as exports and templates write it: the
// shortest digits that read back to the same double, positional from 1e-7
// up to 1e21 ("0.30000000000000004", "9007199254740992", "100000") and
// exponential beyond ("1e+21"); NaN and the infinities as "nan", "inf" and
// "-inf".
QString FullFloatText(double Value);

// Writes the data set's visible fields of the rows it shows, in its order
// (a filtered table: the rows of its view, which keeps its current record),
// as comma-separated text (RFC 4180: lines end CR LF, quotes inside a value
// doubled, a value with a comma, quote or line break always quoted). The
// header holds the display labels. True when written; the old file stays
// whole when writing fails, which raises EFOpenError.
[[nodiscard]] bool ExportCSVFile(TDataSet& DataSet, const QString& FileName);

// Creates the file empty (an existing one is truncated); EFOpenError when it cannot.
void CreateEmptyFile(const QString& FileName);

// Whether the table is the People table (names compared without regard to case).
bool IsPeopleTable(const TTable& Table);
