#include "FieldRoutines.h"

#include <QLocale>

#include "data/views/Crosstab.h"
#include "data/tables/FieldTags.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterNavigation.h"
#include "data/views/FilterTable.h"
#include "data/views/ViewPositionGuard.h"

#include "platform/db/DataSet.h"
#include "platform/db/DisabledControls.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Exceptions.h"

#include <QFileInfo>

#include <vector>
#include <QLocale>

namespace {

bool isScalar(TFieldType t)
{
    return (t >= ftString && t <= ftDateTime) || t == ftAutoInc;
}

QString quoted(const QString& text)
{
    // Built in one piece: an export quotes every text value of every row.
    QString q;
    q.reserve(text.size() + 2);
    q += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            q += c;
        }
        q += c;
    }
    q += QLatin1Char('"');
    return q;
}

// A value written bare unless it holds what would break the line apart.
QString bare(const QString& text)
{
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
        text.contains(QLatin1Char('\r'))) {
        return quoted(text);
    }
    return text;
}

QString csvValue(TField& f)
{
    switch (f.DataType()) {
    case ftString:
    case ftTime:
    case ftDateTime:
        return quoted(f.DisplayText());
    case ftSmallint:
    case ftInteger:
    case ftFloat:
        // The stored value in full, not the grid's rounded display: the
        // shortest text that reads back to the same number.
        return f.IsNull() ? QString() : QString::number(f.AsFloat(), 'g', QLocale::FloatingPointShortest);
    case ftWord:
    case ftBoolean:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftAutoInc:
        return bare(f.DisplayText());
    default:
        return QString();
    }
}

// Walks a data set the way its window shows it: a filtered table along its
// view (its sorts and conditions), any other data set by its own moves.
struct CsvRows {
    TDataSet& dataSet;
    TFilterTable* view = dynamic_cast<TFilterTable*>(&dataSet);
    void first()
    {
        if (view != nullptr) {
            FirstRec(*view);
        } else {
            dataSet.First();
        }
    }
    void next()
    {
        if (view != nullptr) {
            NextRec(*view);
        } else {
            dataSet.Next();
        }
    }
    bool atEnd() { return view != nullptr ? AtEof(*view) : dataSet.Eof(); }
};

void writeCsvRows(CsvRows& rows, const QString& FileName)
{
    TDataSet& DataSet = rows.dataSet;
    rows.first();
    // Written aside and renamed at the end: a failure leaves an older file whole.
    kest::AtomicFile file(FileName);
    const QString lineEnd = QStringLiteral("\r\n");
    QStringList header;
    std::vector<TField*> shown;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        TField* f = DataSet.Fields(i);
        if (f->Visible()) {
            header.append(isScalar(f->DataType()) ? quoted(f->DisplayLabel()) : QString());
            shown.push_back(f);
        }
    }
    file.write((header.join(QLatin1Char(',')) + lineEnd).toUtf8());
    QString line;
    for (; !rows.atEnd(); rows.next()) {
        line.clear();
        for (size_t i = 0; i < shown.size(); ++i) {
            if (i > 0) {
                line += QLatin1Char(',');
            }
            line += csvValue(*shown[i]);
        }
        line += lineEnd;
        file.write(line.toUtf8());
    }
    file.commit();
}

} // namespace

void SetFieldRangeVisible(TDataSet& Table, int First, int Last, bool Visible)
{
    const kest::db::DisabledControls quiet(Table);
    if (Last < 0) {
        Last = Table.FieldCount() - 1;
    }
    const int first = std::max(First, 0);
    for (int i = 0; i < Table.FieldCount(); ++i) {
        TField* f = Table.Fields(i);
        if (!isScalar(f->DataType())) {
            f->SetVisible(false);
            continue;
        }
        if ((f->Tag() & kest::TagNeverShown) != 0) {
            continue;
        }
        const bool inside = i >= first && i <= Last;
        f->SetVisible(inside ? Visible : !Visible);
    }
}

TField* AddCalcField(TDataSet& DataSet, const QString& Name, TFieldType FieldType, int Size)
{
    if (TField* existing = DataSet.FindField(Name)) {
        return existing;
    }
    // The data fields must exist before the first calculated one, or the
    // data set would open with only the calculated field.
    if (DataSet.FieldCount() == 0) {
        DataSet.CreateFieldsFromDefs();
    }
    TField* f = DataSet.CreateField(Name, FieldType, Size, fkCalculated);
    f->SetAlignment(FieldType == ftString ? taLeftJustify : taRightJustify);
    f->SetVisible(false);
    return f;
}

int GetBlobSize(TField& Field)
{
    const QVariant v = Field.Value();
    if (!v.isValid()) {
        return 0;
    }
    return int(v.typeId() == QMetaType::QByteArray ? v.toByteArray().size() : v.toString().toUtf8().size());
}

bool ExportCSVFile(TDataSet& DataSet, const QString& FileName)
{
    const kest::db::DisabledControls quiet(DataSet);
    CsvRows rows{DataSet};
    if (rows.view == nullptr) {
        writeCsvRows(rows, FileName);
        return true;
    }
    // The window's current record stays current after the export.
    const auto kept = TViewPositionGuard::Keep(*rows.view);
    writeCsvRows(rows, FileName);
    return true;
}

void CreateEmptyFile(const QString& FileName)
{
    kest::writeFileAtomically(FileName, QByteArray());
}

bool IsPeopleTable(const TTable& Table)
{
    return QFileInfo(Table.TableName()).completeBaseName().compare(tblPeople, Qt::CaseInsensitive) == 0;
}

bool TryBuildCrosstab(TCrosstab& Crosstab, TCrosstabFailure* Failure)
{
    const bool built = Crosstab.Build();
    if (!built && Failure != nullptr) {
        *Failure = {QStringLiteral("Cannot Create Crosstab"), Crosstab.BuildError, 644};
    }
    return built;
}
