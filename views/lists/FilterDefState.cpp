/*
 * Lets one filter condition be edited as plain values, so that the condition in the list stays
 * untouched until the caller takes the result. Begin must run first: it sets the field, builds the
 * target box and copies the condition into copy_, from which loadFromCopy fills the public control
 * values. The user's changes then go into those values, and Apply checks them and writes them back
 * into copy_. Placement is separate: FilterBoxIndex and AndChecked are set up here, but Apply does
 * not use them.
 */
#include "FilterDefState.h"

#include "data/services/GeneralUtils.h"
#include "platform/db/Field.h"

FilterDefState::FilterDefState() = default;
FilterDefState::~FilterDefState() = default;

namespace {

// Falls back to the stored field name when the condition has no field object to ask for a display
// label.
QString fieldLabel(const TFilteritem& Item)
{
    return Item.Field ? Item.Field->DisplayLabel() : Item.FieldName;
}

} // namespace

void FilterDefState::Begin(const TFilterItems& Items, TField* Field, bool Simple_, int Index, TFilteritem*& Item)
{
    Simple = Simple_;
    field_ = Field;
    dataSet_ = Field ? Field->DataSet() : nullptr;
    cache_ = FindCache && Field ? FindCache(dataSet_, Field->FieldName()) : nullptr;
    ValueText.clear();

    targets_.clear();
    // boxTexts_ and boxItems_ run in parallel and start with the blank entry, so a box index is
    // valid for both. targets_ has no blank entry and includes the edited condition, so its
    // indexes differ from theirs.
    boxTexts_ = QStringList{QString()};
    boxItems_ = TFilterItems{nullptr};
    FilterBoxIndex = 0;
    AndChecked = true;
    for (int i = 0; i < Items.size(); ++i) {
        TFilteritem* candidate = Items.at(i);
        // Conditions inside the edited one's own group are not offered as targets, since placing
        // it under its own sub-condition would have no meaning.
        if (Item && InFilterGroup(Items, i, Item)) {
            continue;
        }
        if (candidate == Item) {
            // The edited condition sits in the group of the nearest
            // collected condition not deeper than it: that is where it is now.
            for (int k = int(targets_.size()) - 1; k >= 0; --k) {
                // An equal level means an OR sibling, a shallower one an AND parent. With levels
                // 1, 2, 2, editing the third finds the second at level 2 and gives OR; editing the
                // second finds the first at level 1 and gives AND. If nothing is found, the blank
                // entry and AND stay selected.
                if (targets_.at(k)->Level <= Item->Level) {
                    FilterBoxIndex = int(boxItems_.indexOf(targets_.at(k)));
                    AndChecked = targets_.at(k)->Level != Item->Level;
                    break;
                }
            }
        } else {
            boxTexts_.append(fieldLabel(*candidate) + QLatin1Char(' ') + FilterItemText(*candidate));
            boxItems_.append(candidate);
        }
        targets_.append(candidate);
    }

    if (!Item) {
        // An earlier new condition that was never taken is destroyed here, so a pointer to it must
        // not be kept across calls to Begin.
        newItem_ = std::make_unique<TFilteritem>();
        newItem_->FieldName = Field ? Field->FieldName() : QString();
        newItem_->Field = Field;
        newItem_->Kind = 0;
        newItem_->append(QString());
        newItem_->Changed = ChangeMode ? 1 : 0;
        newItem_->Level = 1;
        Item = newItem_.get();
        AndChecked = true;
        if (Index < 0) {
            // With no conditions in the list this is 0, the blank entry.
            FilterBoxIndex = int(boxTexts_.size()) - 1;
        } else if (Index < Items.size()) {
            // The search goes through boxItems_ because its blank entry shifts positions: Index 0
            // selects box entry 1.
            FilterBoxIndex = qMax(0, int(boxItems_.indexOf(Items.at(Index))));
        }
    }
    copy_.CopyFrom(*Item);
    copy_.Field = Item->Field ? Item->Field : Field;
    ChangedChoice = copy_.Changed;
    loadFromCopy();
}

std::unique_ptr<TFilteritem> FilterDefState::TakeNewItem()
{
    return std::move(newItem_);
}

void FilterDefState::loadFromCopy()
{
    // Kind 2 stores a range as value 0 and value 1; the other kinds store a list of values. A
    // range therefore leaves ListValues with just its blank row and ValueText empty.
    UseRange = copy_.Kind == 2;
    StartText.clear();
    EndText.clear();
    ListValues.clear();
    if (UseRange) {
        StartText = copy_.value(0);
        EndText = copy_.value(1);
    } else {
        for (const QString& value : copy_) {
            ListValues.append(value);
        }
    }
    // One empty row for the next value, and no empty rows before it.
    while (!ListValues.isEmpty() && ListValues.last().isEmpty()) {
        ListValues.removeLast();
    }
    ListValues.append(QString());
    ValueText = ListValues.first();
    MatchCase = copy_.MatchCase;
    MatchWhole = copy_.MatchWhole;
    MatchNot = copy_.MatchNot;
    ExcludeStart = copy_.ExcludeStart;
    ExcludeEnd = copy_.ExcludeEnd;
}

