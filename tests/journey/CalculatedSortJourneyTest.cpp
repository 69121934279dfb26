// Sorting a tab on a calculated field, as a user does it: the Days Open
// column added in Data Properties, then a click on its header, or a sort
// chosen in Data Properties. The rows come in the order an SQL ORDER BY of
// the same computed value gives, on either kind of server. A tab profile
// that sorts and filters on Days Open keeps both each time the tabs are
// read: at start, at Reload Tabs and after a save and a restart.

#include "JourneyClient.h"

#include "controls/bars/KestStatusPanel.h"
#include "controls/edits/QuorListBox.h"
#include "controls/tabs/QuorTabControl.h"
#include "data/settings/IniMemo.h"
#include "platform/sys/Seams.h"
#include "views/lists/DataPropForm.h"
#include "views/lists/DataPropLogic.h"

#include <QDir>
#include <QPushButton>
#include <QTabWidget>

namespace kest::test {
namespace {

class CalculatedSort : public ::testing::TestWithParam<ServerKind> {};

// Opening and closing dates that give every request its own age in days,
// in an order that is neither the IDs' nor the opening dates'.
void arrangeAges(JourneyClient& client)
{
    struct Age {
        int id;
        int openedDaysAgo;
        int closedDaysAgo;   // 0: still open
    };
    const Age ages[] = {{1, 10, 0}, {2, 40, 0}, {3, 20, 0}, {4, 100, 85}, {5, 5, 0}, {6, 30, 1}};
    const QDateTime now = kest::now();
    for (const Age& a : ages) {
        const QVariant closed = a.closedDaysAgo == 0 ? QVariant() : QVariant(now.addDays(-a.closedDaysAgo));
        client.exec([] { return QStringLiteral("update %1 set %2 = :opened, %3 = :closed where %4 = :id")
                             .arg(tblLog, fld_OPEN_DATE, fld_CLOSE_DATE, fld_ID); },
                    {{QStringLiteral("opened"), now.addDays(-a.openedDaysAgo).addSecs(-3600)},
                     {QStringLiteral("closed"), closed},
                     {QStringLiteral("id"), a.id}});
    }
}

// The IDs in the order of an ORDER BY of the age in days, computed by the
// database itself.
QStringList idsByAge(JourneyClient& client, ServerKind kind)
{
    const QString now = kest::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return client.column([kind, now] {
        const QString age = kind == ServerKind::Sql
                                ? QStringLiteral("coalesce(%1, timestamp '%3') - %2")
                                : QStringLiteral("julianday(coalesce(%1, '%3')) - julianday(%2)");
        return QStringLiteral("select %1 from %2 order by %3")
            .arg(fld_ID, tblLog, age.arg(fld_CLOSE_DATE, fld_OPEN_DATE, now));
    });
}

// Opens Data Properties on the current tab from the grid's menu.
TDataPropForm& openDataProperties(TPevForm& main)
{
    clickMenuItem(*main.PopupOpen, QStringLiteral("Data Properties..."));
    TDataPropForm* dialog = ::DataPropForm();
    EXPECT_NE(dialog, nullptr);
    return *dialog;
}

void chooseField(TDataPropForm& dialog, const QString& label)
{
    const auto found = dialog.FieldList->findItems(label, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << label.toStdString();
    dialog.FieldList->setCurrentItem(found.first());
}

void turnToPage(TDataPropForm& dialog, int page)
{
    QTabBar* bar = dialog.NoteBook->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    ASSERT_EQ(dialog.NoteBook->currentIndex(), page);
}

// TESTER's "All Requests" tab on a server whose requests have arranged
// ages, with Data Properties open on it.
struct AgedRequests {
    explicit AgedRequests(ServerKind kind) : client(6, kind)
    {
        if (!client.available()) {
            return;
        }
        arrangeAges(client);
        main = client.start();
        if (main == nullptr) {
            return;
        }
        clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
        daysOpen = main->CurrentView()->FieldByName(fld_Days_Open)->DisplayLabel();
    }
    JourneyClient client;
    TPevForm* main = nullptr;
    QString daysOpen;
};

// Days Open (shown as Label) chosen on Page of Main's Data Properties and
// added there with the button Add; then OK.
void addDaysOpen(TPevForm& main, const QString& label, int page, QPushButton* TDataPropForm::*add)
{
    TDataPropForm& dialog = openDataProperties(main);
    turnToPage(dialog, page);
    chooseField(dialog, label);
    (dialog.*add)->click();
    dialog.OKButton->click();
    QApplication::processEvents();
}

TEST_P(CalculatedSort, AHeaderClickOnDaysOpenSortsByTheComputedAge)
{
    AgedRequests aged(GetParam());
    SKIP_WITHOUT_SERVER(aged.client);
    ASSERT_NE(aged.main, nullptr);
    addDaysOpen(*aged.main, aged.daysOpen, TDataPropLogic::ColsPage, &TDataPropForm::AddColsButton);

    clickHeader(*aged.main->Grid, fld_Days_Open);
    EXPECT_EQ(shownColumn(*aged.main->Grid, fld_ID), idsByAge(aged.client, GetParam()));
    EXPECT_EQ(aged.main->CurrentView()->Sorts, QStringList{fld_Days_Open});
}

TEST_P(CalculatedSort, ADataPropertiesSortOnDaysOpenSortsByTheComputedAge)
{
    AgedRequests aged(GetParam());
    SKIP_WITHOUT_SERVER(aged.client);
    ASSERT_NE(aged.main, nullptr);
    addDaysOpen(*aged.main, aged.daysOpen, TDataPropLogic::SortPage, &TDataPropForm::Addbutton);

    EXPECT_EQ(shownColumn(*aged.main->Grid, fld_ID), idsByAge(aged.client, GetParam()));
}

// The site's profile with its first tab showing every request, sorted by
// Days Open and only those open 16 days or longer.
void sortAndFilterFirstTabByDaysOpen(JourneyClient& client)
{
    JourneyClient::inColumnNames([&] {
        TIniMemo profile(QDir(client.fixture().serverDir()).filePath(kest::tools::TabProfileFile));
        profile.WriteBool(QStringLiteral("Tab1:Table"), QStringLiteral("Range"), false);
        profile.EraseSection(QStringLiteral("Tab1:Range"));
        profile.WriteString(QStringLiteral("Tab1:Sorts"), fld_Days_Open, QString());
        profile.WriteString(QStringLiteral("Tab1:Filters"), fld_Days_Open, QStringLiteral("16"));
        profile.WriteString(QStringLiteral("Tab1:Filters.Detail"), fld_Days_Open + QStringLiteral(".Type"), QStringLiteral("2"));
        profile.WriteString(QStringLiteral("Tab1:Filters.Detail"), fld_Days_Open + QStringLiteral(".RangeEnd"),
                            QStringLiteral("100000"));
    });
}

// The first tab as its user sees it: sorted and filtered on Days Open, and
// the status bar counting what the filter selects.
void expectFirstTabSortedAndFilteredByAge(TPevForm& main, const QString& when)
{
    SCOPED_TRACE(when.toStdString());
    ASSERT_EQ(main.NoteBook->TabIndex(), 0);
    EXPECT_EQ(main.CurrentView()->Sorts, QStringList{fld_Days_Open});
    // Open 20, 29 and 40 days; the others are younger.
    EXPECT_EQ(shownColumn(*main.Grid, fld_ID), (QStringList{QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("2")}));
    EXPECT_EQ(main.StatusPanel->CountPanel()->Text(), QStringLiteral("3 of 6 Selected"));
}

TEST_P(CalculatedSort, ASortAndFilterOnDaysOpenLastThroughReloadTabsASaveAndARestart)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    arrangeAges(client);
    sortAndFilterFirstTabByDaysOpen(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    expectFirstTabSortedAndFilteredByAge(*main, QStringLiteral("at start"));

    main->ReloadTabs1->trigger();
    QApplication::processEvents();
    expectFirstTabSortedAndFilteredByAge(*main, QStringLiteral("after Reload Tabs"));

    // Saved into TESTER's private profile, read again at the next start.
    main->SaveTabSettings1->trigger();
    client.stop();
    main = client.start();
    ASSERT_NE(main, nullptr);
    expectFirstTabSortedAndFilteredByAge(*main, QStringLiteral("after a save and a restart"));
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, CalculatedSort, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
