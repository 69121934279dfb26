#include "Crosstab.h"

#include "BusyScope.h"
#include "FilterNavigation.h"
#include "data/services/DataSeams.h"
#include "data/settings/IniMemo.h"
#include "data/tables/FieldTags.h"
#include "data/tables/QuorTableCache.h"

#include "platform/db/Catalogue.h"
#include "platform/db/Database.h"
#include "platform/db/DisabledControls.h"
#include "platform/db/TransactionGuard.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace {

const QString kSection = QStringLiteral("Crosstab");
const QString kSourcePrefix = QStringLiteral("Crosstab_Source");
const QChar kKeySep = QChar(1);
// A float cell shows a number read at once (782, 669.5), never 7.8E+02 nor
// fifteen digits; its value and exports keep every digit.
constexpr int kCellDecimals = 2;

// The lower and the higher of two cell values, a NaN above every number as
// the SQL server orders it: a cell's Maximum is NaN when one of its values
// is, its Minimum only when all are, whichever way it was gathered.
double lowest(double a, double b)
{
    return std::isnan(a) ? b : (std::isnan(b) ? a : std::min(a, b));
}

double highest(double a, double b)
{
    return std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN() : std::max(a, b);
}

bool ordersByNumber(TFieldType t)
{
    return isOrdinalType(t) || isFloatType(t) || isDateType(t);
}

// The number a column text orders by; texts that do not convert order as 0.
double typedValue(const QString& text, TFieldType type)
{
    if (isOrdinalType(type)) {
        return double(text.trimmed().toLongLong());
    }
    if (isFloatType(type)) {
        QString t = text.trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        return t.toDouble();
    }
    const QDate d = QDate::fromString(text.trimmed(), kest::db::formatSettings().shortDate);
    return d.isValid() ? double(d.toJulianDay()) : 0.0;
}

// Texts of date fields group by day: the time of day is dropped.
QString groupText(const TField& f, TFieldType type)
{
    if (f.IsNull()) {
        return QString();
    }
    if (type == ftDateTime || type == ftDate) {
        return f.AsDateTime().date().toString(kest::db::formatSettings().shortDate);
    }
    return f.AsString();
}

std::atomic<int> tableCounter{0};

} // namespace

TCrosstab::TCrosstab() : source_(std::make_unique<TFilterTable>())
{
    // The result lives in this program's scratch database: other programs
    // never see it, and it goes when the program ends.
    SetDatabaseName(Session().PrivateDir());
    TDataSet::OnCalcFields = [this](TDataSet& ds) { calcRowTotal(ds); };
}

TCrosstab::~TCrosstab()
{
    try {
        DeleteResultTable();
    } catch (...) {
        // The scratch database is removed with the session in any case.
    }
}

void TCrosstab::SetOptions(XTabOptions Value)
{
    if (Value != options_) {
        VisibleColumns.clear();
    }
    options_ = Value;
    if (onOptionsChange) {
        onOptionsChange(*this);
    }
}

// ---------------------------------------------------------------- build

