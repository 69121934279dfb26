// Typing the value to replace with for a field that takes its values from
// a lookup table, as an administrator does: a prefix or a name in other
// letters becomes the table's entry and is what Replace writes; a word the
// table lacks (a character past an entry's start, an accented word) stays
// in the box as typed, and Replace refuses it by name and leaves the
// request as it was. On either server.

#include "DetailJourney.h"
#include "TypingJourney.h"

#include "client/detail/ProbSearch.h"
#include "client/detail/SearchDialog.h"
#include "controls/combos/KestLookupList.h"
#include "controls/dialogs/ErrorForm.h"
#include "controls/forms/QuorFormPanel.h"
#include "data/tables/SQLNames.h"
#include "tests/support/TestSeams.h"
#include "tests/support/Patience.h"

#include <QPushButton>

#include <optional>

namespace kest::test {
namespace {

class ReplaceWithTyping : public ::testing::TestWithParam<ServerKind> {};

QString storedValue(JourneyClient& client, const QString* field, int id)
{
    return client
        .column([field] { return QStringLiteral("select %1 from %2 where %3 = :id").arg(*field, tblLog, fld_ID); },
                {{QStringLiteral("id"), id}})
        .value(0);
}

struct ReplaceCase {
    const char* name;
    QString typed;
    QString shown; // the box's text once typed
    bool refused;  // Replace refuses it by name
    // What Replace writes when it is not what the box shows; the word
    // refused in the message likewise.
    std::optional<QString> taken = {};
};

// Every request's Field set to Held; an administrator opens request 1,
// finds Held in the field with Ctrl+H and walks the cases through the
// Replace With box.
void walkReplaceCases(JourneyClient& client, const QString* field, const QString& held,
                      std::initializer_list<ReplaceCase> cases)
{
    client.exec([field] { return QStringLiteral("update %1 set %2 = :held").arg(tblLog, *field); },
                {{QStringLiteral("held"), held}});
    TPevForm* main = client.start(QStringLiteral("PEER")); // a System user may replace
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openActiveRequest(*main, QStringLiteral("1"));
    ASSERT_NE(detail, nullptr);
    QWidget* editor = detail->FormPanel->FindFieldControl(*field);
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor, Qt::LeftButton);
    QTest::keyClick(editor, Qt::Key_H, Qt::ControlModifier);
    TSearchDialog* dialog = detail->Search->Dialog();
    ASSERT_TRUE(dialog != nullptr && dialog->isVisible());
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, kest::test::kPatientMs));
    typeOver(*dialog->SearchTextCombo, held);
    TKestLookupList& with = *dialog->ReplaceTextCombo;

    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        typeOver(with, c.typed);
        EXPECT_EQ(with.text(), c.shown);
        ScriptedBoxes boxes;
        ScriptedDialogs confirm;
        confirm.then([](QDialog& d) {
            auto& box = dynamic_cast<TErrorForm&>(d);
            d.show();
            QTest::mouseClick(box.OKButton, Qt::LeftButton);
            return d.result();
        });
        QTest::mouseClick(dialog->ReplaceButton, Qt::LeftButton);
        QApplication::processEvents();
        if (!c.refused) {
            EXPECT_EQ(confirm.shownCount(), 1) << "the replacement is confirmed";
            EXPECT_EQ(boxes.shown().size(), 0);
            EXPECT_EQ(storedValue(client, field, 1), c.taken.value_or(c.shown));
        } else {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("Cannot Replace"));
            EXPECT_EQ(
                boxes.shown().first().text,
                QStringLiteral("The replace value '%1' is not valid for this field.").arg(c.taken.value_or(c.shown)));
            EXPECT_EQ(confirm.shownCount(), 0);
            EXPECT_EQ(storedValue(client, field, 1), held) << "the request keeps its value";
            EXPECT_EQ(with.text(), c.shown) << "the word stays to be mended";
        }
    }
}

TEST_P(ReplaceWithTyping, EntriesCompleteAndUnknownWordsAreRefusedByName)
{
    JourneyClient client(4, GetParam());
    SKIP_WITHOUT_SERVER(client);
    walkReplaceCases(client, &fld_Project, QStringLiteral("Billing"),
                     {
                         {"a digit past an entry's start", QStringLiteral("Mobile2"), QStringLiteral("Mobile2"), true},
                         {"a word no entry starts with", QStringLiteral("Zebra"), QStringLiteral("Zebra"), true},
                         {"an accented word", QStringLiteral("Überweisung"), QStringLiteral("Überweisung"), true},
                         {"an entry's start in lower case", QStringLiteral("mob"), QStringLiteral("Mobile App"), false},
                     });
}

// The owner takes its values from People, as every site is made.
TEST_P(ReplaceWithTyping, OwnersCompleteFromPeopleAndUnknownLoginsAreRefused)
{
    JourneyClient client(4, GetParam());
    SKIP_WITHOUT_SERVER(client);
    walkReplaceCases(client, &fld_OWNER, QStringLiteral("BKOWAL"),
                     {
                         {"a login no one has", QStringLiteral("zzq"), QStringLiteral("zzq"), true},
                         {"a letter past a login", QStringLiteral("elarsenx"), QStringLiteral("ELARSENx"), true},
                         {"an accented word", QStringLiteral("Élodie"), QStringLiteral("Élodie"), true},
                         {"a login's start in lower case", QStringLiteral("elar"), QStringLiteral("ELARSEN"), false},
                     });
}

// Blanks around the word are no part of it: the login is found and written
// without them, a word no one has is refused by the word alone, and blanks
// alone replace the owner with no value.
TEST_P(ReplaceWithTyping, BlanksAroundTheWordAreDropped)
{
    JourneyClient client(4, GetParam());
    SKIP_WITHOUT_SERVER(client);
    walkReplaceCases(client, &fld_OWNER, QStringLiteral("BKOWAL"),
                     {
                         {"a word no one has between blanks", QStringLiteral(" zzq "), QStringLiteral(" zzq "), true,
                          QStringLiteral("zzq")},
                         {"a login and a blank", QStringLiteral("elarsen "), QStringLiteral("ELARSEN "), false,
                          QStringLiteral("ELARSEN")},
                     });
}

TEST_P(ReplaceWithTyping, BlanksAloneReplaceWithNoValue)
{
    JourneyClient client(4, GetParam());
    SKIP_WITHOUT_SERVER(client);
    walkReplaceCases(client, &fld_OWNER, QStringLiteral("BKOWAL"),
                     {{"blanks alone", QStringLiteral("   "), QStringLiteral("   "), false, QString()}});
    const QStringList blank = client.column(
        [] { return QStringLiteral("select %1 from %2 where %1 = 1 and %3 is null").arg(fld_ID, tblLog, fld_OWNER); });
    EXPECT_EQ(blank, QStringList{QStringLiteral("1")}) << "no value, not blanks";
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, ReplaceWithTyping, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
