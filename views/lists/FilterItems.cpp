/*
 * Treats a flat list of conditions as an outline in which Level alone gives the nesting.
 * FilterGroupEnd finds where a condition's sub-conditions stop, and inserting and deleting rely on
 * it to move or raise a group as a whole. InFilterGroup answers the reverse question by walking
 * back from a condition. The two text functions only read, while InsertFilterItem and
 * DeleteFilterItem change both the list and the Level of the conditions in it.
 */
#include "FilterItems.h"

#include "data/views/FilterList.h"

TFilterItems FilterItemsOf(const TFilterList& List)
{
    TFilterItems items;
    for (int i = 0; i < List.Count(); ++i) {
        items.append(List.Items(i));
    }
    return items;
}

// Builds the condition and its bracketed flags separately and joins them at the end. A negated
// range from 1 to 5 without its start reads "Not = 1 to 5 [Exclude Start]".
QString FilterItemText(const TFilteritem& Item)
{
    // Matching on the change alone ignores values and flags, so none are shown.
    if (Item.Changed == 2) {
        return QStringLiteral(" Changed");
    }
    QString flags;
    if (Item.MatchCase || Item.MatchWhole) {
        flags = QStringLiteral("Match ");
        if (Item.MatchCase) {
            flags += QStringLiteral("Case");
        }
        if (Item.MatchWhole) {
            if (Item.MatchCase) {
                flags += QLatin1Char(',');
            }
            flags += QStringLiteral(" Complete");
        }
    }
    QString main = Item.MatchNot ? QStringLiteral("Not ") : QString();
    const QString first = Item.value(0);
    switch (Item.Kind) {
    case 1:
        main += QStringLiteral("= ") + Item.join(QStringLiteral(", "));
        break;
    case 2:
        main += QStringLiteral("= ") + first + QStringLiteral(" to ") + Item.value(1);
        if (Item.ExcludeStart || Item.ExcludeEnd) {
            // The match flags and the exclusions are two lists; a blank
            // keeps them apart when both are present.
            if (!flags.isEmpty()) {
                flags += QLatin1Char(' ');
            }
            flags += QStringLiteral("Exclude");
            if (Item.ExcludeStart) {
                flags += QStringLiteral(" Start");
            }
            if (Item.ExcludeEnd) {
                if (Item.ExcludeStart) {
                    flags += QLatin1Char(',');
                }
                flags += QStringLiteral(" End");
            }
        }
        break;
    default:
        main += first.isEmpty() ? QStringLiteral("Blank") : QStringLiteral("= ") + first;
        break;
    }
    if (Item.Changed == 1) {
        main += QStringLiteral(" and Changed");
    }
    if (!flags.isEmpty()) {
        main += QStringLiteral(" [") + flags + QLatin1Char(']');
    }
    return main;
}

// Index must be valid. For levels 1, 2, 3, 1 and Index 0 the result is 3; a condition without
// sub-conditions gives Index + 1.
int FilterGroupEnd(const TFilterItems& Items, int Index)
{
    const int level = Items.at(Index)->Level;
    int end = Index + 1;
    while (end < Items.size() && Items.at(end)->Level > level) {
        ++end;
    }
    return end;
}

int InsertFilterItem(TFilteritem* Item, TFilterItems& Items, TFilteritem* Target, bool AsAnd)
{
    TFilterItems followers;
    if (const int at = Items.indexOf(Item); at >= 0) {
        const int end = FilterGroupEnd(Items, at);
        for (int i = at + 1; i < end; ++i) {
            // Makes the follower's level relative while Item still has its old level; the last
            // loop adds the new one. A follower at 3 under an Item at 2 becomes 1, then 2 if Item
            // lands at level 1.
            Items.at(i)->Level -= Item->Level;
            followers.append(Items.at(i));
        }
        Items.remove(at, end - at);
    }
    // Looked up after the removal, which shifts positions. A Target inside the moved group is no
    // longer found, so Item goes first.
    const int target = Target ? int(Items.indexOf(Target)) : -1;
    int insertAt = 0;
    if (AsAnd || target < 0) {
        Item->Level = target >= 0 ? Target->Level + 1 : 1;
        insertAt = target + 1;
    } else {
        Item->Level = Target->Level;
        // For levels 1, 2, 1 and the first as target, the OR sibling goes in at index 2, after the
        // sub-condition.
        insertAt = FilterGroupEnd(Items, target);
    }
    Items.insert(insertAt, Item);
    for (int i = 0; i < followers.size(); ++i) {
        followers.at(i)->Level += Item->Level;
        Items.insert(insertAt + 1 + i, followers.at(i));
    }
    return insertAt;
}

void DeleteFilterItem(TFilterItems& Items, int Index)
{
    // The group is measured before the removal, while its head still marks the level. Deleting the
    // first of levels 1, 2, 3 leaves 1, 2.
    const int end = FilterGroupEnd(Items, Index);
    for (int i = Index + 1; i < end; ++i) {
        --Items.at(i)->Level;
    }
    Items.removeAt(Index);
}

bool InFilterGroup(const TFilterItems& Items, int Index, const TFilteritem* Master)
{
    if (!Master) {
        return false;
    }
    const int level = Master->Level;
    if (Items.at(Index)->Level <= level) {
        return false;
    }
    for (int i = Index - 1; i >= 0; --i) {
        // Master is tested before the level check, which would otherwise stop at Master itself
        // because its level equals the limit.
        if (Items.at(i) == Master) {
            return true;
        }
        if (Items.at(i)->Level <= level) {
            return false;
        }
    }
    return false;
}

// A condition deeper than the one before it reads as AND, any other as OR. Level 2 after level 1
// gives one space, then AND "Status" = Open.
QString FilterLineText(const TFilterItems& Items, int Index, const QString& Label)
{
    const TFilteritem& item = *Items.at(Index);
    QString line(qMax(0, item.Level - 1), QLatin1Char(' '));
    if (Index == 0) {
        line += QLatin1Char('"');
    } else if (Items.at(Index - 1)->Level < item.Level) {
        line += QStringLiteral("AND \"");
    } else {
        line += QStringLiteral("OR \"");
    }
    return line + Label + QStringLiteral("\" ") + FilterItemText(item);
}