bool TCrosstab::Build()
{
    TFilterTable& src = *source_;
    if (!src.Active()) {
        throw EDatabaseError(QStringLiteral("Inactive source table"));
    }
    // The window is back to what it was when the build ends, whatever happened.
    const kest::BusyScope busy(Owner());
    src.OnPercentStart = OnPercentStart;
    src.OnPercentChange = OnPercentChange;
    src.OnPercentStop = OnPercentStop;

    bool ok = false;
    QList<TField*> marked;
    const TBookmark mark = src.GetBookmark();
    // Held to the end: the source's controls hear of the walk once it is
    // back on its bookmark.
    kest::db::DisabledControls quiet(src);
    try {
        rows_.clear();
        ColumnValues.clear();
        columnSet_.clear();
        columnNumbers_.clear();
        SourceCount = 0;
        SetSortOrFilter(false);

        TField* sumField = SummaryFieldName.isEmpty() ? nullptr : src.FindField(SummaryFieldName);
        TField* colField = src.FieldByName(ColumnFieldName);
        TField* rowField = src.FieldByName(RowFieldName);
        for (TField* f : {sumField, colField, rowField}) {
            if (f != nullptr && !(f->Tag() & kest::TagCrosstabField)) {
                f->SetTag(f->Tag() | kest::TagCrosstabField);
                marked << f;
            }
        }
        if (SummaryType != xtCount && sumField == nullptr) {
            src.FieldByName(SummaryFieldName);  // raises naming the missing field
        }

        src.SetScanning(true);
        collect(rowField, colField, sumField);
        src.SetScanning(false);

        const bool floats = SummaryType == xtAverage
            || (SummaryType != xtCount && !isOrdinalType(sumField->DataType()));
        if (options_ & MakeAllColumns) {
            addLookupColumns(colField);
        }

        SetActive(false);
        if (TableName().isEmpty()) {
            SetTableName(newTableName());
        }
        if (ColumnValues.size() > MaxColumns) {
            throw ETooManyColumns(QStringLiteral("Maximum of 255 columns exceeded. Attempted to create %1 columns.")
                                      .arg(ColumnValues.size()));
        }
        createResult(rowField, floats);
        fillResult(rowField, floats);
        if (!Sorts.isEmpty() || Filters.Count() > 0) {
            SetSortOrFilter(true);
        }
        SetActive(true);
        layoutColumns(rowField);
        BuildError.clear();
        NeedsRebuild = false;
        ok = true;
    } catch (const Exception& e) {
        BuildError = e.Message;
    } catch (const std::exception& e) {
        BuildError = QString::fromUtf8(e.what());
    }
    src.SetScanning(false);
    for (TField* f : marked) {
        f->SetTag(f->Tag() & ~kest::TagCrosstabField);
    }
    rows_.clear();
    try {
        if (!mark.isEmpty() && src.BookmarkValid(mark)) {
            src.GotoBookmark(mark);
        }
    } catch (const Exception&) {
        // The record went away meanwhile; the view stays where the walk left it.
    }
    return ok;
}

void TCrosstab::collect(TField* rowField, TField* colField, TField* sumField)
{
    TFilterTable& src = *source_;
    // The source's progress count says how many of its records were read,
    // whichever way they are read below.
    src.ProgressCount = 0;
    if (src.OnPercentStart) {
        src.OnPercentStart(src);
    }
    // The records are read through a query of the fields the build needs
    // (and those the conditions test), within the view's range or master
    // link and with the conditions the server can test in its WHERE text;
    // the rest are tested on each row read. That reads neither every field
    // nor, on a server, every record. Calculated fields exist only on the
    // view unless the program set up their handler for queries, so without
    // it the view is walked record by record instead.
    const bool stored = !rowField->Calculated() && !colField->Calculated()
        && (sumField == nullptr || !sumField->Calculated());
    if (stored && src.Filters.Count() == 0) {
        collectGroups(rowField, colField, sumField);
    } else if (stored || kest::dataSeams().FilterTablePrepareHook) {
        QStringList names{rowField->FieldName(), colField->FieldName()};
        if (sumField != nullptr) {
            names << sumField->FieldName();
        }
        // A record's calculated values are worked out from its identity
        // (its notes, its relationships) as well as from the fields they
        // are computed of: the view's first field and ID come along.
        names << src.Fields(0)->FieldName();
        if (src.IDField != nullptr) {
            names << src.IDField->FieldName();
        }
        QString fieldList;
        bool hasCalculated = false;
        src.GetSelectFields(src, names.join(QLatin1Char('\r')), fieldList, hasCalculated);
        TQuery q;
        src.OpenViewQuery(q, fieldList, hasCalculated);
        TField* r = q.FieldByName(rowField->FieldName());
        TField* c = q.FieldByName(colField->FieldName());
        TField* v = sumField != nullptr ? q.FieldByName(sumField->FieldName()) : nullptr;
        // The query's calculated fields are worked out only when the build
        // reads them, as the view's own are; the walk below reads every
        // record again with them marked.
        for (TField* f : {r, c, v}) {
            if (f != nullptr) {
                f->SetTag(f->Tag() | kest::TagCrosstabField);
            }
        }
        const bool test = src.Filters.Count() > 0;
        if (test) {
            src.Filters.BindDataSet(&q);
        }
        try {
            for (q.First(); !q.Eof(); q.Next()) {
                if (!test || src.Filters.Matches()) {
                    collectRecord(r, c, v, colField->DataType(), rowField->DataType());
                }
                ++src.ProgressCount;
                if (src.OnPercentChange) {
                    src.OnPercentChange(src);
                }
            }
        } catch (...) {
            src.Filters.BindDataSet(&src);
            throw;
        }
        src.Filters.BindDataSet(&src);
    } else {
        const bool test = !src.SortOrFilter() && src.Filters.Count() > 0;
        if (test) {
            src.Filters.BindDataSet(&src);
        }
        for (FirstRec(src); !AtEof(src); NextRec(src)) {
            if (!test || src.Filters.Matches()) {
                collectRecord(rowField, colField, sumField, colField->DataType(), rowField->DataType());
            }
            if (src.OnPercentChange) {
                src.OnPercentChange(src);
            }
        }
    }
    if (src.OnPercentStop) {
        src.OnPercentStop(src);
    }
}

