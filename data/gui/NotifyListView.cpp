/*
 * Shows notification rules as checkable list rows and reads them back. Each row owns a copy of its
 * rule, so edits to rows leave the rule list alone until LoadFromListView rebuilds it from them.
 */
#include "NotifyListView.h"

#include "data/routines/QuorNotify.h"

#include <QListWidget>

TNotifyListItem::TNotifyListItem() : QListWidgetItem(nullptr, QListWidgetItem::UserType), rule_(std::make_unique<TQuorNotify>())
{
    setFlags(flags() | Qt::ItemIsUserCheckable);
}

TNotifyListItem::~TNotifyListItem() = default;

TQuorNotify* NotifyRuleOf(QListWidgetItem* Item)
{
    auto* item = dynamic_cast<TNotifyListItem*>(Item);
    return item != nullptr ? &item->Rule() : nullptr;
}

void FillListView(TQuorNotifications& Rules, QListWidget& ListView)
{
    ListView.clear();
    for (int i = 0; i < Rules.GetCount(); ++i) {
        const TQuorNotify& rule = *Rules.GetItem(i);
        auto* item = new TNotifyListItem;
        item->Rule().Assign(rule);
        item->setText(rule.Subject);
        item->setCheckState(rule.Enabled ? Qt::Checked : Qt::Unchecked);
        ListView.addItem(item);
        if (Rules.OnAddListViewItem) {
            // The handler runs once the row is filled and in the list, and receives the row's
            // copy, not the original rule.
            Rules.OnAddListViewItem(item, &item->Rule());
        }
    }
}

void LoadFromListView(TQuorNotifications& Rules, const QListWidget& ListView)
{
    // Emptying the rules first is possible because the rows hold their own copies.
    Rules.Clear();
    for (int i = 0; i < ListView.count(); ++i) {
        QListWidgetItem* item = ListView.item(i);
        const TQuorNotify* copy = NotifyRuleOf(item);
        if (copy == nullptr) {
            continue;
        }
        TQuorNotify* rule = Rules.Add();
        rule->Assign(*copy);
        // The check box overrides the Enabled value just copied.
        rule->Enabled = item->checkState() == Qt::Checked;
    }
}
