// Typing a person's group in the People editor, as an administrator does:
// the group is one of four, so a prefix or other letters choose it, and a
// letter that no group goes on with is refused, leaving the group that was
// chosen; Save stores the group shown. Whoever may not change the group
// finds no list to drop down. On either server.

#include "LookupJourney.h"
#include "TypingJourney.h"

#include "controls/bars/SpeedBtn.h"
#include "controls/combos/KestComboEdit.h"
#include "data/gui/ControlUtils.h"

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

    // Moved into by the keyboard, nothing selected: the letters typed look
    // the groups up from the start, not after the group shown.
    QWidget* before = panelEditor(*editor, fld_Default_Project);
    ASSERT_NE(before, nullptr);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), group);
    EXPECT_TRUE(group->selectedText().isEmpty());
    typeKeys(*group, QStringLiteral("gu"));
    EXPECT_EQ(group->text(), QStringLiteral("Guest"));
    QTest::keyClick(group, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), group);
    typeKeys(*group, QStringLiteral("sy"));
    EXPECT_EQ(group->text(), QStringLiteral("System"));
    group->CloseUp();

    QTest::mouseClick(editor->SaveButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(client.column([] {
        return QStringLiteral("select %1 from %2 where %3 = 'TESTER'").arg(fld_Perm, tblPeople, fld_Name);
    }),
              QStringList{QStringLiteral("System")});
    delete editor.data();
}

// Whoever may not change a person's group finds it shown as the fields
// around it are, read-only: no list to drop down by focus, a click, its
// edge or a key, and its text stays. Whoever may change it gets the list.
TEST_P(PeopleGroupTyping, AGroupTheUserMayNotChangeOffersNoList)
{
    struct Case {
        const char* group; // TESTER's, who logs in
        bool mayChange;
    };
    for (const Case& c : {Case{"Guest", false}, Case{"User", false}, Case{"System", true}}) {
        SCOPED_TRACE(c.group);
        JourneyClient client(2, GetParam());
        SKIP_WITHOUT_SERVER(client);
        client.setGroup(QStringLiteral("TESTER"), QString::fromLatin1(c.group));
        ASSERT_NE(client.start(), nullptr);
        QPointer<TLookupForm> editor = peopleEditorOn(QStringLiteral("PEER"));
        ASSERT_NE(editor, nullptr);
        TKestComboEdit* group = editor->PermCombo;
        ASSERT_NE(group, nullptr);
        if (editor->EditButton->isEnabled()) {
            QTest::mouseClick(editor->EditButton, Qt::LeftButton);
        }
        EXPECT_EQ(group->ReadOnly(), !c.mayChange);
        QWidget* key = panelEditor(*editor, fld_Name);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(group->Color(), GetControlColor(key)) << "the colour of the fields around it";
        const QString shown = group->text();
        const QPoint middle(group->width() / 2, group->height() / 2);
        const QPoint edge(group->width() - 3, group->height() / 2);
        QTest::mouseClick(group, Qt::LeftButton, {}, middle);
        EXPECT_EQ(group->DroppedDown(), c.mayChange) << "the focus of a click";
        if (c.mayChange) {
            group->CloseUp();
            delete editor.data();
            continue;
        }
        QTest::mouseClick(group, Qt::LeftButton, {}, middle);
        EXPECT_FALSE(group->DroppedDown()) << "a click into the focused field";
        QTest::mouseClick(group, Qt::LeftButton, {}, edge);
        EXPECT_FALSE(group->DroppedDown()) << "a click on its edge";
        for (const QKeyCombination key : {QKeyCombination(Qt::Key_F4), QKeyCombination(Qt::AltModifier, Qt::Key_Down),
                                          QKeyCombination(Qt::Key_Down)}) {
            QTest::keyClick(group, key.key(), key.keyboardModifiers());
            EXPECT_FALSE(group->DroppedDown()) << QKeySequence(key).toString().toStdString();
        }
        EXPECT_EQ(group->text(), shown);
        delete editor.data();
    }
}

// The group list opens as the user moves into the field, not when the
// question about cancelling changes hands the focus back to it: a list
// opening by itself there took the next click as a choice of group and
// started an edit, in View mode too.
TEST_P(PeopleGroupTyping, TheListStaysShutWhenAQuestionHandsBackTheFocus)
{
    JourneyClient client(2, GetParam());
    SKIP_WITHOUT_SERVER(client);
    // Only the System group may change a person's group.
    client.setGroup(QStringLiteral("TESTER"), QStringLiteral("System"));
    ASSERT_NE(client.start(), nullptr);
    QPointer<TLookupForm> editor = peopleEditorOn(QStringLiteral("PEER"));
    ASSERT_NE(editor, nullptr);
    TKestComboEdit* group = editor->PermCombo;
    ASSERT_NE(group, nullptr);
    auto* first = qobject_cast<QLineEdit*>(panelEditor(*editor, fld_First_Name));
    ASSERT_NE(first, nullptr);
    const QString firstName = first->text();
    const QString groupName = group->text();

    // The question is a window of its own: it takes the activation, and
    // once answered the window manager gives it back to the editor.
    ScriptedBoxes boxes;
    boxes.onShow = [](const MessageBoxRequest&) {
        QWidget question;
        question.resize(200, 80);
        question.show();
        question.activateWindow();
        (void)QTest::qWaitForWindowActive(&question, 5000);
    };
    const auto escape = [&](int answer) {
        boxes.answer(answer);
        QTest::keyClick(group, Qt::Key_Escape);
        editor->activateWindow();
        (void)QTest::qWaitForWindowActive(editor, 5000);
        QApplication::processEvents();
    };

    QTest::mouseClick(editor->EditButton, Qt::LeftButton);
    typeOver(*first, QStringLiteral("Pétra"));
    QTest::mouseClick(group, Qt::LeftButton, {}, QPoint(group->width() / 3, group->height() / 2));
    ASSERT_TRUE(group->DroppedDown()) << "a click into the field opens its list";
    QTest::keyClick(group, Qt::Key_Escape);
    ASSERT_FALSE(group->DroppedDown());

    escape(IdNo);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().back().text, QStringLiteral("Cancel changes to this record?"));
    EXPECT_TRUE(group->hasFocus());
    EXPECT_FALSE(group->DroppedDown()) << "after No";
    EXPECT_EQ(editor->State(), kest::lookups::TLookupState::Edit);
    EXPECT_EQ(first->text(), QStringLiteral("Pétra"));

    escape(IdYes);
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_TRUE(group->hasFocus());
    EXPECT_FALSE(group->DroppedDown()) << "after Yes";
    EXPECT_EQ(editor->State(), kest::lookups::TLookupState::Browse);
    EXPECT_EQ(first->text(), firstName);
    EXPECT_EQ(group->text(), groupName);

    // Moving into the field still opens the list.
    QTest::keyClick(group, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), group);
    EXPECT_TRUE(group->DroppedDown()) << "moved into again";
    group->CloseUp();
    delete editor.data();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, PeopleGroupTyping, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
