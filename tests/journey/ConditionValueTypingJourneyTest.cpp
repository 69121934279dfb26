// Typing the values of a filter condition on a field that takes its values
// from a lookup table, in the value box of the simple form and in the
// value list of the advanced one: a prefix or other letters become the
// table's entry; a word the table lacks (a character past an entry's
// start, an accented word) stays as typed, since a condition may name any
// value; and OK filters the tab on what the boxes show. On either server.

#include "JourneyClient.h"
#include "TypingJourney.h"

#include "views/lists/FilterDefForm.h"
#include "views/lists/KestDBList.h"
#include "controls/combos/KestLookupList.h"

#include <QPushButton>

namespace kest::test {
namespace {

class ConditionValueTyping : public ::testing::TestWithParam<ServerKind> {};

// Clicks row Row of the value list, where its in-place list takes over.
void clickRow(TFilterDefForm& filter, int row)
{
    TKestDBList& list = *filter.ValueList;
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint(list.columnViewportPosition(0) + 5, list.rowViewportPosition(row) + 3));
    QApplication::processEvents();
}

TEST_P(ConditionValueTyping, EntriesCompleteAndOtherWordsStayAsTyped)
{
    JourneyClient client(12, GetParam());
    SKIP_WITHOUT_SERVER(client);
    client.exec([] {
        return QStringLiteral("update %1 set %2 = 'Warehouse' where %3 in (3, 5)").arg(tblLog, fld_Project, fld_ID);
    });
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    const int c = columnOf(*main->Grid, fld_Project);
    ASSERT_GE(c, 0);
    QTest::mouseClick(main->Grid->Header()->viewport(), Qt::RightButton, {},
                      QPoint(main->Grid->Header()->sectionViewportPosition(c) + 5, main->Grid->Header()->height() / 2));

    struct Case {
        const char* name;
        QString typed;
        QString shown;
    };
    const Case cases[] = {
        {"an entry's start in lower case", QStringLiteral("mob"), QStringLiteral("Mobile App")},
        {"a digit past an entry's start", QStringLiteral("Mobile2"), QStringLiteral("Mobile2")},
        {"a word no entry starts with", QStringLiteral("Zebra"), QStringLiteral("Zebra")},
        {"an accented word", QStringLiteral("Überweisung"), QStringLiteral("Überweisung")},
        {"a blank", QString(), QString()},
        {"an entry in capitals", QStringLiteral("WAREHOUSE"), QStringLiteral("Warehouse")},
    };
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        return runShown(d, [&](QDialog&) {
            auto& filter = dynamic_cast<TFilterDefForm&>(d);
            ASSERT_FALSE(filter.ValueBox->isVisible()) << "the dialog opens on the value list";
            // The list: each value typed into the next row, where the keys
            // go once the row is clicked; the first straight away, into the
            // row the dialog opens on.
            QStringList listed;
            for (const Case& k : cases) {
                if (k.typed.isEmpty()) {
                    continue;
                }
                SCOPED_TRACE(std::string("value list: ") + k.name);
                if (!listed.isEmpty()) {
                    clickRow(filter, int(listed.size()));
                }
                QWidget* typedInto = QApplication::focusWidget();
                ASSERT_EQ(typedInto, filter.ValueList->LookupList()) << "the keys go to the in-place list";
                typeKeys(*typedInto, k.typed);
                EXPECT_EQ(filter.ValueList->LookupList()->text(), k.shown);
                listed << k.shown;
                EXPECT_EQ(filter.ValueList->Values(), listed + QStringList{QString()}) << "the rows take the text";
            }
            // The value box of the simple form.
            QTest::mouseClick(filter.SimpleButton, Qt::LeftButton);
            ASSERT_TRUE(filter.ValueBox->isVisible());
            for (const Case& k : cases) {
                SCOPED_TRACE(std::string("value box: ") + k.name);
                typeOver(*filter.ValueBox, k.typed);
                EXPECT_EQ(filter.ValueBox->text(), k.shown);
            }
            // The condition the user leaves: Warehouse, as the box shows it.
            QTest::mouseClick(filter.OKButton, Qt::LeftButton);
        });
    });
    clickMenuItem(*main->QuickSortFilt, QStringLiteral("Add Filter"));
    ASSERT_EQ(dialogs.shownCount(), 1);
    const QStringList projects = shownColumn(*main->Grid, fld_Project);
    const QStringList warehouse = client.column(
        [] { return QStringLiteral("select %1 from %2 where %3 = 'Warehouse'").arg(fld_ID, tblLog, fld_Project); });
    ASSERT_GE(warehouse.size(), 2);
    EXPECT_EQ(projects.size(), warehouse.size());
    EXPECT_EQ(projects.count(QStringLiteral("Warehouse")), projects.size()) << projects.join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, ConditionValueTyping, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