// Rows after the first stay in ListValues while the simple form is shown, so switching back brings
// them up again.
void FilterDefState::ToggleSimple()
{
    if (Simple) {
        SetListValue(0, ValueText);
    } else {
        ValueText = ListValues.value(0);
    }
    Simple = !Simple;
}

void FilterDefState::SetListValue(int Row, const QString& Value)
{
    // Row must not be negative; a Row past the end pads the list with blanks. Setting row 0 of a
    // single blank row to "Open" gives "Open", "".
    while (ListValues.size() <= Row) {
        ListValues.append(QString());
    }
    ListValues[Row] = Value;
    if (Row == ListValues.size() - 1 && !Value.isEmpty()) {
        ListValues.append(QString());
    }
}

bool FilterDefState::YesNo() const
{
    return field_ && field_->DataType() == ftSmallint;
}

bool FilterDefState::IsDateField() const
{
    if (!field_) {
        return false;
    }
    const TFieldType type = field_->DataType();
    return type == ftDate || type == ftTime || type == ftDateTime;
}

TFilteritem* FilterDefState::SelectedTarget() const
{
    return FilterBoxIndex > 0 && FilterBoxIndex < boxItems_.size() ? boxItems_.at(FilterBoxIndex) : nullptr;
}

QString FilterDefState::Caption() const
{
    const QString label = field_ ? field_->DisplayLabel() : copy_.FieldName;
    return label + QStringLiteral(" - ") + DialogCaption;
}

QString FilterDefState::SwitchCaption() const
{
    return Simple ? QStringLiteral("Advanced >>") : QStringLiteral("<< Simple");
}

int FilterDefState::HelpContext() const
{
    if (!ChangeMode) {
        return 62;
    }
    return Simple ? 809 : 799;
}

bool FilterDefState::ValueControlsEnabled() const
{
    // Choice 2 matches on the change alone, so there is no value to edit; outside change mode the
    // choice has no effect here.
    return Editable && !(ChangeMode && ChangedChoice == 2);
}

bool FilterDefState::AndOrEnabled() const
{
    // Only the blank entry has an empty text, since the others contain at least the joining space.
    // An index out of range also reads as empty and disables the choice.
    return ValueControlsEnabled() && !boxTexts_.value(FilterBoxIndex).isEmpty();
}

// Without a field, or for a type not listed, any text passes. Blank text does not read as a
// number, so a numeric range needs both ends filled in. Trimming serves the check only; Apply
// stores the text as typed.
QString FilterDefState::rangeError(const QString& Text) const
{
    if (!field_) {
        return {};
    }
    const QString text = Text.trimmed();
    bool ok = true;
    switch (field_->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftAutoInc:
        text.toLongLong(&ok);
        return ok ? QString() : QStringLiteral("Value must be a number");
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        text.toDouble(&ok);
        if (!ok) {
            // Accepts a decimal comma: "1,5" fails at first, then reads as 1.5. The replacement
            // works on a temporary, so the stored text keeps its comma.
            QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        }
        return ok ? QString() : QStringLiteral("Value must be a number");
    case ftDate:
    case ftTime:
    case ftDateTime:
        return TextToDateTime(text).isValid() ? QString() : QStringLiteral("Value must be a date or date and time.");
    default:
        return {};
    }
}

FilterDefState::ApplyResult FilterDefState::Apply()
{
    // The simple form resets the match flags and the change choice, even if they were set in the
    // advanced form before switching.
    if (Simple) {
        copy_.clear();
        copy_.append(ValueText);
        copy_.Kind = 0;
        copy_.MatchCase = false;
        copy_.MatchWhole = false;
        copy_.MatchNot = false;
        copy_.Changed = 0;
        return {};
    }
    if (UseRange) {
        const QString texts[] = {StartText, EndText};
        // Both ends are checked before copy_ is touched, so a refused range leaves it as it was.
        // The first bad end is the one reported.
        for (int edit = 0; edit < 2; ++edit) {
            if (const QString error = rangeError(texts[edit]); !error.isEmpty()) {
                return {false, edit, QStringLiteral("Invalid Value"), error};
            }
        }
        copy_.clear();
        copy_ << StartText << EndText;
        copy_.Kind = 2;
        copy_.ExcludeStart = ExcludeStart;
        copy_.ExcludeEnd = ExcludeEnd;
    } else {
        copy_.clear();
        for (const QString& value : ListValues) {
            if (!value.isEmpty()) {
                copy_.append(value);
            }
        }
        // The list keeps at least one value: all blank rows become a single empty string of Kind
        // 0, which FilterItemText shows as "Blank". "Open", "", "Closed" becomes two values of
        // Kind 1.
        if (copy_.isEmpty()) {
            copy_.append(QString());
        }
        copy_.Kind = copy_.size() > 1 ? 1 : 0;
    }
    copy_.MatchCase = MatchCase;
    copy_.MatchWhole = MatchWhole;
    copy_.MatchNot = MatchNot;
    copy_.Changed = ChangedChoice;
    return {};
}
