#include "FieldRoutines.h"

#include <cmath>
#include <QLocale>

#include "data/services/DataSeams.h"
#include "data/views/Crosstab.h"
#include "data/tables/FieldTags.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterNavigation.h"
#include "data/views/FilterTable.h"
#include "data/views/ViewPositionGuard.h"

#include "platform/db/DataSet.h"
#include "platform/db/DisabledControls.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDays.h"
#include "platform/db/PageRecord.h"
#include "platform/db/Table.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/FloatText.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

bool isScalar(TFieldType t)
{
    return (t >= ftString && t <= ftDateTime) || t == ftAutoInc;
}

void appendQuoted(QString& to, QStringView text)
{
    to += QLatin1Char('"');
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(QLatin1Char('"')); at >= 0; at = text.indexOf(QLatin1Char('"'), from)) {
        to += text.mid(from, at + 1 - from);
        to += QLatin1Char('"');
        from = at + 1;
    }
    to += text.mid(from);
    to += QLatin1Char('"');
}

QString quoted(const QString& text)
{
    QString q;
    q.reserve(text.size() + 2);
    appendQuoted(q, text);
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
        return f.IsNull() ? QString() : QString::number(f.AsInteger());
    case ftFloat:
        // The stored value in full, not the grid's rounded display.
        return f.IsNull() ? QString() : FullFloatText(f.AsFloat());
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

QByteArray csvLine(const std::vector<TField*>& shown)
{
    QString line;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i > 0) {
            line += QLatin1Char(',');
        }
        line += csvValue(*shown[i]);
    }
    line += QLatin1String("\r\n");
    return line.toUtf8();
}

// Appends Text to a line in UTF-8, between double quotes with each one in
// it doubled when Quote; the same bytes as the text put together first and
// converted whole, without a text made for each field. Plain ASCII, as most
// values are, is copied a character at a time.
void appendUtf8(QByteArray& line, QStringView text, bool quote)
{
    const qsizetype start = line.size();
    // Room for every character doubled and the two quotes.
    line.resize(start + 2 * text.size() + 2);
    char* out = line.data() + start;
    if (quote) {
        *out++ = '"';
    }
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0x80) {
            // Not ASCII: the whole text converted, its quotes doubled after
            // (no byte of a longer UTF-8 sequence is a quote).
            line.truncate(start);
            const QByteArray utf8 = text.toUtf8();
            if (quote) {
                line += '"';
                line += QByteArray(utf8).replace('"', QByteArrayView("\"\""));
                line += '"';
            } else {
                line += utf8;
            }
            return;
        }
        if (c == u'"' && quote) {
            *out++ = '"';
        }
        *out++ = char(c);
    }
    if (quote) {
        *out++ = '"';
    }
    line.truncate(out - line.constData());
}

// Appends a column's UTF-8 bytes to a line between double quotes, each
// one in it doubled, without the text decoded and encoded again. False,
// with the line as it was, where decoding would change them: bytes that
// are not valid UTF-8 (decoding replaces what is invalid) or that start
// with a byte-order mark (decoding drops it); the caller writes the
// decoded text.
bool appendQuotedBytes(QByteArray& line, QByteArrayView bytes)
{
    if (bytes.startsWith("\xef\xbb\xbf")) {
        return false;
    }
    const qsizetype start = line.size();
    line.resize(start + 2 * bytes.size() + 2);
    char* out = line.data() + start;
    *out++ = '"';
    bool ascii = true;
    for (const char b : bytes) {
        if (b == '"') {
            *out++ = '"';
        }
        ascii = ascii && (uchar(b) < 0x80);
        *out++ = b;
    }
    *out++ = '"';
    if (!ascii && !bytes.isValidUtf8()) {
        line.truncate(start);
        return false;
    }
    line.truncate(out - line.constData());
    return true;
}

// The lines of a page's rows shown in the view's fields. A stored text,
// date-time or whole number without a text handler is written from its
// column, without the field in between (a text from its UTF-8 bytes, a
// date-time from its stored parts on a day the clock keeps one offset:
// there the local time is the stored one); any other column through its
// field, as the long walk writes it.
class CsvPageLines {
public:
    explicit CsvPageLines(const std::vector<TField*>& shown)
    {
        for (TField* f : shown) {
            Column c{f, f->FieldNo(), Kind::Field};
            if (f->FieldKind() == fkData && f->FieldNo() > 0 && !f->OnGetText) {
                if (f->DataType() == ftString) {
                    c.kind = Kind::Text;
                } else if (f->DataType() == ftDateTime) {
                    c.kind = Kind::DateTime;
                } else if (f->DataType() == ftSmallint || f->DataType() == ftInteger) {
                    c.kind = Kind::Integer;
                }
            }
            columns_.push_back(c);
        }
    }

