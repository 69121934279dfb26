#pragma once
// The condition outline without its widget: private copies of a condition
// list's conditions in list order, their lines (indentation, AND / OR,
// the field's label and the condition's text), the selected line, and the
// edits the outline offers: place an edited condition, delete one (its
// sub-conditions move up a level), and move one with its group under
// another as an AND sub-condition.
//
// A condition whose field the data set no longer has shows its stored
// name marked unknown, so it can still be seen and deleted.

#include "views/lists/FilterItems.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TDataSet;
class TFilterList;
class TFilteritem;

class ConditionOutline {
public:
    ConditionOutline();
    ~ConditionOutline();
    ConditionOutline(const ConditionOutline&) = delete;
    ConditionOutline& operator=(const ConditionOutline&) = delete;

    // The data set whose fields the conditions name (not owned).
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* Value);

    // Shows copies of List's conditions (none for a crosstab's data set)
    // and selects the last line.
    void LoadConditions(const TFilterItems& List);
    // List := copies of the lines' conditions, each with its line's level.
    void SaveConditions(TFilterList& List) const;
    // Frees every copy; no line is left.
    void ClearConditions();

    int Count() const { return int(items_.size()); }
    // The lines' conditions in order (owned here).
    const TFilterItems& Items() const { return items_; }
    // Line texts and their depths (the condition's level).
    QStringList LineTexts() const;
    // Selected line index from 0; -1 for none.
    int Selected() const { return selected_; }
    void SetSelected(int Line);
    TFilteritem* SelectedItem() const;
    // The field label a line shows for the condition.
    QString LabelOf(const TFilteritem& Item) const;

    // Takes a new condition (from the dialog) into the outline.
    TFilteritem* Adopt(std::unique_ptr<TFilteritem> Item);
    // Places Item (a condition of the outline) after Target as AND or OR
    // (InsertFilterItem) and selects its line.
    void Place(TFilteritem* Item, TFilteritem* Target, bool AsAnd);
    // Deletes the selected line's condition; false when none is selected.
    // Selects the line now at its place, or the last line.
    bool DeleteSelected();
    // Makes the condition of line FromLine (with its group) the first AND
    // sub-condition of line ToLine's (lines from 1); false, changing
    // nothing, when the target lies inside the moved condition's group
    // (or is the moved condition).
    bool MoveCondition(int FromLine, int ToLine);

private:
    void bind(TFilteritem& Item) const;

    TDataSet* dataSet_ = nullptr;
    std::vector<std::unique_ptr<TFilteritem>> store_;
    TFilterItems items_;
    int selected_ = -1;
};
