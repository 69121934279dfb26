// A key typed into a lookup editor's list, as an administrator types it:
// Admin > People (or Ext Status), a click in the list, Esc, the key typed
// with real key events. The list lands on the row the table's index finds
// for the key, or the row the list shows the key at: a key typed with an
// accent, in another case, with an invisible character or stored with
// blanks around it opens its own row; a key that no row begins with keeps
// the list where it was and drops the letter. On either server.

#include "LookupJourney.h"
#include "TypingJourney.h"

#include "controls/grid/FilterDBGrid.h"
#include "controls/grid/MyStringGrid.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace kest::test {
namespace {

class LookupTypedSearch : public ::testing::TestWithParam<ServerKind> {};

// The Admin menu's item Caption on the main window, clicked.
void adminItem(TPevForm& main, const QString& caption)
{
    for (QMenu* menu : main.menuBar()->findChildren<QMenu*>()) {
        if (menu->title().remove(u'&') == QStringLiteral("Admin")) {
            emit menu->aboutToShow();
            clickMenuItem(*menu, caption);
            return;
        }
    }
    FAIL() << "no Admin menu";
}

// A typed key and the stored key of the row it must land on, with the
// search text left: on the shared directory (NOCASE index) and on the SQL
// server (an index that ignores case and invisible characters) where they
// differ.
struct Typed {
    const char* name;
    QString typed;
    QString shared;
    QString sql;
    QString searchText;
};

TEST_P(LookupTypedSearch, ATypedKeyLandsOnItsOwnRow)
{
    JourneyClient client(0, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const bool sql = GetParam() == ServerKind::Sql;

    struct Table {
        const QString& table;
        const QString& keyField;
        QString menuItem;
        // Stored in this order; a key the index refuses is left out.
        QStringList stored;
        QList<Typed> typed;
    };
    const Table tables[] = {
        {tblPeople,
         fld_Name,
         QStringLiteral("People..."),
         {QStringLiteral("ELARSEN"), QStringLiteral("éLI"), QStringLiteral("SO\u00ADFT"), QStringLiteral(" PAULA "),
          QStringLiteral("TRAIL "),
          QStringLiteral("ZED"), QStringLiteral("Z\u200BED")},
         {
             {"an accent", QStringLiteral("éli"), QStringLiteral("éLI"), QStringLiteral("éLI"), QStringLiteral("éLI")},
             {"another case beyond ASCII", QStringLiteral("Éli"), QStringLiteral("éLI"), QStringLiteral("éLI"),
              QStringLiteral("ÉLI")},
             {"another case", QStringLiteral("elarsen"), QStringLiteral("ELARSEN"), QStringLiteral("ELARSEN"),
              QStringLiteral("ELARSEN")},
             {"a zero-width space", QStringLiteral("Z\u200BED"), QStringLiteral("Z\u200BED"), QStringLiteral("ZED"),
              QStringLiteral("Z\u200BED")},
             {"a soft hyphen", QStringLiteral("SO\u00ADFT"), QStringLiteral("SO\u00ADFT"),
              QStringLiteral("SO\u00ADFT"), QStringLiteral("SO\u00ADFT")},
             {"without the soft hyphen", QStringLiteral("soft"), QStringLiteral("SO\u00ADFT"),
              QStringLiteral("SO\u00ADFT"), QStringLiteral("SOFT")},
             {"blanks around", QStringLiteral("paula"), QStringLiteral(" PAULA "), QStringLiteral(" PAULA "),
              QStringLiteral("PAULA")},
             {"a blank after", QStringLiteral("trail"), QStringLiteral("TRAIL "), QStringLiteral("TRAIL "),
              QStringLiteral("TRAIL")},
             {"a key that does not exist", QStringLiteral("zedx"), QStringLiteral("ZED"), QStringLiteral("ZED"),
              QStringLiteral("ZED")},
         }},
        {tblExtStat,
         fld_Ext_Status,
         QStringLiteral("Ext Status..."),
         {QStringLiteral("ARCHIVED"), QStringLiteral("ON\u00ADSITE"), QStringLiteral("OPEN"), QStringLiteral(" OPEN2 "),
          QStringLiteral(" PENDING "), QStringLiteral("REOPENED"), QStringLiteral("RÉSOLU"), QStringLiteral("WAIT"),
          QStringLiteral("WA\u200BIT")},
         {
             {"an accent", QStringLiteral("résolu"), QStringLiteral("RÉSOLU"), QStringLiteral("RÉSOLU"),
              QStringLiteral("RéSOLU")},
             {"another case", QStringLiteral("reopened"), QStringLiteral("REOPENED"), QStringLiteral("REOPENED"),
              QStringLiteral("REOPENED")},
             {"a zero-width space", QStringLiteral("wa\u200Bit"), QStringLiteral("WA\u200BIT"), QStringLiteral("WAIT"),
              QStringLiteral("WA\u200BIT")},
             {"a soft hyphen", QStringLiteral("on\u00ADsite"), QStringLiteral("ON\u00ADSITE"),
              QStringLiteral("ON\u00ADSITE"), QStringLiteral("ON\u00ADSITE")},
             {"blanks around", QStringLiteral("pending"), QStringLiteral(" PENDING "), QStringLiteral(" PENDING "),
              QStringLiteral("PENDING")},
             {"blanks around, a key another begins", QStringLiteral("open2"), QStringLiteral(" OPEN2 "),
              QStringLiteral(" OPEN2 "), QStringLiteral("OPEN2")},
             {"a key that does not exist", QStringLiteral("waitx"), QStringLiteral("WAIT"), QStringLiteral("WAIT"),
              QStringLiteral("WAIT")},
         }},
    };
    for (const Table& t : tables) {
        for (const QString& key : t.stored) {
            storeLookupKey(client, t.table, t.keyField, key);
        }
    }
    kest::restoreDeclaredNames();
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);

    for (const Table& t : tables) {
        SCOPED_TRACE(t.table.toStdString());
        adminItem(*main, t.menuItem);
        QPointer<TLookupForm> editor = TLookupForm::Instance();
        ASSERT_NE(editor, nullptr);
        TMyStringGrid& list = *editor->GDlookup->InnerGrid();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          QPoint(list.columnViewportPosition(1) + 5, list.rowViewportPosition(0) + 3));
        QApplication::processEvents();
        for (const Typed& k : t.typed) {
            SCOPED_TRACE(k.name);
            QTest::keyClick(&list, Qt::Key_Escape);
            typeKeys(list, k.typed);
            QApplication::processEvents();
            const QString row = sql ? k.sql : k.shared;
            EXPECT_EQ(editor->Table().FieldByName(t.keyField)->AsString(), row);
            EXPECT_EQ(editor->GDlookup->CurrentKey(), row) << "the list's selected row";
            EXPECT_EQ(editor->StatusText->text(), QStringLiteral("Search for: ") + k.searchText);
        }
        delete editor.data();
    }
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, LookupTypedSearch, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
