// The rules editor as an administrator uses it: what its boxes show while
// he walks the field list, and what its Refresh does to the other windows.

#include "JourneyClient.h"

#include "client/admin/RulesForm.h"
#include "client/admin/RulesLogic.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/combos/QuorDBIncCombo.h"
#include "controls/edits/QuorListBox.h"

#include <QPointer>

namespace kest::test {
namespace {

// Clicks the field list's entry of FieldName.
void chooseRuleField(TRulesForm& rules, const QString& fieldName)
{
    TQuorListBox& list = *rules.FieldList;
    for (int row = 0; row < list.count(); ++row) {
        const TRuleFieldEntry* entry = row < rules.Entries().size() ? &rules.Entries()[row] : nullptr;
        if (entry == nullptr || entry->FieldName.compare(fieldName, Qt::CaseInsensitive) != 0) {
            continue;
        }
        list.scrollToItem(list.item(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
        QApplication::processEvents();
        ASSERT_NE(rules.SelectedEntry(), nullptr);
        ASSERT_EQ(rules.SelectedEntry()->FieldName.compare(fieldName, Qt::CaseInsensitive), 0);
        return;
    }
    FAIL() << "no entry for " << fieldName.toStdString();
}

// The work-request rules: Status takes its values from the Status table,
// Author has no rule.
void statusRuleOnly(JourneyClient& client)
{
    client.exec([] {
        return QStringLiteral("delete from %1 where %2 = 'LOG' and %3 in ('%4', '%5')")
            .arg(tblRules, fldTableName, fldFieldName, fld_STATUS, fld_AUTHOR);
    });
    client.exec([] {
        return QStringLiteral("insert into %1 (%2, %3, %4) values ('LOG', '%5', 'Status')")
            .arg(tblRules, fldTableName, fldFieldName, fldLookupTab, fld_STATUS);
    });
}

TRulesForm* openRules(TPevForm& main)
{
    auto* rulesItem = main.findChild<QAction*>(QStringLiteral("Rules1"));
    if (rulesItem == nullptr) {
        return nullptr;
    }
    rulesItem->trigger();
    QApplication::processEvents();
    return RulesEditor();
}

TEST(RulesEditorJourney, AFieldWithoutARuleShowsNoLookupTable)
{
    JourneyClient client(2);
    ASSERT_TRUE(client.available());
    statusRuleOnly(client);
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    QPointer<TRulesForm> rules = openRules(*main);
    ASSERT_NE(rules, nullptr);

    chooseRuleField(*rules, fld_STATUS);
    EXPECT_EQ(rules->Rules_Lookup->text(), QStringLiteral("Status"));
    chooseRuleField(*rules, fld_AUTHOR);
    ASSERT_FALSE(rules->SelectedEntry()->HasRule);
    EXPECT_EQ(rules->Rules_Lookup->text(), QString());
    EXPECT_FALSE(rules->TablePropBtn->isVisibleTo(rules));
    // Leaving the window and coming back fills the list of tables again:
    // the box still shows no table for the field.
    main->activateWindow();
    QApplication::setActiveWindow(main);
    QApplication::setActiveWindow(rules);
    QApplication::processEvents();
    EXPECT_EQ(rules->Rules_Lookup->text(), QString());
    EXPECT_EQ(rules->Rules_Lookup->Value(), QString());
    EXPECT_FALSE(rules->TablePropBtn->isVisibleTo(rules));
    // Back on Status, its table shows again.
    chooseRuleField(*rules, fld_STATUS);
    EXPECT_EQ(rules->Rules_Lookup->text(), QStringLiteral("Status"));
    EXPECT_TRUE(rules->TablePropBtn->isVisibleTo(rules));
    delete rules.data();
}

TEST(RulesEditorJourney, RefreshClosesAnOpenDataPropertiesDialog)
{
    JourneyClient client(2);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    // The main window's Data Properties, left open as the user works on.
    clickMenuItem(*main->PopupOpen, QStringLiteral("Data Properties..."));
    QPointer<TDataPropForm> dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    QPointer<TRulesForm> rules = openRules(*main);
    ASSERT_NE(rules, nullptr);
    ASSERT_TRUE(dialog->isVisible());

    rules->activateWindow();
    QApplication::setActiveWindow(rules);
    QTest::keyClick(rules->FieldList, Qt::Key_F5);
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    delete rules.data();
}

} // namespace
} // namespace kest::test