void TCrosstab::collectGroups(TField* rowField, TField* colField, TField* sumField)
{
    TFilterTable& src = *source_;
    const QString row = kest::db::checkedName(rowField->FieldName());
    const QString col = kest::db::checkedName(colField->FieldName());
    QString fields = row + QStringLiteral(", ") + col + QStringLiteral(", COUNT(*) AS kest_n");
    const bool summed = SummaryType != xtCount;
    // A stored NaN makes the sum NaN, but SQLite keeps it as the text 'NaN'
    // and its SUM reads that as 0: the NaNs are counted, the same way on
    // both servers (a whole number cannot hold one).
    const bool mayHoldNaN = summed && isFloatType(sumField->DataType());
    if (summed) {
        fields += QStringLiteral(", COUNT(%1) AS kest_nv, SUM(%1) AS kest_sum, MIN(%1) AS kest_min, MAX(%1) AS kest_max")
                      .arg(kest::db::checkedName(sumField->FieldName()));
    }
    if (mayHoldNaN) {
        fields += QStringLiteral(", COUNT(CASE WHEN %1 = 'NaN' THEN 1 END) AS kest_nan")
                      .arg(kest::db::checkedName(sumField->FieldName()));
    }
    TQuery q;
    src.OpenViewQuery(q, fields, false, row + QStringLiteral(", ") + col);
    for (q.First(); !q.Eof(); q.Next()) {
        const int n = q.Fields(2)->AsInteger();
        src.ProgressCount += n;
        if (!summed) {
            addGroup(q.Fields(0), q.Fields(1), colField->DataType(), rowField->DataType(), n, n, 1, 1);
        } else {
            // Blank values count as zero where asked, else not at all.
            const int valued = q.Fields(3)->AsInteger();
            const int blanks = BlankAsZero ? n - valued : 0;
            double total = 0;
            double minimum = 0;
            double maximum = 0;
            if (valued > 0) {
                // Values that add up to no number (an infinity and its
                // negative) have no sum on SQLite: the sum is NaN there too.
                const bool hasNaN = mayHoldNaN && q.Fields(7)->AsInteger() > 0;
                total =
                    q.Fields(4)->IsNull() || hasNaN ? std::numeric_limits<double>::quiet_NaN() : q.Fields(4)->AsFloat();
                minimum = q.Fields(5)->AsFloat();
                maximum = q.Fields(6)->AsFloat();
                if (blanks > 0) {
                    minimum = lowest(minimum, 0.0);
                    maximum = highest(maximum, 0.0);
                }
            }
            if (valued + blanks > 0) {
                addGroup(q.Fields(0), q.Fields(1), colField->DataType(), rowField->DataType(), valued + blanks, total, minimum,
                         maximum);
            }
        }
        if (src.OnPercentChange) {
            src.OnPercentChange(src);
        }
    }
}

void TCrosstab::addGroup(TField* rowField, TField* colField, TFieldType colType, TFieldType rowType, int Count, double Total,
                         double Minimum, double Maximum)
{
    SourceCount += Count;
    const QString colText = groupText(*colField, colType);
    // Empty row values stay empty (a null row field in the result, shown as
    // BlankString), so a record whose value is the word "Blank" keeps a row
    // of its own.
    const QString rowText = groupText(*rowField, rowType);
    addColumnValue(colText, colType);
    const Cell group{Count, Total, Minimum, Maximum};
    addCell(rowText, colText, group);
    if ((options_ & ColumnTotals) && !TotalsRow.isEmpty()) {
        addCell(TotalsRow, colText, group);
    }
}

void TCrosstab::collectRecord(TField* rowField, TField* colField, TField* sumField, TFieldType colType, TFieldType rowType)
{
    double value = 1;
    if (SummaryType != xtCount) {
        if (sumField->IsNull()) {
            if (!BlankAsZero) {
                return;
            }
            value = 0;
        } else {
            value = sumField->AsFloat();
        }
    }
    addGroup(rowField, colField, colType, rowType, 1, value, value, value);
}

