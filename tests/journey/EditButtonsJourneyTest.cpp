// The New, Edit and Save buttons of the rules editor and the lookup-table
// editor show the record's mode as the user works: New stays down while a
// record is being added, Edit while one is edited, and all three come up
// when it is saved or cancelled.

#include "JourneyClient.h"

#include "client/admin/RulesForm.h"
#include "client/admin/RulesLogic.h"
#include "client/lookups/LookupForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/QuorListBox.h"
#include "tests/support/TestSeams.h"
#include "tests/support/Patience.h"

#include <QPointer>

namespace kest::test {
namespace {

struct Step {
    const char* name;
    std::function<TSpeedBtn*()> button;   // the button the user clicks
    bool newDown, editDown, saveDown;     // what the buttons show afterwards
};

void clickThrough(const QList<Step>& steps, TSpeedBtn* newButton, TSpeedBtn* editButton, TSpeedBtn* saveButton)
{
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(IdYes);   // Cancel's question
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        TSpeedBtn* button = s.button();
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(newButton->Down(), s.newDown);
        EXPECT_EQ(editButton->Down(), s.editDown);
        EXPECT_EQ(saveButton->Down(), s.saveDown);
    }
}

// Clicks the field list's entries until the one of FieldName is selected.
void chooseRuleField(TRulesForm& rules, const QString& fieldName)
{
    TQuorListBox& list = *rules.FieldList;
    for (int row = 0; row < list.count(); ++row) {
        list.scrollToItem(list.item(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
        const TRuleFieldEntry* entry = rules.SelectedEntry();
        if (entry != nullptr && entry->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) {
            return;
        }
    }
    FAIL() << "no entry for " << fieldName.toStdString();
}

TEST(EditButtons, TheRulesEditorShowsAddingAndEditingARule)
{
    JourneyClient client(2);
    ASSERT_TRUE(client.available());
    // The priority field's rule, whether or not the new server made one.
    client.exec([] {
        return QStringLiteral("delete from %1 where %2 = 'LOG' and %3 = '%4'")
            .arg(tblRules, fldTableName, fldFieldName, fld_PRIORITY);
    });
    client.exec([] {
        return QStringLiteral("insert into %1 (%2, %3, %4) values ('LOG', '%5', 'Priority')")
            .arg(tblRules, fldTableName, fldFieldName, fldLookupTab, fld_PRIORITY);
    });
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    auto* rulesItem = main->findChild<QAction*>(QStringLiteral("Rules1"));
    ASSERT_NE(rulesItem, nullptr);
    rulesItem->trigger();
    QPointer<TRulesForm> rules = RulesEditor();
    ASSERT_NE(rules, nullptr);

    chooseRuleField(*rules, fld_PRIORITY);
    clickThrough({{"Edit the priority's rule", [&] { return rules->EditButton; }, false, true, false},
                  {"Save it", [&] { return rules->SaveButton; }, false, false, false}},
                 rules->Newbutton, rules->EditButton, rules->SaveButton);
    chooseRuleField(*rules, fld_Title);
    ASSERT_FALSE(rules->SelectedEntry()->HasRule);
    clickThrough({{"Add a rule for the title", [&] { return rules->Newbutton; }, true, false, false},
                  {"Cancel it", [&] { return rules->cancelButton; }, false, false, false}},
                 rules->Newbutton, rules->EditButton, rules->SaveButton);
    delete rules.data();
}

// The Priority table's editor, opened by a System user on a new site; null
// when the client or the editor did not start.
TLookupForm* openPriorityEditor(JourneyClient& client)
{
    if (!client.available() || client.start(QStringLiteral("PEER")) == nullptr) {
        ADD_FAILURE() << "the client did not start";
        return nullptr;
    }
    ShowLookupEditor(QStringLiteral("Priority"), nullptr, QString());
    return TLookupForm::Instance();
}

TEST(EditButtons, TheLookupEditorShowsAddingAndEditingAValue)
{
    JourneyClient client(2);
    QPointer<TLookupForm> editor = openPriorityEditor(client);
    ASSERT_NE(editor, nullptr);

    clickThrough({{"Edit a priority", [&] { return editor->EditButton; }, false, true, false},
                  {"Save it", [&] { return editor->SaveButton; }, false, false, false},
                  {"Add a priority", [&] { return editor->Newbutton; }, true, false, false},
                  {"Cancel it", [&] { return editor->cancelButton; }, false, false, false}},
                 editor->Newbutton, editor->EditButton, editor->SaveButton);
    delete editor.data();
}

// Esc is Cancel's key while a value is edited or added: it asks, and Yes
// puts the row back. Browsing, Esc belongs to the list, which starts its
// search again without asking.
TEST(EditButtons, TheLookupEditorsEscCancelsAnEditAndOtherwiseRestartsTheSearch)
{
    JourneyClient client(2);
    QPointer<TLookupForm> editor = openPriorityEditor(client);
    ASSERT_NE(editor, nullptr);
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor, kest::test::kPatientMs));
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(IdYes);
    const auto esc = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
    };
    const auto searchRestartsOnEsc = [&] {
        QWidget* list = editor->GDlookup->InnerGrid();
        list->setFocus();
        QTest::keyClicks(list, QStringLiteral("h"));
        ASSERT_EQ(editor->SearchText().Text(), QStringLiteral("H"));
        esc();
        EXPECT_TRUE(editor->SearchText().Text().isEmpty());
        EXPECT_EQ(editor->State(), kest::lookups::TLookupState::Browse);
    };

    searchRestartsOnEsc();
    EXPECT_TRUE(boxes.shown().isEmpty());
    for (TSpeedBtn* start : {editor->EditButton, editor->Newbutton}) {
        SCOPED_TRACE(start->objectName().toStdString());
        const qsizetype asked = boxes.shown().size();
        QTest::mouseClick(start, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_NE(editor->State(), kest::lookups::TLookupState::Browse);
        esc();
        ASSERT_EQ(boxes.shown().size(), asked + 1);
        EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("Confirm Cancel Changes"));
        EXPECT_EQ(editor->State(), kest::lookups::TLookupState::Browse);
        // Back to browsing, the key is the list's again.
        searchRestartsOnEsc();
        EXPECT_EQ(boxes.shown().size(), asked + 1);
    }
    delete editor.data();
}

} // namespace
} // namespace kest::test
