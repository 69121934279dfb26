#pragma once
// Routines on a condition list in its editing order: the one-line text of
// a condition, placing a condition relative to another (as an AND
// sub-condition or an OR sibling), deleting one, and the group test that
// keeps a condition from being placed inside itself.
//
// A group is a condition and the conditions after it that lie deeper
// than it; the list is a plain sequence of non-owned conditions.

#include <QList>
#include <QString>

class TFilteritem;

class TFilterList;

using TFilterItems = QList<TFilteritem*>;

// The conditions of List in order (still owned by List).
TFilterItems FilterItemsOf(const TFilterList& List);

// The condition's text as the outline, the target box and the
// notification list show it ("= Open", "Not Blank", " Changed", ...).
QString FilterItemText(const TFilteritem& Item);

// Places Item (moving it when it is already in Items, with its group)
// directly after Target as its first AND sub-condition, or with AsAnd
// false after Target's whole group at Target's level. No Target (or one
// not in Items) puts it first at level 1. Returns Item's new index.
int InsertFilterItem(TFilteritem* Item, TFilterItems& Items, TFilteritem* Target, bool AsAnd);

// Removes the condition at Index; its sub-conditions stay, one level
// higher. The caller owns the removed condition.
void DeleteFilterItem(TFilterItems& Items, int Index);

// The index after the last condition of the group of the condition at Index.
int FilterGroupEnd(const TFilterItems& Items, int Index);

// Whether the condition at Index lies inside the group of Master (which
// precedes it and is shallower, with only deeper conditions between).
bool InFilterGroup(const TFilterItems& Items, int Index, const TFilteritem* Master);

// The outline line of the condition at Index: its indentation, "AND " or
// "OR " (none for the first), Label in double quotes, a blank and its text.
QString FilterLineText(const TFilterItems& Items, int Index, const QString& Label);
