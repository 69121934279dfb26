// The People table in the lookup editor, as an administrator meets it: the
// group combo's arrow opens and closes its list, the program's own People
// columns (profile, user type, settings, password) are never laid out for
// editing, and a new tab source the administrator gives himself through
// "Options..." reaches his main window once the row is saved.

#include "LookupJourney.h"

#include "controls/combos/KestComboEdit.h"
#include "tests/support/ScriptedDialogs.h"
#include "views/options/OptsForm.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace kest::test {
namespace {

TEST(PeopleEditorJourney, PermArrowOpensItsListAndProgramColumnsStayOut)
{
    JourneyClient client(1);
    ASSERT_TRUE(client.available());
    ASSERT_NE(client.start(QStringLiteral("PEER")), nullptr);
    QPointer<TLookupForm> editor = peopleEditorOn(QStringLiteral("PEER"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isActiveWindow());

    ASSERT_NE(panelEditor(*editor, fld_First_Name), nullptr) << "the panel lays out the person";
    for (const QString* hidden : {&fld_Profile, &fld_Profile_Info, &fld_Profile_Type, &fld_User_Type, &fld_Settings,
                                  &fld_Password}) {
        EXPECT_EQ(panelEditor(*editor, *hidden), nullptr) << hidden->toStdString();
    }

    TKestComboEdit* perm = editor->PermCombo;
    ASSERT_NE(perm, nullptr);
    const QPoint arrow = perm->ButtonRect().center();
    struct Step {
        const char* name;
        bool open;
    };
    for (const Step& step : {Step{"first click opens the list", true}, Step{"second click closes it", false},
                             Step{"third click opens it again", true}}) {
        SCOPED_TRACE(step.name);
        QTest::mouseClick(perm, Qt::LeftButton, {}, arrow);
        QApplication::processEvents();
        EXPECT_EQ(perm->DroppedDown(), step.open);
    }
    perm->CloseUp();
    if (editor->Table().State() != dsBrowse) {
        editor->Table().Cancel();
    }
    delete editor.data();
}

TEST(PeopleEditorJourney, OwnNewTabSourceReachesTheMainWindow)
{
    JourneyClient client(12);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    ASSERT_EQ(main->NoteBook->TabIndex(), 1);

    ShowLookupEditor(tblPeople, nullptr, QStringLiteral("PEER"));
    QPointer<TLookupForm> editor = TLookupForm::Instance();
    ASSERT_NE(editor, nullptr);
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        auto& form = dynamic_cast<TOptsForm&>(d);
        d.show();
        const QRect item = form.ItemList->visualItemRect(form.ItemList->item(1));
        QTest::mouseClick(form.ItemList->viewport(), Qt::LeftButton, {}, item.center());
        auto* radio = d.findChild<QAbstractButton*>(QStringLiteral("PrivateRadio"));
        EXPECT_TRUE(radio != nullptr && radio->isEnabled());
        if (radio != nullptr) {
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(5, radio->height() / 2));
        }
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
        return d.result();
    });
    QTest::mouseClick(editor->OptionsButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(dialogs.shownCount(), 1);
    EXPECT_EQ(editor->Table().State(), dsBrowse) << "the editor saved the row";

    // Private tabs start as a copy of the default ones, on the first tab.
    EXPECT_EQ(main->NoteBook->TabIndex(), 0);
    delete editor.data();
}

} // namespace
} // namespace kest::test