    QByteArray Line(const kest::db::Statement& record)
    {
        // The line is put together in a buffer kept from line to line, and
        // handed out as a copy of its length.
        line_.resize(0);
        for (size_t i = 0; i < columns_.size(); ++i) {
            const Column& c = columns_[i];
            if (i > 0) {
                line_ += ',';
            }
            switch (c.kind) {
            case Kind::Field:
                appendUtf8(line_, csvValue(*c.field), false);
                break;
            case Kind::Text: {
                QByteArrayView bytes;
                if (record.isNull(c.column)) {
                    line_ += "\"\"";
                } else if (!record.utf8(c.column, bytes) || !appendQuotedBytes(line_, bytes)) {
                    appendUtf8(line_, record.text(c.column), true);
                }
                break;
            }
            case Kind::DateTime:
                appendUtf8(line_, dateTimeText(record, c), true);
                break;
            case Kind::Integer:
                // As the field gives it: its stored form, made an int.
                if (const QVariant v = record.value(c.column, c.field->DataType()); v.isValid()) {
                    char digits[16];
                    const auto end = std::to_chars(digits, digits + sizeof digits, v.toInt()).ptr;
                    line_.append(digits, end - digits);
                }
                break;
            }
        }
        line_ += "\r\n";
        return QByteArray(line_.constData(), line_.size());
    }

private:
    enum class Kind { Field, Text, DateTime, Integer };
    struct Column {
        TField* field;
        int column;
        Kind kind;
    };

    QString dateTimeText(const kest::db::Statement& record, const Column& c)
    {
        if (record.isNull(c.column)) {
            return QString();
        }
        QDate date;
        QTime time;
        if (record.dateTimeParts(c.column, date, time) && days_.Steady(date)) {
            return TField::DateTimeDisplayText(date, time);
        }
        return c.field->DisplayTextOf(record.value(c.column, ftDateTime));
    }

    std::vector<Column> columns_;
    kest::db::LocalDays days_;
    QByteArray line_;
};

// Whether a view's rows can be written from page reads: each row shown in
// the view's fields from the page's statement (TPageRecord), so only the
// columns the written and calculated fields read are converted, and the
// view is not moved. The pages are the table's own in SQL browse mode too,
// whose browse query is for a window showing a screen at a time (walked row
// by row it left the view's fields on one record). A scan under way, an
// edit, or a field that is neither stored nor calculated leaves the view to
// the long walk.
bool writesByPages(TFilterTable& view, const std::vector<TField*>& shown)
{
    if (view.Scanning() || !view.Active() || view.State() != dsBrowse) {
        return false;
    }
    return std::all_of(shown.begin(), shown.end(), [](const TField* f) {
        return f->FieldKind() == fkCalculated || (f->FieldKind() == fkData && f->FieldNo() > 0);
    });
}

// The stored fields a page's lines are made from: the shown ones, those
// the shown calculated ones are worked out from (as the program's hook
// names them) and the view's ID. Empty, for every field, where that cannot
// be told: a shown field with a text handler, which may read any field, or
// a calculated one without the hook.
QStringList pageFields(TFilterTable& view, const std::vector<TField*>& shown)
{
    QStringList names;
    bool calculated = false;
    for (const TField* f : shown) {
        if (f->FieldKind() == fkData && f->OnGetText) {
            return {};
        }
        calculated = calculated || f->Calculated();
        names << f->FieldName();
    }
    if (calculated) {
        if (!kest::dataSeams().FilterTableCalcFieldHook) {
            return {};
        }
        kest::dataSeams().FilterTableCalcFieldHook(view, names, false);
    }
    names << (view.IDField != nullptr ? view.IDField : view.Fields(0))->FieldName();
    return names;
}

