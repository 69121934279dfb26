#include "DrillDown.h"

#include "data/services/ShownText.h"
#include "data/views/Crosstab.h"
#include "data/views/FilterNavigation.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Field.h"

#include <QDate>

namespace {

bool isText(TFieldType t)
{
    return t == ftString || t == ftMemo;
}

bool isDate(TFieldType t)
{
    return t == ftDate || t == ftDateTime;
}

bool isFloat(TFieldType t)
{
    return t == ftFloat || t == ftCurrency || t == ftBCD;
}

// The exact text of a stored number, read back to the same double.
QString numberText(double Value)
{
    return QString::number(Value, 'g', 17);
}

// One value of the cell's row or column, as the crosstab grouped it: empty
// for the blank row or column, else a text (compared whole, without regard
// to case, as the crosstab groups), a number or a day.
struct CellValue {
    bool Blank = true;
    QString Text;   // for text fields, and the bound of a range
    QString Shown;  // for the title
};

CellValue rowValue(TCrosstab& Crosstab, TField& Source)
{
    TField* stored = Crosstab.Fields(0);
    CellValue v;
    if (stored->IsNull() || stored->AsString().isEmpty()) {
        v.Shown = Crosstab.BlankString;
        return v;
    }
    v.Blank = false;
    const TFieldType type = Source.DataType();
    if (isDate(type)) {
        const QDate day = stored->AsDateTime().date();
        v.Text = day.toString(Qt::ISODate);
        v.Shown = stored->DisplayText();
    } else if (isFloat(type)) {
        v.Text = numberText(stored->AsFloat());
        v.Shown = stored->AsString();
    } else {
        v.Text = stored->AsString();
        v.Shown = v.Text;
    }
    return v;
}

CellValue columnValue(TCrosstab& Crosstab, int Index, TField& Source)
{
    const QString text = Crosstab.ColumnValues.value(Index);
    CellValue v;
    if (text.isEmpty()) {
        v.Shown = Crosstab.BlankString;
        return v;
    }
    v.Blank = false;
    v.Text = text;
    v.Shown = text;
    if (isDate(Source.DataType())) {
        // Column values of dates are days in the short date format.
        const QDateTime day = QDateTime(QDate::fromString(text, kest::db::formatSettings().shortDate), QTime());
        v.Text = day.date().toString(Qt::ISODate);
    }
    return v;
}

// Appends the condition that a record's field has the value: an empty
// value for the blank row or column, a whole text without regard to case,
// or a range of exactly that number or day.
void addCondition(TFilterTable& View, TField& Source, const CellValue& Value)
{
    const TFieldType type = Source.DataType();
    if (Value.Blank) {
        View.Filters.AddValue(Source.FieldName(), QString());
    } else if (isText(type)) {
        TFilteritem* item = View.Filters.AddValue(Source.FieldName(), Value.Text);
        item->MatchWhole = true;
    } else {
        View.Filters.AddRange(Source.FieldName(), Value.Text, Value.Text);
    }
}

QString quoted(const CellValue& Value)
{
    // The list window's title names the value: cut as a caption's.
    return Value.Blank ? Value.Shown : u'\'' + kest::CaptionValue(Value.Shown) + u'\'';
}

} // namespace

QString BuildCellView(TCrosstab& Crosstab, int Row, int Column, TFilterTable& View)
{
    TFilterTable& source = Crosstab.SourceDataSet();
    if (!GotoViewRow(Crosstab, Row)) {
        throw EDatabaseError(QStringLiteral("The crosstab has no row %1").arg(Row + 1));
    }
    // The cell's column: a value column, or the row labels or totals.
    int valueColumn = -1;
    TField* cellField = nullptr;
    int visible = 0;
    for (int i = 0; i < Crosstab.FieldCount(); ++i) {
        TField* f = Crosstab.Fields(i);
        if (f->Visible() && visible++ == Column) {
            cellField = f;
            valueColumn = Crosstab.ValueColumnOf(*f);
            break;
        }
    }

    View.Close();
    View.AssignTable(source);
    View.SetSortOrFilter(false);
    View.Sorts.clear();
    View.Filters.ClearItems();
    View.Filters.BindDataSet(&View);

    TField* rowField = source.FieldByName(Crosstab.RowFieldName);
    const CellValue row = rowValue(Crosstab, *rowField);
    addCondition(View, *rowField, row);
    QString title = rowField->DisplayLabel() + QStringLiteral(" is ") + quoted(row);

    if (valueColumn >= 0) {
        TField* colField = source.FieldByName(Crosstab.ColumnFieldName);
        const CellValue column = columnValue(Crosstab, valueColumn, *colField);
        addCondition(View, *colField, column);
        title += QStringLiteral(" and ") + colField->DisplayLabel() + QStringLiteral(" is ") + quoted(column);
    }

    if (Crosstab.SummaryType != xtCount) {
        TField* sumField = source.FieldByName(Crosstab.SummaryFieldName);
        const bool extreme = Crosstab.SummaryType == xtMin || Crosstab.SummaryType == xtMax;
        if (extreme && valueColumn >= 0 && !cellField->IsNull()) {
            // The records whose value is the cell's minimum or maximum.
            const QString bound = numberText(cellField->AsFloat());
            View.Filters.AddRange(sumField->FieldName(), bound, bound);
            title += QStringLiteral(" and ") + sumField->DisplayLabel() + QStringLiteral(" is ") + cellField->DisplayText();
        } else if (!Crosstab.BlankAsZero) {
            TFilteritem* item = View.Filters.AddValue(sumField->FieldName(), QString());
            item->MatchNot = true;
            item->MatchWhole = true;
        }
    }

    // The source's own conditions narrow the cell's, their groups kept.
    const int base = View.Filters.Count() == 0 ? 0 : View.Filters.Items(View.Filters.Count() - 1)->Level;
    for (int i = 0; i < source.Filters.Count(); ++i) {
        TFilteritem* item = View.Filters.AddItem();
        item->CopyFrom(*source.Filters.Items(i));
        item->Level += base;
        item->Field = View.FindField(item->FieldName);
    }
    View.SetSortOrFilter(View.Filters.Count() > 0);
    View.SetTitle(title);
    return title;
}