void TCrosstab::addColumnValue(const QString& Text, TFieldType Type)
{
    const QString key = Text.toUpper();
    if (columnSet_.contains(key)) {
        return;
    }
    columnSet_.insert(key);
    int pos = 0;
    if (ordersByNumber(Type)) {
        // A NaN goes before the numbers, as the rows sort it: compared
        // by < alone it would have no place, and the order of the columns
        // after it would depend on the order the records came in.
        const auto before = [](double a, double b) { return std::isnan(a) ? !std::isnan(b) : a < b; };
        const double v = typedValue(Text, Type);
        pos = int(std::upper_bound(columnNumbers_.begin(), columnNumbers_.end(), v, before) - columnNumbers_.begin());
        columnNumbers_.insert(columnNumbers_.begin() + pos, v);
    } else {
        pos = int(std::upper_bound(ColumnValues.begin(), ColumnValues.end(), Text,
                                   [](const QString& a, const QString& b) {
                                       return a.compare(b, Qt::CaseInsensitive) < 0;
                                   })
                  - ColumnValues.begin());
    }
    ColumnValues.insert(pos, Text);
}

void TCrosstab::addCell(const QString& RowText, const QString& ColText, const Cell& Group)
{
    Row& row = rows_[RowText.toUpper()];
    if (row.Text.isNull()) {
        row.Text = RowText.isNull() ? QStringLiteral("") : RowText;
    }
    auto it = row.Cells.find(ColText.toUpper());
    if (it == row.Cells.end()) {
        row.Cells.insert(ColText.toUpper(), Group);
        return;
    }
    Cell& c = *it;
    c.Count += Group.Count;
    c.Total += Group.Total;
    c.Minimum = lowest(c.Minimum, Group.Minimum);
    c.Maximum = highest(c.Maximum, Group.Maximum);
}

void TCrosstab::addLookupColumns(TField* colField)
{
    if (!FindTableCache) {
        return;
    }
    TQuorTableCache* cache = FindTableCache(*source_, colField->FieldName());
    if (cache == nullptr) {
        return;
    }
    // The column exists even when no record has the value; no row is made
    // for it, so the cells of such a column stay empty.
    QStringList keys;
    cache->FillList(keys, 0);
    for (const QString& key : std::as_const(keys)) {
        addColumnValue(key, colField->DataType());
    }
    addColumnValue(QString(), colField->DataType());
}

QString TCrosstab::valueColumnName(int Index) const
{
    return columnPrefix_ + QString::number(Index + 1) + QLatin1Char('_');
}

int TCrosstab::ValueColumnOf(const TField& Field) const
{
    const QString name = Field.FieldName();
    if (Field.Calculated() || !name.startsWith(columnPrefix_) || !name.endsWith(QLatin1Char('_'))) {
        return -1;
    }
    bool ok = false;
    const int index = name.mid(columnPrefix_.size(), name.size() - columnPrefix_.size() - 1).toInt(&ok) - 1;
    return ok && index >= 0 && index < ColumnValues.size() ? index : -1;
}

QString TCrosstab::newTableName() const
{
    TTable probe;
    probe.SetDatabaseName(DatabaseName());
    for (;;) {
        const QString name = QStringLiteral("Xtb%1").arg(++tableCounter);
        probe.SetTableName(name);
        if (!probe.Exists()) {
            return name;
        }
    }
}

