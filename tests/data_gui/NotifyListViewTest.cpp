// The notification rules in the options dialog's list: each item owns a
// copy, its check box is the copy's Enabled flag, and the list goes back
// into the rules in item order.

#include "data/routines/QuorNotify.h"
#include "data/gui/NotifyListView.h"
#include "tests/support/TestSeams.h"

#include <QListWidget>
#include <gtest/gtest.h>

namespace {

TEST(NotifyListView, CopiesGoOutAndComeBackInItemOrder)
{
    TQuorNotifications rules;
    for (const char* subject : {"one", "two", "three"}) {
        TQuorNotify* rule = rules.Add();
        rule->Subject = subject;
        rule->SetMailTo(QString(subject) + "@example.org");
        rule->Conditions.AddValue("Name", subject);
    }
    rules.GetItem(1)->Enabled = false;
    QList<TQuorNotify*> handed;
    rules.OnAddListViewItem = [&handed](QListWidgetItem* item, TQuorNotify* copy) {
        EXPECT_EQ(NotifyRuleOf(item), copy);
        item->setText("[" + copy->Subject + "]");
        handed << copy;
    };

    QListWidget view;
    FillListView(rules, view);
    FillListView(rules, view);  // a second fill replaces the items
    ASSERT_EQ(view.count(), 3);
    ASSERT_EQ(handed.size(), 6);
    EXPECT_EQ(view.item(0)->text(), "[one]");
    const Qt::CheckState states[] = {Qt::Checked, Qt::Unchecked, Qt::Checked};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view.item(i)->checkState(), states[i]);
        EXPECT_NE(NotifyRuleOf(view.item(i)), rules.GetItem(i));
        EXPECT_EQ(NotifyRuleOf(view.item(i))->ID, rules.GetItem(i)->ID);
    }

    // Editing a copy leaves the rule alone until the list is taken back.
    NotifyRuleOf(view.item(2))->Subject = "three, changed";
    EXPECT_EQ(rules.GetItem(2)->Subject, "three");
    view.insertItem(0, view.takeItem(2));
    view.item(0)->setCheckState(Qt::Unchecked);
    view.item(2)->setCheckState(Qt::Checked);
    view.addItem("not a rule");

    LoadFromListView(rules, view);
    ASSERT_EQ(rules.GetCount(), 3);
    const char* subjects[] = {"three, changed", "one", "two"};
    const bool enabled[] = {false, true, true};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rules.GetItem(i)->Subject, subjects[i]);
        EXPECT_EQ(rules.GetItem(i)->Enabled, enabled[i]);
        EXPECT_EQ(rules.GetItem(i)->Conditions.Count(), 1);
    }
    EXPECT_EQ(rules.GetItem(1)->MailToList(), QStringList({"one@example.org"}));
}

} // namespace
