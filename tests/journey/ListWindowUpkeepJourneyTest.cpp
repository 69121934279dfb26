// List and crosstab windows kept up to date as a user meets them: the
// columns a list shows become the user's default list columns, which a
// list made from a crosstab cell then shows; another client's save and an
// administrator's change of the table reach an open list; a crosstab window
// cannot be made narrower than its status bar.

#include "DetailJourney.h"

#include "client/app/ClientSeams.h"
#include "controls/bars/KestStatusPanel.h"
#include "controls/edits/KestDBEdit.h"
#include "data/settings/IniMemo.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSeams.h"
#include "views/lists/CrossTabForm.h"

#include <QApplication>

namespace kest::test {
namespace {

// The fields a view shows, in column order.
QStringList fieldsShown(TFilterTable& view)
{
    QStringList names;
    for (int i = 0; i < view.FieldCount(); ++i) {
        if (view.Fields(i)->Visible()) {
            names << view.Fields(i)->FieldName();
        }
    }
    return names;
}

TEST(ListWindowUpkeep, ACellListShowsTheColumnsTheUserLastGaveAList)
{
    JourneyClient client(5);
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);

    // A list of the tab, refreshed: its columns become the defaults.
    TCrossTabForm* list = openByButton(*main, QStringLiteral("ListButton"));
    ASSERT_NE(list, nullptr);
    const QStringList listed = fieldsShown(list->View());
    ASSERT_GE(listed.size(), 2);
    QTest::mouseClick(list->RefreshButton, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(list->FormInfo.Registry, nullptr);
    QStringList defaults;
    list->FormInfo.Registry->ReadSection(QStringLiteral("List:DefaultColumns"), defaults);
    EXPECT_EQ(defaults, listed) << "the list's columns were not kept as the default list columns";
    delete list;

    // The tab now shows every column, and so does a crosstab made of it;
    // the requests behind one of its cells are listed in the default columns.
    showAllColumns(*main);
    ASSERT_GT(fieldsShown(*main->CurrentView()).size(), listed.size());
    TCrossTabForm* crosstab = openByButton(*main, QStringLiteral("CrosstabButton"));
    ASSERT_NE(crosstab, nullptr);
    ASSERT_TRUE(crosstab->Crosstab.Active()) << crosstab->Crosstab.BuildError.toStdString();
    ASSERT_GT(crosstab->Crosstab.RecNum(), 0);
    const QWidgetList before = QApplication::topLevelWidgets();
    doubleClickRow(*crosstab->Grid, 0);
    QApplication::processEvents();
    TCrossTabForm* cell = newWindow<TCrossTabForm>(before);
    ASSERT_NE(cell, nullptr) << "no cell list opened";
    ASSERT_TRUE(cell->View().Active());
    QStringList expected = listed;
    expected.removeAll(fld_ID);
    expected.prepend(fld_ID);
    EXPECT_EQ(fieldsShown(cell->View()), expected) << fieldsShown(cell->View()).join(u',').toStdString();
    delete cell;
    delete crosstab;
}

// The second client. Arguments: the server directory, the request's ID and
// its new title. Exit code 0 once the request is saved.
KEST_TEST_CHILD(otherClientRetitlesForAList)
{
    return runSecondClient(args.at(0), QStringLiteral("TESTER"), args.at(1),
                           [&args](TProbForm& detail) { return retitle(detail, args.at(2)); });
}

// A list window of every request with request 2 open to anybody; its row
// of request 2.
struct OpenList {
    explicit OpenList(ServerKind kind) : client(5, kind)
    {
        if (!client.available()) {
            return;
        }
        client.exec([] { return QStringLiteral("update %1 set %2 = 'New', %3 = null, %4 = null where %5 = 2")
                             .arg(tblLog, fld_STATUS, fld_CLOSE_DATE, fld_CLOSED_BY, fld_ID); });
        main = client.start();
        if (main == nullptr) {
            return;
        }
        clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
        list = openByButton(*main, QStringLiteral("ListButton"));
        if (list != nullptr) {
            row = int(shownColumn(*list->Grid, fld_ID).indexOf(QStringLiteral("2")));
        }
    }
    ~OpenList() { delete list; }
    QString titleShown() { return shownColumn(*list->Grid, fld_Title).value(row); }