void TCrosstab::createResult(TField* rowField, bool floats)
{
    // Value columns are named by position, never by the values themselves:
    // values may hold any text, and the labels carry them instead. The
    // prefix grows until no value column can clash with the row field or
    // the totals column.
    columnPrefix_ = QStringLiteral("C");
    auto clashes = [this](const QString& name) {
        return name.startsWith(columnPrefix_, Qt::CaseInsensitive) && name.endsWith(QLatin1Char('_'))
            && name.mid(columnPrefix_.size(), name.size() - columnPrefix_.size() - 1).toInt() > 0;
    };
    while (clashes(RowFieldName) || clashes(TotalsColumn)) {
        columnPrefix_ += QLatin1Char('C');
    }

    if (Exists()) {
        DeleteTable();
    }
    ClearFields();
    FieldDefs().Clear();
    IndexDefs().Clear();
    TFieldType rowType = rowField->DataType();
    int rowSize = rowField->Size();
    if (rowType == ftAutoInc) {
        rowType = ftInteger;
    } else if (rowType == ftMemo || rowType == ftBlob || rowType == ftGraphic || rowType == ftBytes
               || rowType == ftVarBytes) {
        rowType = ftString;
        rowSize = 255;
    }
    if (rowType == ftString) {
        rowSize = std::max(rowSize, 5);
    }
    FieldDefs().Add(RowFieldName, rowType, rowSize);
    for (int i = 0; i < ColumnValues.size(); ++i) {
        FieldDefs().Add(valueColumnName(i), floats ? ftFloat : ftInteger);
    }
    IndexDefs().Add(QString(), RowFieldName, ixPrimary | ixUnique);
    CreateTable();
    CreateFieldsFromDefs();
    if (!TotalsColumn.isEmpty() && (SummaryType == xtCount || SummaryType == xtSum)) {
        TField* t = CreateField(TotalsColumn, floats ? ftFloat : ftInteger, 0, fkCalculated);
        t->SetDisplayLabel(QStringLiteral("Totals"));
        // A row's total shows as its cells do.
        if (floats) {
            t->SetDisplayDecimals(kCellDecimals);
        }
    }
}

void TCrosstab::fillResult(TField* rowField, bool floats)
{
    TTable out;
    out.SetDatabaseName(DatabaseName());
    out.SetTableName(TableName());
    out.Open();
    MaxColumn = -1;
    double maximum = -1;
    QHash<QString, int> columnOf;
    for (int i = 0; i < ColumnValues.size(); ++i) {
        columnOf.insert(ColumnValues[i].toUpper(), i + 1);
    }
    const bool dateRows = rowField->DataType() == ftDateTime || rowField->DataType() == ftDate;
    kest::db::TransactionGuard guard(*out.Database());
    for (const Row& row : std::as_const(rows_)) {
        bool appended = false;
        for (auto it = row.Cells.cbegin(); it != row.Cells.cend(); ++it) {
            const Cell& c = it.value();
            double v = 0;
            switch (SummaryType) {
            case xtCount: v = c.Count; break;
            case xtSum: v = c.Total; break;
            case xtAverage: v = c.Count == 0 ? 0 : c.Total / c.Count; break;
            case xtMin: v = c.Minimum; break;
            case xtMax: v = c.Maximum; break;
            }
            const int col = columnOf.value(it.key());
            if (v > maximum) {
                maximum = v;
                MaxColumn = col;
            }
            if (SummaryType == xtCount && v == 0) {
                continue;
            }
            if (!appended) {
                out.Append();
                if (row.Text.isEmpty()) {
                    out.Fields(0)->Clear();
                } else if (dateRows) {
                    out.Fields(0)->SetAsDateTime(
                        QDateTime(QDate::fromString(row.Text, kest::db::formatSettings().shortDate), QTime()));
                } else {
                    out.Fields(0)->SetAsString(row.Text);
                }
                appended = true;
            }
            if (floats) {
                out.Fields(col)->SetAsFloat(v);
            } else {
                out.Fields(col)->SetValue(qint64(v));
            }
        }
        if (appended) {
            out.Post();
        }
    }
    guard.commit();
    out.Close();
}

void TCrosstab::layoutColumns(TField* rowField)
{
    for (int i = 0; i < ColumnValues.size(); ++i) {
        TField* f = FindField(valueColumnName(i));
        if (f == nullptr) {
            continue;
        }
        const QString label = ColumnValues[i].isEmpty() ? BlankString : ColumnValues[i];
        f->SetDisplayLabel(label);
        if (ColumnWidth != 0) {
            f->SetDisplayWidth(ColumnWidth);
        }
        if (!VisibleColumns.isEmpty()) {
            f->SetVisible(VisibleColumns.contains(label, Qt::CaseInsensitive));
        }
        if (f->DataType() == ftFloat) {
            f->SetDisplayDecimals(kCellDecimals);
        }
    }
    // Remembered columns go back to their remembered order, after the row field.
    int pos = 1;
    for (const QString& label : std::as_const(VisibleColumns)) {
        const int i = ColumnValues.indexOf(label == BlankString ? QString() : label);
        TField* f = i < 0 ? nullptr : FindField(valueColumnName(i));
        if (f != nullptr) {
            f->SetIndex(pos++);
        }
    }
    TField* r = Fields(0);
    r->SetDisplayLabel(rowField->DisplayLabel());
    showBlankRow();
    r->SetDisplayWidth(isDateType(rowField->DataType()) ? 15 : rowField->DisplayWidth());
}

