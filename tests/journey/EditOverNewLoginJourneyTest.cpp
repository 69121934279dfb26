// A User retitles a request in the request window, and before he saves,
// a Guest logs in over his session with File > Log In...: the window keeps
// the typed title, and the Guest, who may not save, is refused when he
// closes the window and answers Yes to "Save Work Request": nothing is
// stored, no change history is written in his name, the window stays in
// Edit with the title as typed; No then drops the edit. On both servers.

#include "DetailJourney.h"
#include "TypingJourney.h"

#include "platform/ui/Beep.h"
#include "tests/support/TestSeams.h"

namespace kest::test {
namespace {

class EditOverNewLogin : public ::testing::TestWithParam<ServerKind> {};

TEST_P(EditOverNewLogin, AGuestCannotSaveTheEditKeptFromTheUserBefore)
{
    JourneyClient client(10, GetParam());
    SKIP_WITHOUT_SERVER(client);
    client.setGroup(QStringLiteral("PEER"), QStringLiteral("Guest"));
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    // A row other than the first.
    TProbForm* detail = openRow(*main, 2);
    ASSERT_NE(detail, nullptr);
    const QString id = detail->TabLog.FieldByName(fld_ID)->AsString();
    const auto storedTitle = [&] {
        return client
            .column([] { return QStringLiteral("select %1 from %2 where %3 = :id").arg(fld_Title, tblLog, fld_ID); },
                    {{QStringLiteral("id"), id.toInt()}})
            .value(0);
    };
    const auto changesByPeer = [&] {
        return client
            .column([] {
                return QStringLiteral("select count(*) from %1 where %2 = 'PEER'").arg(tblLogChg, fld_UPDATED_BY);
            })
            .value(0);
    };
    const QString title = storedTitle();
    QTest::mouseClick(detail->EditButton, Qt::LeftButton);
    ASSERT_EQ(detail->Mode(), TProbMode::Edit);
    const QString typed = QStringLiteral("Retitled before the log-in");
    typeOver(*detail->Log_TITLE, typed);

    logInAs(*main, QStringLiteral("PEER"));
    ASSERT_EQ(detail->Mode(), TProbMode::Edit);
    ASSERT_EQ(detail->Log_TITLE->text(), typed);

    int beeps = 0;
    kest::setBeeper([&beeps] { ++beeps; });
    {
        ScriptedBoxes boxes;
        boxes.answer(IdYes);
        EXPECT_FALSE(detail->close());
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown().at(0).caption, QStringLiteral("Save Work Request"));
    }
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(detail->Mode(), TProbMode::Edit);
    EXPECT_EQ(detail->Log_TITLE->text(), typed);
    EXPECT_EQ(storedTitle(), title);
    EXPECT_EQ(changesByPeer(), QStringLiteral("0"));

    {
        ScriptedBoxes boxes;
        boxes.answer(IdNo);
        EXPECT_TRUE(detail->close());
        EXPECT_EQ(boxes.shown().size(), 1);
    }
    kest::setBeeper({});
    EXPECT_EQ(storedTitle(), title);
    EXPECT_EQ(changesByPeer(), QStringLiteral("0"));
    client.stop();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, EditOverNewLogin, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
