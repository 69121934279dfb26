/*
 * Holds the working copy of the layout as four name lists plus the list of available names. Fill
 * or SetDefault puts every known field in one column or among the available ones, and Add, Move,
 * Remove and MoveItem keep it in just one place. Names are stored in the spelling of the field
 * list, which does not change after construction; lookups through Field rely on that. Lines and
 * LayoutText turn the columns back into the stored form.
 */
#include "CustWorkLogic.h"

#include <QRegularExpression>
#include <algorithm>

TCustWorkLogic::TCustWorkLogic(QList<TLayoutField> Fields, std::function<bool(const QString&)> IsRequired)
    : fields_(std::move(Fields)), isRequired_(std::move(IsRequired))
{
}

// Ignores case and returns null for an unknown name. The pointer leads into fields_, so it lasts
// as long as this object.
const TLayoutField* TCustWorkLogic::Field(const QString& Name) const
{
    for (const TLayoutField& f : fields_) {
        if (f.Name.compare(Name, Qt::CaseInsensitive) == 0) {
            return &f;
        }
    }
    return nullptr;
}

int TCustWorkLogic::columnOf(const QString& name) const
{
    for (int c = 0; c < ColumnCount; ++c) {
        if (columns_[c].contains(name, Qt::CaseInsensitive)) {
            return c;
        }
    }
    return -1;
}

void TCustWorkLogic::sortAvailable()
{
    // Field is used unchecked, so available_ may hold nothing but names from fields_. Fields with
    // equal captions have no fixed order between them.
    std::sort(available_.begin(), available_.end(), [this](const QString& a, const QString& b) {
        return Field(a)->Caption.compare(Field(b)->Caption, Qt::CaseInsensitive) < 0;
    });
}

void TCustWorkLogic::Fill(const QStringList& Lines)
{
    static const QRegularExpression separators(QStringLiteral("[\\s;]+"));
    for (QStringList& column : columns_) {
        column.clear();
    }
    available_.clear();
    for (const TLayoutField& f : fields_) {
        available_.append(f.Name);
    }
    // Lines past the fourth are ignored and missing ones leave their columns empty. With known
    // fields A and B, the lines "a; b" and "B" put A and B in the first column, and the repeat is
    // dropped whatever its case.
    for (int c = 0; c < ColumnCount && c < Lines.size(); ++c) {
        for (const QString& name : Lines.at(c).split(separators, Qt::SkipEmptyParts)) {
            const TLayoutField* f = Field(name);
            // A field stands on the form once; a repeat would give two editors of one field.
            if (f != nullptr && columnOf(f->Name) < 0) {
                columns_[c].append(f->Name);
                available_.removeAll(f->Name);
            }
        }
    }
    sortAvailable();
}

void TCustWorkLogic::SetDefault(const QStringList& DefaultLines)
{
    // Collected before Fill, which empties the columns. Taking a name out of the sorted available
    // list later leaves it sorted.
    QList<std::pair<int, QString>> kept;
    for (int c = 0; c < ColumnCount; ++c) {
        for (const QString& name : std::as_const(columns_[c])) {
            if (isRequired_ && isRequired_(name)) {
                kept.append({c, name});
            }
        }
    }
    Fill(DefaultLines);
    for (const auto& [column, name] : std::as_const(kept)) {
        if (columnOf(name) < 0) {
            columns_[column].append(name);
            available_.removeAll(name);
        }
    }
}

QStringList TCustWorkLogic::Lines() const
{
    QStringList lines;
    // An empty column still gives an empty line, so there are four lines and a line's position
    // tells its column.
    for (const QStringList& column : columns_) {
        lines.append(column.join(u';').toLower());
    }
    return lines;
}

