// The lookup editor's list in the order a reader expects: alphabetical,
// without regard to letter case, an accented letter beside its plain one,
// the same on either server. Logins typed in lower case or with accents
// (élodie, zoë) sort among the others, not after them all.

#include "DetailJourney.h"
#include "LookupJourney.h"

#include "controls/grid/FilterDBGrid.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/forms/QuorFormPanel.h"
#include "controls/grid/MyStringGrid.h"

namespace kest::test {
namespace {

class LookupListOrder : public ::testing::TestWithParam<ServerKind> {};

// The keys the list shows, top to bottom.
QStringList listedKeys(TLookupForm& editor)
{
    QStringList keys;
    const int rows = editor.GDlookup->InnerGrid()->model()->rowCount();
    for (int r = 0; r < rows; ++r) {
        keys.append(editor.GDlookup->GetCell(0, r));
    }
    return keys;
}

TEST_P(LookupListOrder, PeopleAndOtherTablesListAlphabeticallyWhateverTheCase)
{
    JourneyClient client(1, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const QStringList added{QStringLiteral("élodie"), QStringLiteral("zoë"), QStringLiteral("aharris2"),
                            QStringLiteral("Bea"), QStringLiteral("cnguyen2")};
    for (const QString& login : added) {
        client.exec(
            [] {
                return QStringLiteral("insert into %1 (%2, %3, %4) values (:login, 'Guest', 0)")
                    .arg(tblPeople, fld_Name, fld_Perm, fld_Inactive);
            },
            {{QStringLiteral("login"), login}});
    }
    for (const QString& project : {QStringLiteral("api"), QStringLiteral("Ärger")}) {
        client.exec(
            [] {
                return QStringLiteral("insert into %1 (%2, %3, %4) values (:project, :project, 0)")
                    .arg(tblProject, fld_Project, fldDescription_, fld_Inactive);
            },
            {{QStringLiteral("project"), project}});
    }
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);

    struct Case {
        const char* name;
        const QString& table;
        // Keys in the order the list must show them, with none between
        // them left out; the rest of the list keeps that order too.
        QStringList inOrder;
    };
    const Case cases[] = {
        {"People",
         tblPeople,
         {QStringLiteral("ADMIN"), QStringLiteral("AHARRIS"), QStringLiteral("aharris2"), QStringLiteral("Bea"),
          QStringLiteral("BKOWAL"), QStringLiteral("CNGUYEN"), QStringLiteral("cnguyen2"), QStringLiteral("DOKAFOR"),
          QStringLiteral("ELARSEN"), QStringLiteral("élodie"), QStringLiteral("FSILVA")}},
        {"a table of its own", tblProject, {QStringLiteral("api"), QStringLiteral("Ärger"), QStringLiteral("Billing")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowLookupEditor(c.table, nullptr, QString());
        QPointer<TLookupForm> editor = TLookupForm::Instance();
        ASSERT_NE(editor, nullptr);
        const QStringList keys = listedKeys(*editor);
        const qsizetype first = keys.indexOf(c.inOrder.first());
        ASSERT_GE(first, 0) << keys.join(u' ').toStdString();
        EXPECT_EQ(keys.mid(first, c.inOrder.size()), c.inOrder) << keys.join(u' ').toStdString();
        if (c.table == tblPeople) {
            EXPECT_EQ(keys.last(), QStringLiteral("zoë")) << keys.join(u' ').toStdString();
        }
        // The editor opens on the first row the list shows.
        EXPECT_EQ(editor->Table().Fields(0)->AsString(), keys.first());
        delete editor.data();
    }

    // The detail window's lists of the same tables read in the same order.
    TProbForm* detail = openRequest(*main, QStringLiteral("1"));
    ASSERT_NE(detail, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString& field = c.table == tblPeople ? fld_OWNER : fld_Project;
        auto* combo = qobject_cast<TKestComboEdit*>(detail->FormPanel->FindFieldControl(field));
        ASSERT_NE(combo, nullptr);
        combo->LoadItems();
        const QStringList items = combo->Items();
        const qsizetype first = items.indexOf(c.inOrder.first());
        ASSERT_GE(first, 0) << items.join(u' ').toStdString();
        EXPECT_EQ(items.mid(first, c.inOrder.size()), c.inOrder) << items.join(u' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, LookupListOrder, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
