/*
 * Works out the panel's rectangles with a cursor: BeginColumn sets it to a column's left edge and
 * top, and EndRow moves it below the row's lowest editor. AddLabel and EndRow also raise the
 * needed height, which does not shrink before Reset, so the tallest column decides it. A pass is
 * Reset, then BeginColumn and the rows of each column.
 */
#include "QuorFormLayout.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

QList<QStringList> TQuorFormLayout::SplitColumns(const QStringList& CurrentFields)
{
    static const QRegularExpression separators(QStringLiteral("[\\s;]+"));
    QList<QStringList> columns;
    columns.reserve(CurrentFields.size());
    for (const QString& entry : CurrentFields) {
        columns.append(entry.split(separators, Qt::SkipEmptyParts));
    }
    return columns;
}

QString TQuorFormLayout::PartnerOf(const QStringList& PairedFields, const QString& FieldName)
{
    for (const QString& entry : PairedFields) {
        const qsizetype eq = entry.indexOf(u'=');
        // An entry without "=" or with nothing before it is skipped, and the first match wins.
        if (eq > 0 && entry.left(eq).trimmed().compare(FieldName, Qt::CaseInsensitive) == 0) {
            return entry.mid(eq + 1).trimmed();
        }
    }
    return {};
}

int TQuorFormLayout::Zoomed(int Length) const
{
    // Halves round away from zero: 55 at 150 % is 82.5 and gives 83.
    return int(std::lround(double(Length) * zoom_ / 100.0));
}

int TQuorFormLayout::EditorH(int FontHeight) const
{
    return std::max(Zoomed(EditorHeight), FontHeight + 2);
}

void TQuorFormLayout::Reset()
{
    x_ = Zoomed(LeftMargin);
    y_ = Zoomed(Margin);
    height_ = 0;
    width_ = 0;
}

QRect TQuorFormLayout::BeginColumn(int Column, int ClientHeight)
{
    y_ = Zoomed(Margin);
    QRect separator;
    if (Column == 0) {
        x_ = Zoomed(LeftMargin);
    } else {
        // 146, 286, 426 for columns 1 to 3 at 100 %; the column starts 11 further right.
        const int c = Zoomed(LeftMargin + (ColumnWidth + ColumnGap) * Column + ColumnGap * (Column - 1));
        separator = QRect(c, Zoomed(Margin + 2), 2, std::max(0, ClientHeight - Zoomed(2 * Margin + 4)));
        x_ = c + Zoomed(11);
    }
    // Overwritten by each column, so the last one counts: column 1 at 100 % gives 157 + 120 + 16 =
    // 293.
    width_ = x_ + ColumnW() + Zoomed(LeftMargin);
    return separator;
}

QRect TQuorFormLayout::PartnerLabelRect(int LabelHeight) const
{
    return {PartnerLeft(), y_, PartnerLabelW(), LabelHeight};
}

void TQuorFormLayout::AddLabel(const QRect& Label)
{
    reach(Label.y() + Label.height());
}

void TQuorFormLayout::EndRow(const QList<QRect>& Editors)
{
    // An editor at 20 that is 18 high puts the next row at 41; without editors the row does not
    // move.
    int next = y_;
    for (const QRect& editor : Editors) {
        reach(editor.y() + editor.height());
        next = std::max(next, editor.y() + editor.height() + Zoomed(3));
    }
    y_ = next;
}

void TQuorFormLayout::reach(int bottom)
{
    height_ = std::max(height_, bottom + Zoomed(Margin));
}