void TCrosstab::showBlankRow()
{
    TField* r = FieldCount() > 0 ? Fields(0) : nullptr;
    if (r != nullptr && r->DataType() == ftString) {
        r->OnGetText = [this](TField& Field, QString& Text, bool) {
            Text = Field.IsNull() ? BlankString : Field.AsString();
        };
    }
}

TField* TCrosstab::totalsField() const
{
    TField* total = TotalsColumn.isEmpty() ? nullptr : FindField(TotalsColumn);
    return total != nullptr && total->Calculated() ? total : nullptr;
}

void TCrosstab::calcRowTotal(TDataSet& DataSet)
{
    setRowTotal(DataSet);
    if (OnCalcFields) {
        OnCalcFields(DataSet);
    }
}

void TCrosstab::setRowTotal(TDataSet& Row) const
{
    TField* total = TotalsColumn.isEmpty() ? nullptr : Row.FindField(TotalsColumn);
    if (total == nullptr || !total->Calculated()) {
        return;
    }
    const bool own = &Row == static_cast<const TDataSet*>(this);
    double sum = 0;
    try {
        for (int i = 1; i < FieldCount(); ++i) {
            const TField* column = Fields(i);
            if (column->Calculated() || !column->Visible()) {
                continue;
            }
            const TField* cell = own ? column : Row.FindField(column->FieldName());
            if (cell != nullptr && !cell->IsNull()) {
                sum += cell->DataType() == ftFloat ? cell->AsFloat() : double(cell->AsInteger());
            }
        }
    } catch (const Exception&) {
        sum = 0;
    }
    if (total->DataType() == ftFloat) {
        total->SetAsFloat(sum);
    } else {
        total->SetValue(qint64(sum));
    }
}

void TCrosstab::addOwnCalcSources(QStringList& Names) const
{
    const TField* total = totalsField();
    if (total == nullptr || !Names.contains(total->FieldName(), Qt::CaseInsensitive)) {
        return;
    }
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* f = Fields(i);
        if (!f->Calculated() && (i == 0 || f->Visible()) && !Names.contains(f->FieldName(), Qt::CaseInsensitive)) {
            Names << f->FieldName();
        }
    }
}

void TCrosstab::prepareOwnCalcFields(TQuery& Query, const QString& FieldList)
{
    const TField* total = totalsField();
    if (total == nullptr || Query.FindField(total->FieldName()) != nullptr) {
        return;
    }
    // The data fields are made first: a query opened with fields of its
    // own makes no others.
    if (Query.FieldCount() == 0) {
        for (const QString& name : FieldList.split(QStringLiteral(", "))) {
            const TField* f = FieldByName(name);
            Query.FieldDefs().Add(f->FieldName(), f->DataType(), f->Size());
        }
        Query.CreateFieldsFromDefs();
    }
    Query.CreateField(total->FieldName(), total->DataType(), 0, fkCalculated);
    Query.OnCalcFields = [this](TDataSet& Row) { setRowTotal(Row); };
}

// ---------------------------------------------------------------- texts

QString TCrosstab::GetSummaryText() const
{
    static const char* const names[] = {"Count", "Sum", "Average", "Minimum", "Maximum"};
    if (SummaryType == xtCount) {
        return QStringLiteral("Count");
    }
    TField* f = source_->FindField(SummaryFieldName);
    const QString label = f != nullptr ? f->DisplayLabel() : SummaryFieldName;
    return QLatin1String(names[SummaryType]) + QStringLiteral(" of ") + label;
}

QString TCrosstab::GetTitleText() const
{
    auto label = [this](const QString& name) {
        TField* f = source_->FindField(name);
        return f != nullptr ? f->DisplayLabel() : name;
    };
    QString text = label(RowFieldName) + QStringLiteral(" by ") + label(ColumnFieldName);
    if (SummaryType != xtCount) {
        text += QStringLiteral(" with ") + GetSummaryText();
    }
    return text;
}

void TCrosstab::SetDefaultTitle(const QString& Name)
{
    if (!TitleChanged && !Name.isEmpty()) {
        SetTitle(GetTitleText() + QLatin1Char(' ') + Name);
    }
}

