// The commands that act on "the current request" act on the row the user
// selected, not on the record the window's view stands on: in the main
// window and a list window, after a sort, each command that opens a request
// (View, Details, the detail view's Edit) opens that row's request, and the
// detail view's title names it (its ID and title, once). A title far longer
// than its field, as an upload brings it, is shown cut in the window's
// title, the list and the detail view, and saved and copied whole.

#include "DetailJourney.h"

#include "controls/bars/SpeedBtn.h"
#include "controls/edits/QuorRichEdit.h"
#include "data/services/ShownText.h"
#include "views/lists/CrossTabForm.h"
#include "views/templates/PrintViewForm.h"

#include <QClipboard>
#include <QTimer>
#include <QTextBrowser>
#include <QTextDocument>

namespace kest::test {
namespace {

constexpr int RequestCount = 12;

// Titles that sort against the IDs: request 12 comes first by title.
QString titleOf(int id)
{
    return QStringLiteral("Request titled ") + QChar(u'A' + (RequestCount - id));
}

// TESTER's client on requests titled by titleOf, all of them open.
struct TitledRequests {
    explicit TitledRequests(ServerKind kind) : client(RequestCount, kind)
    {
        if (!client.available()) {
            return;
        }
        for (int id = 1; id <= RequestCount; ++id) {
            client.exec(
                [] {
                    return QStringLiteral("update %1 set %2 = :title, %3 = null, %4 = null where %5 = :id")
                        .arg(tblLog, fld_Title, fld_CLOSE_DATE, fld_CLOSED_BY, fld_ID);
                },
                {{QStringLiteral("title"), titleOf(id)}, {QStringLiteral("id"), id}});
        }
        // One priority for all: every request is in the open record set.
        client.exec([] {
            return QStringLiteral("update %1 set %2 = (select %2 from %1 where %3 = 1)")
                .arg(tblLog, fld_PRIORITY, fld_ID);
        });
        main = client.start();
    }
    JourneyClient client;
    TPevForm* main = nullptr;
};

// A click on row Row of the grid, in its second column.
void clickRow(TFilterDBGrid& grid, int row)
{
    TMyStringGrid& rows = *grid.InnerGrid();
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {},
                      QPoint(rows.columnViewportPosition(1) + 5, rows.rowViewportPosition(row) + 3));
    QApplication::processEvents();
}

// The request the shown detail window shows; empty without one.
QString detailWindowRequest()
{
    auto* detail = qobject_cast<TProbForm*>(clientState().ProbForm.data());
    return detail == nullptr || !detail->isVisible() ? QString() : detail->TabLog.FieldByName(fld_ID)->AsString();
}

// The detail window, when there is one, on another request and closed, so
// that a command that does not move it shows.
void setDetailWindowAside(const QString& id)
{
    if (auto* detail = qobject_cast<TProbForm*>(clientState().ProbForm.data())) {
        ShowWorkRequest(nullptr, kest::TRequestRef::id(id == QStringLiteral("1") ? 2 : 1), false);
        detail->close();
        QApplication::processEvents();
    }
}

// Every command of Window that opens the current request's detail view
// (its Detail button, View Detail and the pop-up menu's View Detail) opens
// it on request ID with its title, and the view's Edit opens that request
// in the detail window; View and the pop-up's first item open it there.
void expectCommandsOnRequest(QMainWindow& window, QMenu& popup, const QString& id, const QString& popupOpen)
{
    emit popup.aboutToShow();
    QStringList captions;
    for (const QString& name : {popupOpen, QStringLiteral("ViewDetail2"), QStringLiteral("PrintDetail2")}) {
        auto* item = window.findChild<QAction*>(name);
        captions << (item == nullptr ? QStringLiteral("(none)") : item->text());
    }
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Open %1...").arg(id), QStringLiteral("View Detail %1...").arg(id),
                           QStringLiteral("Print %1...").arg(id)}));

    const QString caption = id + QStringLiteral("  ") + titleOf(id.toInt()) + QStringLiteral(" - Detail");
    const struct {
        const char* how;
        std::function<void()> act;
    } views[] = {
        {"Detail button",
         [&] { QTest::mouseClick(window.findChild<TSpeedBtn*>(QStringLiteral("DetailButton")), Qt::LeftButton); }},
        {"View Detail (Ctrl+D)", [&] { window.findChild<QAction*>(QStringLiteral("ViewDetail1"))->trigger(); }},
        {"pop-up View Detail", [&] { window.findChild<QAction*>(QStringLiteral("ViewDetail2"))->trigger(); }},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.how);
        TPrintViewForm* form = detailView(v.act);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), caption);
        EXPECT_EQ(form->Logic.RecordKey, id);
        EXPECT_TRUE(shownText(*form).contains(titleOf(id.toInt()))) << shownText(*form).left(300).toStdString();
        setDetailWindowAside(id);
        QTest::mouseClick(form->EditBtn, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(detailWindowRequest(), id) << "the detail view's Edit";
        delete form;
    }

    const struct {
        const char* how;
        std::function<void()> act;
    } opens[] = {
        {"View button",
         [&] { QTest::mouseClick(window.findChild<TSpeedBtn*>(QStringLiteral("DetailsButton")), Qt::LeftButton); }},
        {"pop-up Open", [&] { window.findChild<QAction*>(popupOpen)->trigger(); }},
    };
    for (const auto& o : opens) {
        SCOPED_TRACE(o.how);
        setDetailWindowAside(id);
        o.act();
        QApplication::processEvents();
        EXPECT_EQ(detailWindowRequest(), id);
    }
    setDetailWindowAside(id);
}