// Writes the view's rows from row 0 a page at a time, in the view's order.
// Returns the row the page reads stopped at, or -1 when every row was
// written: an entry of the key list told by key values, or one whose
// record is gone (which the long walk drops from the list), leaves the
// rest to the long walk.
int writeCsvPages(TFilterTable& view, const std::vector<TField*>& shown, kest::AtomicFile& file)
{
    // Rows read in a page's statement; a page's lines are kept until the
    // page is whole, as a read may give its rows from the page's end. Pages
    // in the view's own order go on from the last one's end, so a long page
    // costs no more to find than a short one: on a server each page (and
    // the notes looked up for its rows) is a trip, and a walk over every
    // row takes few long ones. Pages of a sorted list name their rows'
    // IDs, each a place in the statement: those stay short.
    constexpr int kPage = 1024;
    constexpr int kOrderPage = 16 * kPage;
    TPageRecord record(view);
    CsvPageLines text(shown);
    // Only what the lines need is read: a request's long texts are not.
    const QStringList fields = pageFields(view, shown);
    std::vector<QByteArray> lines;
    auto take = [&](const kest::db::Statement& row, int index) {
        record.Show(row);
        lines[size_t(index)] = text.Line(row);
    };
    auto writeLines = [&file, &lines](int count) {
        for (int i = 0; i < count; ++i) {
            file.write(lines[size_t(i)]);
        }
    };
    if (!view.SortOrFilter()) {
        for (int recNo = 1;; recNo += kOrderPage) {
            lines.assign(size_t(kOrderPage), QByteArray());
            const int read = view.ReadRecords(recNo, kOrderPage, take, fields);
            writeLines(read);
            if (read < kOrderPage) {
                return -1;
            }
        }
    }
    const TField* id = view.IDField;
    if (id == nullptr || !isIntegerType(id->DataType())) {
        return 0;
    }
    const int total = int(view.KeyList.size());
    QVector<qint64> ids;
    for (int first = 0; first < total; first += kPage) {
        const int count = std::min(kPage, total - first);
        ids.clear();
        for (int i = first; i < first + count; ++i) {
            if (view.KeyList.hasKeyValues(size_t(i))) {
                return first;
            }
            ids.append(view.KeyList.id(size_t(i)));
        }
        lines.assign(size_t(count), QByteArray());
        if (view.ReadRecordsWhereIn(id->FieldName(), ids, take, fields) != count) {
            return first;
        }
        writeLines(count);
    }
    return -1;
}

void writeCsvRows(CsvRows& rows, const QString& FileName)
{
    TDataSet& DataSet = rows.dataSet;
    // Written aside and renamed at the end: a failure leaves an older file whole.
    kest::AtomicFile file(FileName);
    QStringList header;
    std::vector<TField*> shown;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        TField* f = DataSet.Fields(i);
        if (f->Visible()) {
            header.append(isScalar(f->DataType()) ? quoted(f->DisplayLabel()) : QString());
            shown.push_back(f);
        }
    }
    file.write((header.join(QLatin1Char(',')) + QLatin1String("\r\n")).toUtf8());
    if (rows.view != nullptr && writesByPages(*rows.view, shown)) {
        const int from = writeCsvPages(*rows.view, shown, file);
        if (from < 0) {
            file.commit();
            return;
        }
        // On along the key list from that entry, as the walk from the
        // first row would have gone on after the rows written.
        if (from == 0) {
            rows.first();
        } else {
            rows.view->ListPos = from - 1;
            rows.next();
        }
    } else {
        rows.first();
    }
    for (; !rows.atEnd(); rows.next()) {
        file.write(csvLine(shown));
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

QString FullFloatText(double Value)
{
    // Positional within the range people read as plain numbers (100000, not
    // the shorter 1e+05); exponential beyond it, where the digits would be
    // mostly zeros.
    if (!std::isfinite(Value)) {
        return kest::nonFiniteText(Value);
    }
    const double size = std::fabs(Value);
    if (Value == 0 || (size >= 1e-7 && size < 1e21)) {
        return QString::number(Value, 'f', QLocale::FloatingPointShortest);
    }
    return QString::number(Value, 'g', QLocale::FloatingPointShortest);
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
    // A file has no line colours: only what its columns show is worked out.
    // Put back before the window's record is, which colours its line again.
    const bool shownOnly = rows.view->ShownOnly();
    rows.view->SetShownOnly(true);
    // The export is one walk over the view's rows, page after page: what is
    // looked up for a row may be looked up for the rows to come in one go.
    const bool walksAhead = rows.view->WalksAhead();
    rows.view->SetWalksAhead(true);
    const auto allFields = qScopeGuard([&] {
        rows.view->SetWalksAhead(walksAhead);
        rows.view->SetShownOnly(shownOnly);
    });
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