void TCrosstab::SaveVisibleColumns()
{
    VisibleColumns.clear();
    for (int i = 1; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        if (f->Visible() && !f->Calculated()) {
            VisibleColumns << f->DisplayLabel();
        }
    }
}

void TCrosstab::DeleteResultTable()
{
    try {
        SetActive(false);
    } catch (const Exception&) {
        // Closing is best effort; the table is dropped either way.
    }
    if (!TableName().isEmpty() && Exists()) {
        DeleteTable();
    }
}

void TCrosstab::AssignCrosstab(TCrosstab& Source, bool WithSource)
{
    SetActive(false);
    TitleLines = Source.TitleLines;
    RowFieldName = Source.RowFieldName;
    ColumnFieldName = Source.ColumnFieldName;
    SummaryFieldName = Source.SummaryFieldName;
    SummaryType = Source.SummaryType;
    TotalsColumn = Source.TotalsColumn;
    TotalsRow = Source.TotalsRow;
    SetOptions(Source.Options());
    FindTableCache = Source.FindTableCache;
    if (WithSource) {
        TFilterTable& from = Source.SourceDataSet();
        source_->SetActive(false);
        source_->SetDatabaseName(from.DatabaseName());
        source_->SetTableName(from.TableName());
        source_->SetIndexName(from.IndexName());
        source_->Range = from.Range;
        source_->SetRangeActive(from.RangeActive());
        source_->Sorts = from.Sorts;
        source_->Filters.Assign(from.Filters);
    }
    VisibleColumns.clear();
}

bool TCrosstab::CopyFrom(TCrosstab& Source)
{
    // The old result would otherwise stay behind in the scratch database
    // under a name nobody remembers.
    DeleteResultTable();
    SetTableName(QString());
    AssignCrosstab(Source, true);
    // What else decides a build's numbers and looks, so that a copy built
    // afresh matches a copied result.
    BlankString = Source.BlankString;
    BlankAsZero = Source.BlankAsZero;
    ColumnWidth = Source.ColumnWidth;
    SetDatabaseName(Source.DatabaseName());
    source_->SetSortOrFilter(false);
    source_->SetActive(true);
    CopyFieldLayout(*source_, Source.SourceDataSet(), false);
    VisibleColumns.clear();
    SetTableName(newTableName());
    if (Source.Active() && copyResult(Source)) {
        return true;
    }
    return Build();
}

bool TCrosstab::copyResult(TCrosstab& Source)
{
    try {
        Database()->catalogue().copyTable(Source.TableName(), TableName());
        ClearFields();
        FieldDefs().Clear();
        IndexDefs().Clear();
        CreateFieldsFromDefs();
        TField* totals = Source.TotalsColumn.isEmpty() ? nullptr : Source.FindField(Source.TotalsColumn);
        if (totals != nullptr && totals->Calculated()) {
            CreateField(TotalsColumn, totals->DataType(), 0, fkCalculated);
        }
        SetActive(true);
        // The labels carry the column values; the value columns' names are
        // only their positions.
        CopyFieldLayout(*this, Source, false);
        for (int i = 0; i < FieldCount(); ++i) {
            TField* from = Source.FindField(Fields(i)->FieldName());
            if (from != nullptr) {
                Fields(i)->SetDisplayWidth(from->DisplayWidth());
                Fields(i)->SetPrecision(from->Precision());
                Fields(i)->SetDisplayDecimals(from->DisplayDecimals());
            }
        }
        // A copy names its blank row as the crosstab it copies does: the
        // chart and the detail view of a crosstab read it from a copy.
        showBlankRow();
        SourceCount = Source.SourceCount;
        MaxColumn = Source.MaxColumn;
        ColumnValues = Source.ColumnValues;
        columnPrefix_ = Source.columnPrefix_;
        BuildError.clear();
        NeedsRebuild = false;
        return true;
    } catch (const std::exception&) {
        // Whatever part of the copy was made goes; the caller builds instead.
        DeleteResultTable();
        return false;
    }
}

void FreeCrosstab(TCrosstab*& Crosstab)
{
    // The destructor drops the result table.
    delete Crosstab;
    Crosstab = nullptr;
}

// ---------------------------------------------------------------- INI