    JourneyClient client;
    TPevForm* main = nullptr;
    TCrossTabForm* list = nullptr;
    int row = -1;
};

class OtherClientsSave : public ::testing::TestWithParam<ServerKind> {};

TEST_P(OtherClientsSave, TheOpenListShowsTheNewTitle)
{
    OpenList open(GetParam());
    SKIP_WITHOUT_SERVER(open.client);
    ASSERT_NE(open.list, nullptr);
    ASSERT_GE(open.row, 0);
    const QString title = QStringLiteral("Retitled while a list is open");
    ASSERT_NE(open.titleShown(), title);

    const ChildResult other = runChild(QStringLiteral("otherClientRetitlesForAList"),
                                       {open.client.fixture().serverDir(), QStringLiteral("2"), title});
    ASSERT_EQ(other.exitCode, 0) << other.output.toStdString() << other.errors.toStdString();

    EXPECT_TRUE(waitUntil([&] { return open.titleShown() == title; }))
        << "the list shows " << open.titleShown().toStdString();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, OtherClientsSave, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

TEST(ListWindowUpkeep, AChangeOfTheTableWithoutAChangeNoteReachesAPlainList)
{
    OpenList open(ServerKind::Shared);
    SKIP_WITHOUT_SERVER(open.client);
    ASSERT_NE(open.list, nullptr);
    ASSERT_GE(open.row, 0);
    ASSERT_FALSE(open.list->View().SortOrFilter()) << "the list of every request is plain";

    // An administrator's tool retitles the request: the table changes,
    // but no change note says which request did.
    const QString title = QStringLiteral("Retitled by a tool");
    open.client.exec([] { return QStringLiteral("update %1 set %2 = :title where %3 = 2").arg(tblLog, fld_Title, fld_ID); },
                     {{QStringLiteral("title"), title}});
    ASSERT_TRUE(waitUntil([&] { return open.main->LogTable.LastChangeTime.isValid(); }))
        << "the main window never heard that the table changed";
    ASSERT_NE(open.titleShown(), title);

    // The next notice of changed requests (as after the user relates two
    // requests) has the list read again.
    kest::clientSeams().BroadcastRecordsChanged();
    QApplication::processEvents();
    EXPECT_EQ(open.titleShown(), title);
}

TEST(ListWindowUpkeep, ACrosstabWindowIsNeverNarrowerThanItsStatusBar)
{
    JourneyClient client(12);
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    TCrossTabForm* crosstab = openByButton(*main, QStringLiteral("CrosstabButton"));
    ASSERT_NE(crosstab, nullptr);
    ASSERT_TRUE(crosstab->Crosstab.Active());

    // Every panel of the bar and its grip stay whole however narrow the
    // user drags the window, also when the crosstab comes from a file.
    const auto barFits = [](TCrossTabForm& window) {
        window.resize(60, window.height());
        QApplication::processEvents();
        const TSmartStatusPanel* grip = window.StatusPanel->GetGripPanel();
        const int needed = window.StatusPanel->GetPanelsWidth() + (grip != nullptr ? grip->Width() : 0);
        EXPECT_GT(window.StatusPanel->GetPanelsWidth(), 60);
        EXPECT_GE(window.StatusPanel->width(), needed) << "the window is " << window.width() << " wide";
    };
    barFits(*crosstab);

    const TempFolder folder;
    const QString path = folder.file(QStringLiteral("owners.qkx"));
    ASSERT_TRUE(crosstab->SaveViewFile(path));
    delete crosstab;
    auto* opened = qobject_cast<TCrossTabForm*>(kest::views::OpenViewFileNamed(path));
    ASSERT_NE(opened, nullptr);
    barFits(*opened);
    delete opened;
}

} // namespace
} // namespace kest::test
