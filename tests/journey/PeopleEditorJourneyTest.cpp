// The People table in the lookup editor, as an administrator meets it: the
// group combo's arrow opens and closes its list, and the program's own
// People columns (profile, user type, settings, password) are never laid
// out for editing.

#include "JourneyClient.h"

#include "client/lookups/LookupForm.h"
#include "controls/combos/KestComboEdit.h"

#include <QPointer>

namespace kest::test {
namespace {

// The field panel's editor of Field, or null when it has none.
QWidget* editorOf(TLookupForm& editor, const QString& field)
{
    for (QWidget* w : editor.findChildren<QWidget*>()) {
        if (w->objectName().compare(QStringLiteral("Edit") + field, Qt::CaseInsensitive) == 0) {
            return w;
        }
    }
    return nullptr;
}

TEST(PeopleEditorJourney, PermArrowOpensItsListAndProgramColumnsStayOut)
{
    JourneyClient client(1);
    ASSERT_TRUE(client.available());
    ASSERT_NE(client.start(QStringLiteral("PEER")), nullptr);
    ShowLookupEditor(tblPeople, nullptr, QStringLiteral("PEER"));
    QPointer<TLookupForm> editor = TLookupForm::Instance();
    ASSERT_NE(editor, nullptr);
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor, 5000));

    ASSERT_NE(editorOf(*editor, fld_First_Name), nullptr) << "the panel lays out the person";
    for (const QString* hidden : {&fld_Profile, &fld_Profile_Info, &fld_Profile_Type, &fld_User_Type, &fld_Settings,
                                  &fld_Password}) {
        EXPECT_EQ(editorOf(*editor, *hidden), nullptr) << hidden->toStdString();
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

} // namespace
} // namespace kest::test
