// A site that calls a work-request field by a name of its own: the detail
// window shows an editor for it wherever the form layout places it, and
// the form customisation offers it, so an administrator can put it back.

#include "DetailJourney.h"

#include "client/admin/AddColForm.h"
#include "client/admin/CustWorkForm.h"
#include "client/detail/ProbCustomize.h"
#include "controls/edits/QuorListBox.h"
#include "controls/forms/QuorFormPanel.h"
#include "data/settings/IniMemo.h"
#include "data/tables/QuorTableCache.h"
#include "tests/support/ScriptedDialogs.h"

#include <QListWidget>
#include <QMenu>

namespace kest::test {
namespace {

// The site's Status column is called State_ since a form layout was stored:
// the layout still names it status_ (in its first column, unless Without).
// The description's author is called Written_By_ as well.
void renameStatus(JourneyClient& client, bool Without)
{
    client.exec([] { return QStringLiteral("alter table %1 rename column %2 to State_").arg(tblLog, fld_STATUS); });
    client.exec([] {
        return QStringLiteral("alter table %1 rename column %2 to Written_By_").arg(tblLog, fld_DESC_AUTHOR);
    });
    TIniMemo settings(client.fixture().settingsFile());
    settings.WriteBool(QStringLiteral("Settings"), QStringLiteral("FieldRenames"), true);
    settings.WriteString(QStringLiteral("Log:FieldRenames"), QStringLiteral("STATUS_"), QStringLiteral("State_"));
    settings.WriteString(QStringLiteral("Log:FieldRenames"), QStringLiteral("DESC_AUTHOR_"),
                         QStringLiteral("Written_By_"));
    settings.EraseSection(QStringLiteral("LogForm"));
    settings.WriteString(QStringLiteral("LogForm"), QStringLiteral("Col0"),
                         Without ? QStringLiteral("owner_;author_") : QStringLiteral("status_;owner_;author_"));
    settings.WriteString(QStringLiteral("LogForm"), QStringLiteral("Col1"), QStringLiteral("project_"));
    settings.WriteString(QStringLiteral("LogForm"), QStringLiteral("Col2"), QStringLiteral("target_"));
    settings.WriteString(QStringLiteral("LogForm"), QStringLiteral("Col3"), QStringLiteral("product_"));
}

int rowOf(QListWidget* list, const QString& field)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toString().compare(field, Qt::CaseInsensitive) == 0) {
            return row;
        }
    }
    return -1;
}

TEST(SiteRenamesJourney, TheDetailWindowShowsARenamedFieldWhereTheLayoutPlacesIt)
{
    JourneyClient client(3);
    SKIP_WITHOUT_SERVER(client);
    const QStringList states =
        client.column([] { return QStringLiteral("select %1 from %2 order by %3").arg(fld_STATUS, tblLog, fld_ID); });
    ASSERT_FALSE(states.isEmpty());
    client.exec([] { return QStringLiteral("update %1 set %2 = 'PEER'").arg(tblLog, fld_DESC_AUTHOR); });
    renameStatus(client, false);
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openRequest(*main, QStringLiteral("1"));
    ASSERT_NE(detail, nullptr);

    QWidget* state = detail->FormPanel->FindFieldControl(QStringLiteral("State_"));
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->isVisibleTo(detail));
    EXPECT_EQ(state->property("DataField").toString().compare(QStringLiteral("State_"), Qt::CaseInsensitive), 0);
    auto* edit = qobject_cast<QLineEdit*>(state);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), states.first());
    // A fixed editor bound to a renamed field shows it too.
    auto* author = detail->findChild<QLineEdit*>(QStringLiteral("Log_Desc_Author"));
    ASSERT_NE(author, nullptr);
    EXPECT_EQ(author->text(), QStringLiteral("PEER"));
}

TEST(SiteRenamesJourney, CustomisationOffersARenamedFieldAndPutsItBack)
{
    JourneyClient client(3);
    SKIP_WITHOUT_SERVER(client);
    renameStatus(client, true);
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openRequest(*main, QStringLiteral("1"));
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->FormPanel->FindFieldControl(QStringLiteral("State_")), nullptr);

    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        auto& f = dynamic_cast<TCustWorkForm&>(d);
        const int row = rowOf(f.AvailListBox, QStringLiteral("State_"));
        EXPECT_GE(row, 0) << "the renamed field is not offered";
        if (row >= 0) {
            f.AvailListBox->scrollToItem(f.AvailListBox->item(row));
            QTest::mouseClick(f.AvailListBox->viewport(), Qt::LeftButton, {},
                              f.AvailListBox->visualItemRect(f.AvailListBox->item(row)).center());
            QTest::mouseClick(f.AddButton, Qt::LeftButton);
        }
        QTest::mouseClick(f.OKButton, Qt::LeftButton);
        return d.result();
    });
    dialogs.then([&](QDialog& d) {
        auto& c = dynamic_cast<TAddColForm&>(d);
        EXPECT_TRUE(c.SelectColumn(1));   // the second column
        QTest::mouseClick(c.OKButton, Qt::LeftButton);
        return d.result();
    });
    detail->Customize1->trigger();
    EXPECT_EQ(dialogs.shownCount(), 2);
    QApplication::processEvents();

    // The layout names the field as the site does, and the form shows it.
    EXPECT_EQ(TIniMemo(client.fixture().settingsFile())
                  .ReadString(QStringLiteral("LogForm"), QStringLiteral("Col1")),
              QStringLiteral("project_;state_"));
    EXPECT_NE(detail->FormPanel->FindFieldControl(QStringLiteral("State_")), nullptr);
}

class RenamedFieldLists : public ::testing::TestWithParam<ServerKind> {};

// The default columns and the rules name the status as the standard
// structure does: the renamed field keeps its column in the main list, in
// the list's order, and the detail window's Admin menu keeps the item of
// its lookup table.
TEST_P(RenamedFieldLists, TheRenamedFieldKeepsItsDefaultColumnAndItsLookupTableItem)
{
    JourneyClient client(3, GetParam());
    SKIP_WITHOUT_SERVER(client);
    renameStatus(client, false);
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);

    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    const int state = columnOf(*main->Grid, QStringLiteral("State_"));
    EXPECT_GE(state, 0) << "the renamed status is not among the default columns";
    EXPECT_LT(columnOf(*main->Grid, fld_Title), state);
    EXPECT_LT(state, columnOf(*main->Grid, fld_PRIORITY));

    TProbForm* detail = openRequest(*main, QStringLiteral("1"));
    ASSERT_NE(detail, nullptr);
    auto* admin = detail->findChild<QMenu*>(QStringLiteral("Admin1"));
    ASSERT_NE(admin, nullptr);
    admin->popup(detail->mapToGlobal(QPoint(0, 0)));   // opened as the user opens it
    QApplication::processEvents();
    // The Status table's item, captioned as the field it serves is labelled.
    QString status;
    QStringList items;
    for (const QAction* item : admin->actions()) {
        items << item->text();
        const auto* cache = static_cast<const TQuorTableCache*>(item->data().value<void*>());
        if (cache != nullptr && cache->Name().compare(tblStatus, Qt::CaseInsensitive) == 0) {
            status = item->text();
        }
    }
    admin->hide();
    EXPECT_EQ(status, detail->TabLog.FieldByName(QStringLiteral("State_"))->DisplayLabel() + QStringLiteral("..."))
        << items.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, RenamedFieldLists, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
