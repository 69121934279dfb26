#include "ViewFileKind.h"

#include "data/settings/IniMemo.h"

#include <QFileInfo>

namespace {

bool hasBoth(TIniMemo& Memo, const QString& Section, const QString& First, const QString& Second)
{
    return !Memo.ReadString(Section, First).isEmpty() && !Memo.ReadString(Section, Second).isEmpty();
}

} // namespace

bool IsCrosstabFile(TIniMemo& Memo)
{
    return hasBoth(Memo, QStringLiteral("Crosstab"), QStringLiteral("RowField"), QStringLiteral("ColField"));
}

bool IsChartFile(TIniMemo& Memo)
{
    return hasBoth(Memo, QStringLiteral("Chart"), QStringLiteral("ChartType"), QStringLiteral("ByRows"));
}

namespace kest::views {

bool IsReportFileName(const QString& FileName)
{
    return QFileInfo(FileName).suffix().compare(QLatin1String("qkr"), Qt::CaseInsensitive) == 0;
}

bool ViewFileNameFits(const QString& FileName)
{
    return !FileName.isEmpty() && FileName.size() <= MaxViewFileName;
}

TViewFileKind ViewFileKindOf(const QString& FileName, TIniMemo& Memo)
{
    // Only the file's own extension names a report: a folder called "qkr"
    // or a list named "myqkr.qkl" is still read for what it holds.
    if (IsReportFileName(FileName)) {
        return TViewFileKind::Report;
    }
    if (IsChartFile(Memo)) {
        return TViewFileKind::Chart;
    }
    if (IsCrosstabFile(Memo)) {
        return TViewFileKind::Crosstab;
    }
    return TViewFileKind::List;
}

} // namespace kest::views
