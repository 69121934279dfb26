#pragma once
// The notification rules in a list widget, for the options dialog: each item
// owns a copy of one rule, and its check box is the copy's Enabled flag (for
// the dialog: whether the person shown receives the rule). Edits are made on
// the copies and taken back into the rule list in item order.

#include <QListWidgetItem>
#include <memory>

class QListWidget;
class TQuorNotifications;
class TQuorNotify;

// A list item holding its own rule copy, freed with the item.
class TNotifyListItem : public QListWidgetItem {
public:
    TNotifyListItem();
    ~TNotifyListItem() override;

    // The item's rule copy (owned by the item).
    TQuorNotify& Rule() const { return *rule_; }

private:
    std::unique_ptr<TQuorNotify> rule_;
};

// The rule copy of a list item, or null for an item that holds none.
TQuorNotify* NotifyRuleOf(QListWidgetItem* Item);

// Empties the list (freeing the copies it held), then adds one item per
// rule with a copy of it, titled by its subject and checked when Enabled,
// and fires the rules' OnAddListViewItem (item, copy) when set.
void FillListView(TQuorNotifications& Rules, QListWidget& ListView);

// Replaces the rules by copies of the items' rules, in item order (items
// without a rule copy are passed over); each rule's Enabled is its item's
// check state.
void LoadFromListView(TQuorNotifications& Rules, const QListWidget& ListView);
