// Two clients of one server edit the same request: the second is refused,
// and the refusal names the first client's Kest user, the name the second
// user knows, not the system account both programs run under.

#include "DetailJourney.h"

#include "controls/bars/SpeedBtn.h"
#include "controls/tabs/QuorTabControl.h"
#include "tests/support/ChildProcess.h"

#include <QApplication>

namespace kest::test {
namespace {

constexpr int Request = 2;

// The second client, PEER by his automatic log-in. Arguments: the server
// directory and the request's ID. Clicks Edit; exit code 0 when the window
// stayed in view mode (its boxes go to standard output).
KEST_TEST_CHILD(secondClientEdits)
{
    return runSecondClient(args.at(0), QStringLiteral("PEER"), args.at(1), [](TProbForm& detail) {
        QTest::mouseClick(detail.EditButton, Qt::LeftButton);
        QApplication::processEvents();
        return detail.Mode() == TProbMode::View ? 0 : 4;
    });
}

class RecordLock : public ::testing::TestWithParam<ServerKind> {};

TEST_P(RecordLock, TheRefusalNamesTheKestUserWhoEdits)
{
    JourneyClient client(5, GetParam());
    SKIP_WITHOUT_SERVER(client);
    // Open, so that any user may edit it.
    client.exec([] { return QStringLiteral("update %1 set %2 = 'New', %3 = null, %4 = null where %5 = :id")
                         .arg(tblLog, fld_STATUS, fld_CLOSE_DATE, fld_CLOSED_BY, fld_ID); },
                {{QStringLiteral("id"), Request}});
    TPevForm* main = client.start(QStringLiteral("TESTER"));
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openRequest(*main, QString::number(Request));
    ASSERT_NE(detail, nullptr);
    QTest::mouseClick(detail->EditButton, Qt::LeftButton);
    ASSERT_EQ(detail->Mode(), TProbMode::Edit);

    // PEER logs in by himself on the same machine account.
    client.logInAutomatically(QStringLiteral("PEER"));
    const ChildResult other = runChild(QStringLiteral("secondClientEdits"),
                                       {client.fixture().serverDir(), QString::number(Request)});
    ASSERT_EQ(other.exitCode, 0) << other.output.toStdString() << other.errors.toStdString();
    EXPECT_TRUE(other.output.contains(QStringLiteral("Record locked by another user.")))
        << other.output.toStdString();
    EXPECT_TRUE(other.output.contains(QStringLiteral("User: TESTER"))) << other.output.toStdString();

    detail->TabLog.Cancel();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, RecordLock, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
