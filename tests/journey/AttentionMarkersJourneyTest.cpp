// The main window's list as its user meets it on a demo server: a request
// under discussion shows the discuss image on a yellow row, a request
// flagged to the user the flag, on either kind of server; a discussion the
// user starts in the detail window shows there once it is saved, and
// everything stays after Refresh.

#include "DetailJourney.h"

#include "client/dialogs/AttentionForm.h"
#include "controls/bars/SpeedBtn.h"
#include "platform/dbui/DBMemo.h"
#include "controls/grid/FilterGridModel.h"

#include <QMap>

namespace kest::test {
namespace {

class AttentionMarkers : public ::testing::TestWithParam<ServerKind> {};

constexpr quint32 DiscussMark = 1;
constexpr quint32 FlagMark = 4;

// The discuss and flag marks of every row of the main window's current
// tab, by request ID (the overdue mark depends on the day the test runs).
QMap<QString, quint32> shownMarks(TPevForm& main)
{
    QMap<QString, quint32> marks;
    const QAbstractItemModel* model = main.Grid->InnerGrid()->model();
    const QStringList ids = shownColumn(*main.Grid, fld_ID);
    for (int r = 0; r < ids.size(); ++r) {
        const quint32 m = model->data(model->index(r, 0), TFilterGridModel::MarkerRole).toUInt();
        if ((m & (DiscussMark | FlagMark)) != 0) {
            marks.insert(ids.at(r), m & (DiscussMark | FlagMark));
        }
    }
    return marks;
}

// What the server's notes say the list must show TESTER: a discuss mark on
// each request whose discuss note exists, a flag mark on each request
// whose flag note names him.
QMap<QString, quint32> expectedMarks(JourneyClient& client)
{
    QMap<QString, quint32> marks;
    const QStringList discussed = client.column([] {
        return QStringLiteral("select l.%1 from %2 l join %3 n on n.%1 = l.%1 and n.%4 = l.%5 where l.%5 < 0")
            .arg(fld_ID, tblLog, tblLogCmt, fld_COMMENT_ID, fld_Discuss_Cmt);
    });
    for (const QString& id : discussed) {
        marks[id] |= DiscussMark;
    }
    const QStringList flagged = client.column([] {
        return QStringLiteral("select l.%1 from %2 l join %3 n on n.%1 = l.%1 and n.%4 = l.%5 "
                              "where l.%5 < 0 and n.%6 = 'TESTER'")
            .arg(fld_ID, tblLog, tblLogCmt, fld_COMMENT_ID, fld_Flag_Cmt, fld_Recipients);
    });
    for (const QString& id : flagged) {
        marks[id] |= FlagMark;
    }
    return marks;
}

TEST_P(AttentionMarkers, DiscussedAndFlaggedRequestsShowTheirMarksOnEachServer)
{
    JourneyClient client(45, GetParam());
    SKIP_WITHOUT_SERVER(client);
    // The demo flags every twentieth request to its owner; request 40's
    // flag goes to TESTER here.
    client.exec([] {
        return QStringLiteral("update %1 set %2 = 'TESTER' where %3 = 40 and %4 = 100")
            .arg(tblLogCmt, fld_Recipients, fld_ID, fld_Comment_Type);
    });
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));

    QMap<QString, quint32> expected = expectedMarks(client);
    ASSERT_TRUE(expected.contains(QStringLiteral("5")) && expected.contains(QStringLiteral("35")));
    ASSERT_EQ(expected.value(QStringLiteral("40")), DiscussMark | FlagMark);
    EXPECT_EQ(shownMarks(*main), expected);

    // TESTER starts a discussion of request 7 in its detail window.
    const QString id = QStringLiteral("7");
    ASSERT_FALSE(expected.contains(id));
    TProbForm* detail = openRequest(*main, id);
    ASSERT_NE(detail, nullptr);
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        return runShown(d, [](QDialog& shown) {
            auto& attention = dynamic_cast<TAttentionForm&>(shown);
            QTest::keyClicks(attention.DBMemo, QStringLiteral("Shall we talk about this?"));
            QTest::mouseClick(attention.Okbutton, Qt::LeftButton);
        });
    });
    QTest::mouseClick(detail->DiscussBtn, Qt::LeftButton);
    ASSERT_EQ(dialogs.shownCount(), 1);
    QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
    ASSERT_EQ(detail->Mode(), TProbMode::View);
    detail->close();
    QApplication::processEvents();

    expected[id] |= DiscussMark;
    EXPECT_EQ(expectedMarks(client), expected) << "the note and its marker reached the server";
    EXPECT_EQ(shownMarks(*main), expected) << "after the save";

    QTest::keyClick(main, Qt::Key_F5);
    QApplication::processEvents();
    EXPECT_EQ(shownMarks(*main), expected) << "after Refresh";
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, AttentionMarkers, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