QString TCustWorkLogic::LayoutText() const
{
    QString text;
    for (const QString& line : Lines()) {
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

bool TCustWorkLogic::IsChanged(const QStringList& StoredLines) const
{
    QString stored;
    for (const QString& line : StoredLines) {
        stored += line + QStringLiteral("\r\n");
    }
    // The text is compared, not the fields: a stored list with fewer than four lines, or with a
    // name that Fill dropped, counts as changed even before any edit.
    return LayoutText() != stored.toLower();
}

QList<int> TCustWorkLogic::ColumnChoices(int Current)
{
    QList<int> choices;
    for (int c = 0; c < ColumnCount; ++c) {
        if (c != Current) {
            choices.append(c);
        }
    }
    return choices;
}

bool TCustWorkLogic::Add(const QString& Name, int Column)
{
    // This test is case-sensitive, so Name must be spelled as in Available().
    if (Column < 0 || Column >= ColumnCount || !available_.contains(Name)) {
        return false;
    }
    available_.removeAll(Name);
    columns_[Column].append(Name);
    return true;
}

bool TCustWorkLogic::Move(int From, int Index, int To)
{
    // CanMove demands more than one entry, so the source column is not left empty; the last test
    // guards the upper end of Index.
    if (From < 0 || From >= ColumnCount || To < 0 || To >= ColumnCount || From == To
        || !CanMove(columns_[From].size(), Index) || Index >= columns_[From].size()) {
        return false;
    }
    columns_[To].append(columns_[From].takeAt(Index));
    return true;
}

TCustWorkLogic::RemoveResult TCustWorkLogic::Remove(int Column, int Index)
{
    if (Column < 0 || Column >= ColumnCount || Index < 0 || Index >= columns_[Column].size()) {
        return RemoveResult::NoEntry;
    }
    const QString name = columns_[Column].at(Index);
    // Tested before the last-field rule, so a required field alone in its column reports Required
    // and the user gets the explanation instead of a mere beep.
    if (isRequired_ && isRequired_(name)) {
        return RemoveResult::Required;
    }
    if (!CanRemove(columns_[Column].size(), Index)) {
        return RemoveResult::LastField;
    }
    columns_[Column].removeAt(Index);
    available_.append(name);
    sortAvailable();
    return RemoveResult::Removed;
}

bool TCustWorkLogic::MoveItem(int Column, int Index, int Delta)
{
    if (Column < 0 || Column >= ColumnCount || Index < 0 || Index >= columns_[Column].size()) {
        return false;
    }
    const int to = Index + Delta;
    if (to < 0 || to >= columns_[Column].size()) {
        return false;
    }
    // With A, B, C, moving index 2 by -1 gives A, C, B.
    columns_[Column].move(Index, to);
    return true;
}

QStringList TCustWorkLogic::MissingRequired() const
{
    QStringList missing;
    if (!isRequired_) {
        return missing;
    }
    for (const TLayoutField& f : fields_) {
        if (columnOf(f.Name) < 0 && isRequired_(f.Name)) {
            missing.append(f.Caption);
        }
    }
    return missing;
}

TLayoutExample TCustWorkLogic::Example(const QString& Name) const
{
    TLayoutExample e;
    const TLayoutField* f = Field(Name);
    if (f == nullptr) {
        return e;
    }
    const bool paired = !f->PairLabel.isEmpty();
    // Cuts the "/" and the pair's label off again: "Hours/Rate" has 10 characters, and 10 - 4 - 1
    // leaves the 5 of "Hours".
    e.Label = paired ? f->Caption.left(f->Caption.size() - f->PairLabel.size() - 1) : f->Caption;
    switch (f->Type) {
    case TLayoutField::SmallInt:
        e.CheckBox = true;
        return e;
    case TLayoutField::Float:
        e.Text1 = paired ? QStringLiteral("34.5") : QStringLiteral("1234.56");
        if (paired) {
            e.Label2 = f->PairLabel;
            e.Text2 = QStringLiteral("12.5");
        }
        break;
    case TLayoutField::DateTime:
        e.Text1 = QStringLiteral("10/1/1998");
        e.DateButton = true;
        break;
    case TLayoutField::Other:
        e.Text1 = QStringLiteral("Abc 123");
        break;
    }
    e.Width1 = paired ? 55 : 130;
    return e;
}
