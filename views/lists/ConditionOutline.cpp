/*
 * Edits a private copy of a filter list through two containers: store_ owns the conditions, while
 * items_ holds pointers to them in line order. LoadConditions fills both and SaveConditions copies
 * the lines out again. A new condition goes through Adopt, which only takes ownership, and then
 * Place, which gives it a line. The selection is an index into items_, so loading, placing,
 * deleting and moving each set it anew.
 */
#include "ConditionOutline.h"

#include "data/views/Crosstab.h"
#include "data/views/FilterList.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <algorithm>

ConditionOutline::ConditionOutline() = default;
ConditionOutline::~ConditionOutline() = default;

void ConditionOutline::SetDataSet(TDataSet* Value)
{
    dataSet_ = Value;
    for (TFilteritem* item : items_) {
        bind(*item);
    }
}

void ConditionOutline::bind(TFilteritem& Item) const
{
    // A null Field is a normal state: LabelOf then falls back to the stored name.
    Item.Field = dataSet_ ? dataSet_->FindField(Item.FieldName) : nullptr;
}

void ConditionOutline::LoadConditions(const TFilterItems& List)
{
    ClearConditions();
    if (dynamic_cast<TCrosstab*>(dataSet_)) {
        return;
    }
    for (const TFilteritem* source : List) {
        auto copy = std::make_unique<TFilteritem>();
        copy->CopyFrom(*source);
        bind(*copy);
        items_.append(copy.get());
        store_.push_back(std::move(copy));
    }
    // Three conditions select index 2; an empty list gives -1, which already means no selection.
    selected_ = int(items_.size()) - 1;
}

void ConditionOutline::SaveConditions(TFilterList& List) const
{
    List.ClearItems();
    for (const TFilteritem* item : items_) {
        TFilteritem* copy = List.AddItem();
        copy->CopyFrom(*item);
        copy->Level = item->Level;
        // Bound to List's own data set, which need not be the one shown here.
        copy->Field = List.DataSet() ? List.DataSet()->FindField(copy->FieldName) : nullptr;
    }
}

void ConditionOutline::ClearConditions()
{
    // The lines go before their owner, so items_ never holds pointers to freed conditions.
    items_.clear();
    store_.clear();
    selected_ = -1;
}

QString ConditionOutline::LabelOf(const TFilteritem& Item) const
{
    if (Item.Field) {
        return Item.Field->DisplayLabel();
    }
    if (dataSet_) {
        return Item.FieldName + QStringLiteral(" (unknown field)");
    }
    return Item.FieldName;
}

QStringList ConditionOutline::LineTexts() const
{
    QStringList lines;
    for (int i = 0; i < items_.size(); ++i) {
        lines.append(FilterLineText(items_, i, LabelOf(*items_.at(i))));
    }
    return lines;
}

void ConditionOutline::SetSelected(int Line)
{
    selected_ = Line >= 0 && Line < items_.size() ? Line : -1;
}

TFilteritem* ConditionOutline::SelectedItem() const
{
    return selected_ >= 0 ? items_.at(selected_) : nullptr;
}

TFilteritem* ConditionOutline::Adopt(std::unique_ptr<TFilteritem> Item)
{
    TFilteritem* item = Item.get();
    bind(*item);
    // Owned from here on but without a line: Count, LineTexts and SaveConditions go by items_ and
    // miss it until Place is called.
    store_.push_back(std::move(Item));
    return item;
}

void ConditionOutline::Place(TFilteritem* Item, TFilteritem* Target, bool AsAnd)
{
    bind(*Item);
    selected_ = InsertFilterItem(Item, items_, Target, AsAnd);
}

bool ConditionOutline::DeleteSelected()
{
    if (selected_ < 0) {
        return false;
    }
    // Kept before the line goes, because the store is searched by address and the index will then
    // mean another condition.
    TFilteritem* item = items_.at(selected_);
    DeleteFilterItem(items_, selected_);
    store_.erase(std::find_if(store_.begin(), store_.end(), [item](const auto& p) { return p.get() == item; }));
    // Deleting the last of three lines leaves index 2 with two lines, so 1 is selected; deleting
    // the only line gives -1.
    if (selected_ >= items_.size()) {
        selected_ = int(items_.size()) - 1;
    }
    return true;
}

bool ConditionOutline::MoveCondition(int FromLine, int ToLine)
{
    const int from = FromLine - 1;
    const int to = ToLine - 1;
    if (from < 0 || from >= items_.size() || to < 0 || to >= items_.size()) {
        return false;
    }
    TFilteritem* moved = items_.at(from);
    if (from == to || InFilterGroup(items_, to, moved)) {
        return false;
    }
    selected_ = InsertFilterItem(moved, items_, items_.at(to), true);
    return true;
}
