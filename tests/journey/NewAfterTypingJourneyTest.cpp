// New in the detail window while a field is still being typed into: the
// typed text is part of the edit that New saves before it starts the new
// request, whichever New the user clicks, as Save and Next keep it. On
// either server.

#include "DetailJourney.h"
#include "TypingJourney.h"

#include "controls/bars/SpeedBtn.h"
#include "tests/support/Patience.h"

namespace kest::test {
namespace {

class NewAfterTyping : public ::testing::TestWithParam<ServerKind> {};

TEST_P(NewAfterTyping, TheFieldBeingTypedIntoIsSavedFirst)
{
    struct Case {
        const char* name;
        const char* typed;
        bool mainWindowsNew; // else the detail window's own
    };
    for (const Case& c :
         {Case{"the detail window's New", " — ünï T6", false}, Case{"the main window's New", " T2", true}}) {
        SCOPED_TRACE(c.name);
        JourneyClient client(4, GetParam());
        SKIP_WITHOUT_SERVER(client);
        TPevForm* main = client.start();
        ASSERT_NE(main, nullptr);
        TProbForm* detail = openRow(*main, 2);
        ASSERT_NE(detail, nullptr);
        const QString id = detail->TabLog.FieldByName(fld_ID)->AsString();
        const QString title = detail->TabLog.FieldByName(fld_Title)->AsString();
        // Twice: the second time follows a new request cancelled, with the
        // focus left in the title.
        QString expected = title;
        for (const QString& typed : {QStringLiteral(" R1"), QString::fromUtf8(c.typed)}) {
            SCOPED_TRACE(typed.toStdString());
            detail->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
            QTest::mouseClick(detail->EditButton, Qt::LeftButton);
            ASSERT_EQ(detail->Mode(), TProbMode::Edit);
            QTest::mouseClick(detail->Log_TITLE, Qt::LeftButton);
            QTest::keyClick(detail->Log_TITLE, Qt::Key_End);
            typeKeys(*detail->Log_TITLE, typed);
            expected += typed;

            ScriptedBoxes boxes;
            QTest::mouseClick(c.mainWindowsNew ? main->NewButton : detail->Newbutton, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(detail->Mode(), TProbMode::New);
            EXPECT_EQ(
                client.column(
                    [] { return QStringLiteral("select %1 from %2 where %3 = :id").arg(fld_Title, tblLog, fld_ID); },
                    {{QStringLiteral("id"), id}}),
                QStringList{expected});
            boxes.answer(IdYes);
            detail->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
            QTest::mouseClick(detail->CancelButton, Qt::LeftButton);
            ASSERT_EQ(detail->TabLog.FieldByName(fld_ID)->AsString(), id);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, NewAfterTyping, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
