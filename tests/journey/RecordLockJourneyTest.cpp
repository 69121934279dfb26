// Two clients of one server edit the same request: the second is refused,
// and the refusal names the first client's Kest user, the name the second
// user knows, not the system account both programs run under.

#include "JourneyClient.h"

#include "client/app/KestApplication.h"
#include "client/detail/ProbForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/tabs/QuorTabControl.h"
#include "tests/support/ChildProcess.h"

#include <QApplication>

namespace kest::test {
namespace {

constexpr int Request = 2;

// Opens the request in the detail window from the main window's second tab.
TProbForm* openRequest(TPevForm& main, const QString& id)
{
    clickTab(*main.NoteBook, main.NoteBook->GetTabRect(1));
    const int row = int(shownColumn(*main.Grid, fld_ID).indexOf(id));
    if (row < 0) {
        return nullptr;
    }
    doubleClickRow(*main.Grid, row);
    auto* detail = qobject_cast<TProbForm*>(ProbForm.data());
    return detail != nullptr && detail->TabLog.FieldByName(fld_ID)->AsString() == id ? detail : nullptr;
}

// The second client, PEER by his automatic log-in. Arguments: the server
// directory and the request's ID. Clicks Edit; exit code 0 when the window
// stayed in view mode (its boxes go to standard output).
KEST_TEST_CHILD(secondClientEdits)
{
    static int argc = 1;
    static char name[] = "Kest";
    static char* argv[] = {name, nullptr};
    TKestApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvin"));
    QCoreApplication::setApplicationName(QStringLiteral("Kest"));
    ClientFixture client(ClientFixture::Attach{args.at(0)});
    ClientFixture::logInAutomatically(QStringLiteral("PEER"));
    client.startProgram();
    auto* main = qobject_cast<TPevForm*>(PevForm.data());
    if (main == nullptr || LoginInfo.UserID != QStringLiteral("PEER")) {
        return 2;
    }
    TProbForm* detail = openRequest(*main, args.at(1));
    if (detail == nullptr) {
        return 3;
    }
    QTest::mouseClick(detail->EditButton, Qt::LeftButton);
    QApplication::processEvents();
    const bool refused = detail->Mode() == TProbMode::View;
    client.stop();
    return refused ? 0 : 4;
}

class RecordLock : public ::testing::TestWithParam<ServerKind> {};

TEST_P(RecordLock, TheRefusalNamesTheKestUserWhoEdits)
{
    JourneyClient client(5, GetParam());
    if (!client.available()) {
        GTEST_SKIP() << "no PostgreSQL test server";
    }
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
