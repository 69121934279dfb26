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
#include "tests/support/TestSeams.h"

#include <QPushButton>

namespace kest::test {
namespace {

class ReplaceWithTyping : public ::testing::TestWithParam<ServerKind> {};

QString projectOf(JourneyClient& client, int id)
{
    return client
        .column([] { return QStringLiteral("select %1 from %2 where %3 = :id").arg(fld_Project, tblLog, fld_ID); },
                {{QStringLiteral("id"), id}})
        .value(0);
}

TEST_P(ReplaceWithTyping, EntriesCompleteAndUnknownWordsAreRefusedByName)
{
    JourneyClient client(4, GetParam());
    SKIP_WITHOUT_SERVER(client);
    client.exec([] { return QStringLiteral("update %1 set %2 = 'Billing'").arg(tblLog, fld_Project); });
    TPevForm* main = client.start(QStringLiteral("PEER")); // a System user may replace
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openActiveRequest(*main, QStringLiteral("1"));
    ASSERT_NE(detail, nullptr);
    QWidget* project = detail->FormPanel->FindFieldControl(fld_Project);
    ASSERT_NE(project, nullptr);
    QTest::mouseClick(project, Qt::LeftButton);
    QTest::keyClick(project, Qt::Key_H, Qt::ControlModifier);
    TSearchDialog* dialog = detail->Search->Dialog();
    ASSERT_TRUE(dialog != nullptr && dialog->isVisible());
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 5000));
    typeOver(*dialog->SearchTextCombo, QStringLiteral("Billing"));
    TKestLookupList& with = *dialog->ReplaceTextCombo;

    struct Case {
        const char* name;
        QString typed;
        QString shown;   // the box's text once typed
        QString refused; // Replace's refusal; empty when it replaces
    };
    const QString notValid = QStringLiteral("The replace value '%1' is not valid for this field.");
    const Case cases[] = {
        {"a digit past an entry's start", QStringLiteral("Mobile2"), QStringLiteral("Mobile2"),
         notValid.arg(QStringLiteral("Mobile2"))},
        {"a word no entry starts with", QStringLiteral("Zebra"), QStringLiteral("Zebra"),
         notValid.arg(QStringLiteral("Zebra"))},
        {"an accented word", QStringLiteral("Überweisung"), QStringLiteral("Überweisung"),
         notValid.arg(QStringLiteral("Überweisung"))},
        {"an entry's start in lower case", QStringLiteral("mob"), QStringLiteral("Mobile App"), {}},
    };
    for (const Case& c : cases) {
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
        if (c.refused.isEmpty()) {
            EXPECT_EQ(confirm.shownCount(), 1) << "the replacement is confirmed";
            EXPECT_EQ(boxes.shown().size(), 0);
            EXPECT_EQ(projectOf(client, 1), c.shown);
        } else {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("Cannot Replace"));
            EXPECT_EQ(boxes.shown().first().text, c.refused);
            EXPECT_EQ(confirm.shownCount(), 0);
            EXPECT_EQ(projectOf(client, 1), QStringLiteral("Billing")) << "the request keeps its value";
            EXPECT_EQ(with.text(), c.shown) << "the word stays to be mended";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, ReplaceWithTyping, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