class CurrentRequest : public ::testing::TestWithParam<ServerKind> {};

TEST_P(CurrentRequest, TheMainWindowsCommandsActOnTheRowSelectedAfterASort)
{
    TitledRequests requests(GetParam());
    if (!requests.client.available()) {
        GTEST_SKIP() << "no PostgreSQL test server";
    }
    TPevForm* main = requests.main;
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    clickHeader(*main->Grid, fld_Title);
    const QStringList ids = shownColumn(*main->Grid, fld_ID);
    ASSERT_GE(ids.size(), 7);
    ASSERT_EQ(ids.first(), QStringLiteral("12")) << "the list is sorted by title";
    clickRow(*main->Grid, 6);
    ASSERT_EQ(main->Grid->GetRow(), 6);
    expectCommandsOnRequest(*main, *main->PopupOpen, ids.at(6), QStringLiteral("Details2"));
}

TEST_P(CurrentRequest, AListWindowsCommandsActOnTheRowSelectedAfterASort)
{
    TitledRequests requests(GetParam());
    if (!requests.client.available()) {
        GTEST_SKIP() << "no PostgreSQL test server";
    }
    ASSERT_NE(requests.main, nullptr);
    TCrossTabForm* list = openByButton(*requests.main, QStringLiteral("ListButton"));
    ASSERT_NE(list, nullptr);
    clickHeader(*list->Grid, fld_Title);
    const QStringList ids = shownColumn(*list->Grid, fld_ID);
    ASSERT_GE(ids.size(), 5);
    ASSERT_EQ(ids.first(), QStringLiteral("12")) << "the list is sorted by title";
    clickRow(*list->Grid, 4);
    ASSERT_EQ(list->Grid->GetRow(), 4);
    expectCommandsOnRequest(*list, *list->PopupOpen, ids.at(4), QStringLiteral("Details1"));
    list->View().SetViewChanged(false);
    delete list;
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, CurrentRequest, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

// A title of a megabyte, written into the shared directory's file as another
// program would (the server's column holds no more than the field).
TEST(LongTitle, IsShownCutInTheListTheWindowTitleAndTheDetailViewAndSavedAndCopiedWhole)
{
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    QString title;
    for (int i = 0; title.size() < 1024 * 1024; ++i) {
        title += QStringLiteral("word%1 ").arg(i);
    }
    title += QStringLiteral("END-OF-TITLE");
    client.exec([] { return QStringLiteral("update %1 set %2 = :title where %3 = 3").arg(tblLog, fld_Title, fld_ID); },
                {{QStringLiteral("title"), title}});
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    const int row = int(shownColumn(*main->Grid, fld_ID).indexOf(QStringLiteral("3")));
    ASSERT_GE(row, 0);
    const QString cut = title.left(kest::ShownValueLength) + QStringLiteral("...");
    EXPECT_EQ(main->Grid->GetCell(columnOf(*main->Grid, fld_Title), row), cut) << "the list's cell";
    clickRow(*main->Grid, row);

    TPrintViewForm* form = detailView([main] { main->findChild<QAction*>(QStringLiteral("ViewDetail1"))->trigger(); });
    ASSERT_NE(form, nullptr);
    const int length = main->CurrentView()->FieldByName(fld_Title)->Size();
    ASSERT_GT(length, 0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("3  ") + title.left(length) + QStringLiteral("... - Detail"));
    const QString shown = shownText(*form);
    EXPECT_TRUE(shown.contains(cut)) << "the detail view shows the title cut";
    EXPECT_FALSE(shown.contains(QStringLiteral("END-OF-TITLE")));

    const TempFolder folder;
    const QString path = folder.file(QStringLiteral("request.htm"));
    {
        ScriptedDialogs dialogs;
        dialogs.then([&](QDialog& d) {
            dynamic_cast<TQuorSavedlg&>(d).selectFile(path);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(form->SaveBtn, Qt::LeftButton);
        EXPECT_EQ(dialogs.shownCount(), 1);
    }
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains(title)) << "Save writes the title whole";

    form->SelectAll1->trigger();
    form->Copy1->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(title)) << "Copy takes the title whole";
    delete form;
}

} // namespace
} // namespace kest::test
