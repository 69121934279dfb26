#pragma once
// Recognising a view file when it is opened: a report by its extension, the
// INI kinds (chart, crosstab, list) by what the file holds.

#include <QString>

class TIniMemo;

namespace kest::views {

enum class TViewFileKind { List, Crosstab, Chart, Report };

// The longest file name a view window opens or saves; a longer one is
// refused whole, never shortened into another file's name.
inline constexpr int MaxViewFileName = 255;

// Whether the file's own extension is "qkr" (in any case; folders do not count).
bool IsReportFileName(const QString& FileName);

// Whether FileName is short enough to open or save (see MaxViewFileName).
bool ViewFileNameFits(const QString& FileName);

// The kind of the view file: "Report" when the file's own extension is
// "qkr" (in any case; the folders do not count), else by the INI text: a
// chart ahead of a crosstab, anything else a list.
TViewFileKind ViewFileKindOf(const QString& FileName, TIniMemo& Memo);

} // namespace kest::views

// Section "Crosstab" has non-empty "RowField" and "ColField".
bool IsCrosstabFile(TIniMemo& Memo);
// Section "Chart" has non-empty "ChartType" and "ByRows".
bool IsChartFile(TIniMemo& Memo);