void TCrosstab::SaveToIni(TIniMemo& Memo)
{
    try {
        // The source's view, the crosstab's settings and the result's view
        // are one change of the file.
        Memo.WriteAll([&] {
            Memo.EraseSection(kSection);
            if (!source_->SaveToIni(&Memo, kSourcePrefix)) {
                throw Exception(QString());
            }
            Memo.WriteString(kSection, QStringLiteral("ColField"), ColumnFieldName);
            Memo.WriteString(kSection, QStringLiteral("RowField"), RowFieldName);
            Memo.WriteInteger(kSection, QStringLiteral("SummaryType"), int(SummaryType));
            Memo.WriteString(kSection, QStringLiteral("SummaryField"), SummaryFieldName);
            Memo.WriteString(kSection, QStringLiteral("TotalsColumn"), TotalsColumn);
            Memo.WriteString(kSection, QStringLiteral("TotalsRow"), TotalsRow);
            Memo.WriteBool(kSection, QStringLiteral("MakeAllColumns"), options_ & MakeAllColumns);
            Memo.WriteBool(kSection, QStringLiteral("RowTotals"), options_ & RowTotals);
            Memo.WriteBool(kSection, QStringLiteral("ColumnTotals"), options_ & ColumnTotals);
            // The result's own view: its column labels, visibility and order,
            // sorts, conditions and title.
            if (!TFilterTable::SaveToIni(&Memo, QString())) {
                throw Exception(QString());
            }
        });
    } catch (const Exception& e) {
        // A view that could not be written has shown its box; a failed write
        // of the file says why.
        QString text = QStringLiteral("Unable to save Crosstab information.");
        if (!e.Message.isEmpty()) {
            text += QLatin1Char('\r') + e.Message;
        }
        throw Exception(text);
    }
}

bool TCrosstab::LoadFromIni(TIniMemo& Memo, TFilterTable* Template)
{
    try {
        TFilterTable& src = *source_;
        // The view reader refuses tables outside the program's own dictionary.
        if (!src.LoadFromIni(Memo, kSourcePrefix, Template, 0)) {
            throw Exception(QString());
        }
        src.SetSortOrFilter(false);
        src.SetActive(true);
        ColumnFieldName = Memo.ReadString(kSection, QStringLiteral("ColField"));
        RowFieldName = Memo.ReadString(kSection, QStringLiteral("RowField"));
        SummaryFieldName = Memo.ReadString(kSection, QStringLiteral("SummaryField"));
        TotalsColumn = Memo.ReadString(kSection, QStringLiteral("TotalsColumn"));
        TotalsRow = Memo.ReadString(kSection, QStringLiteral("TotalsRow"));
        const int type = Memo.ReadInteger(kSection, QStringLiteral("SummaryType"), 0);
        SummaryType = type >= xtCount && type <= xtMax ? XTabSummaryType(type) : xtCount;
        XTabOptions o = 0;
        if (Memo.ReadBool(kSection, QStringLiteral("MakeAllColumns"), true)) {
            o |= MakeAllColumns;
        }
        if (Memo.ReadBool(kSection, QStringLiteral("RowTotals"), true)) {
            o |= RowTotals;
        }
        if (Memo.ReadBool(kSection, QStringLiteral("ColumnTotals"), true)) {
            o |= ColumnTotals;
        }
        SetOptions(o);
        Filters.FreeItems();
        VisibleColumns.clear();
        // The saved result's columns are named by position, which the new
        // data may have shifted; their labels are the column values. So the
        // saved layout is applied by label, as remembered columns of the
        // build, and a column whose value is new stays hidden.
        if (!(IniOptions() & excludeFields)) {
            SetSectionPrefix(QString());
            QStringList lines;
            Memo.ReadSectionValues(FieldsSection, lines);
            for (const QString& line : std::as_const(lines)) {
                const QString name = line.section(QLatin1Char('='), 0, 0).trimmed();
                const QString state = line.section(QLatin1Char('='), 1, 1).trimmed();
                if (state == QLatin1String("1") && name.compare(RowFieldName, Qt::CaseInsensitive) != 0
                    && name.compare(TotalsColumn, Qt::CaseInsensitive) != 0) {
                    VisibleColumns << line.section(QLatin1Char('='), 2);
                }
            }
        }
        // A failed build still loads: the window shows BuildError.
        (void)Build();
        LoadViewParts(Memo, QString());
        return true;
    } catch (const Exception& e) {
        // The reason goes with it, as a list file's failure gives it.
        BuildError = QStringLiteral("Unable to open Crosstab: ") + Memo.FileName;
        if (!e.Message.isEmpty()) {
            BuildError += QLatin1Char('\r') + e.Message;
        }
        return false;
    }
}
