// Two clients of one server: a request retitled and saved in a second
// client (a program of its own, driven through its detail window) shows its
// new title in the first client's open tab without the user doing anything.

#include "DetailJourney.h"

#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/tabs/QuorTabControl.h"
#include "tests/support/ChildProcess.h"

#include <QApplication>

namespace kest::test {
namespace {

// The second client. Arguments: the server directory, the request's ID and
// its new title. Exit code 0 once the request is saved.
KEST_TEST_CHILD(secondClientRetitles)
{
    return runSecondClient(args.at(0), QStringLiteral("TESTER"), args.at(1),
                           [&args](TProbForm& detail) { return retitle(detail, args.at(2)); });
}

class SaveReachesOtherClient : public ::testing::TestWithParam<ServerKind> {};

TEST_P(SaveReachesOtherClient, TheOpenTabShowsTheNewTitle)
{
    JourneyClient client(5, GetParam());
    SKIP_WITHOUT_SERVER(client);
    // Request 2 is open, so any user may edit it.
    client.exec([] { return QStringLiteral("update %1 set %2 = 'New', %3 = null, %4 = null where %5 = 2")
                         .arg(tblLog, fld_STATUS, fld_CLOSE_DATE, fld_CLOSED_BY, fld_ID); });
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    const int row = int(shownColumn(*main->Grid, fld_ID).indexOf(QStringLiteral("2")));
    ASSERT_GE(row, 0);
    const QString title = QStringLiteral("Retitled in another client");
    ASSERT_NE(shownColumn(*main->Grid, fld_Title).at(row), title);

    const ChildResult other =
        runChild(QStringLiteral("secondClientRetitles"), {client.fixture().serverDir(), QStringLiteral("2"), title});
    ASSERT_EQ(other.exitCode, 0) << other.output.toStdString() << other.errors.toStdString();

    EXPECT_TRUE(waitUntil([&] { return shownColumn(*main->Grid, fld_Title).value(row) == title; }))
        << "the tab shows " << shownColumn(*main->Grid, fld_Title).value(row).toStdString();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, SaveReachesOtherClient,
                         ::testing::Values(ServerKind::Shared, ServerKind::Sql), serverKindName);

} // namespace
} // namespace kest::test
