// Typing a person's group in the People editor, as an administrator does:
// the group is one of four, so a prefix or other letters choose it, and a
// letter that no group goes on with is refused, leaving the group that was
// chosen; Save stores the group shown. On either server.

#include "LookupJourney.h"
#include "TypingJourney.h"

#include "controls/bars/SpeedBtn.h"
#include "controls/combos/KestComboEdit.h"

#include <QPointer>

namespace kest::test {
namespace {

class PeopleGroupTyping : public ::testing::TestWithParam<ServerKind> {};

TEST_P(PeopleGroupTyping, GroupsCompleteAndOtherLettersAreRefused)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    ASSERT_NE(client.start(QStringLiteral("PEER")), nullptr);
    QPointer<TLookupForm> editor = peopleEditorOn(QStringLiteral("TESTER"));
    ASSERT_NE(editor, nullptr);
    TKestComboEdit* group = editor->PermCombo;
    ASSERT_NE(group, nullptr);
    QTest::mouseClick(editor->EditButton, Qt::LeftButton);

    struct Case {
        const char* name;
        QString typed;
        QString shown;
    };
    const Case cases[] = {
        {"a prefix in lower case", QStringLiteral("adm"), QStringLiteral("Admin")},
        {"a letter no group starts with", QStringLiteral("x"), QStringLiteral("Admin")},
        {"a group in capitals", QStringLiteral("GUEST"), QStringLiteral("Guest")},
        {"a letter past a group's name", QStringLiteral("Users"), QStringLiteral("User")},
        {"an accented letter", QStringLiteral("Ü"), QStringLiteral("User")},
        {"a prefix again", QStringLiteral("sy"), QStringLiteral("System")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typeOver(*group, c.typed);
        EXPECT_EQ(group->text(), c.shown);
    }
    group->CloseUp();
    QTest::mouseClick(editor->SaveButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(client.column([] {
        return QStringLiteral("select %1 from %2 where %3 = 'TESTER'").arg(fld_Perm, tblPeople, fld_Name);
    }),
              QStringList{QStringLiteral("System")});
    delete editor.data();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, PeopleGroupTyping, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
