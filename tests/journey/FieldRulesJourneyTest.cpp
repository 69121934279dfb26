// A newcomer on the demo server: the lookup fields of a work request offer
// their tables' values, and a value the table lacks is asked about with the
// Quick Add question, which adds it.

#include "JourneyClient.h"

#include "client/detail/ProbForm.h"
#include "client/lookups/BadValueForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/tabs/QuorTabControl.h"
#include "tests/support/ScriptedDialogs.h"

#include <QPushButton>

namespace kest::test {
namespace {

// Searches every combo below the detail window, at any depth, and compares the data field without
// regard to case. The first match wins; a field with no combo gives null, so the caller has to
// check before using the result.
TKestDBComboEdit* comboOf(TProbForm& detail, const QString& field)
{
    for (auto* combo : detail.findChildren<TKestDBComboEdit*>()) {
        if (combo->DataField().compare(field, Qt::CaseInsensitive) == 0) {
            return combo;
        }
    }
    return nullptr;
}

// The entries the combo's list shows when the user clicks its button; none
// when no list opens. A second click closes it.
QStringList droppedEntries(TKestDBComboEdit& combo)
{
    combo.setFocus();
    QApplication::processEvents();
    // Asked only after the focus change has been processed, so the answer is for the focused
    // combo.
    if (!combo.ButtonVisible()) {
        return {};
    }
    QTest::mouseClick(&combo, Qt::LeftButton, {}, combo.ButtonRect().center());
    QApplication::processEvents();
    if (!combo.DroppedDown()) {
        return {};
    }
    // Copied while the list is still open, before the second click closes it.
    const QStringList entries = combo.Items();
    QTest::mouseClick(&combo, Qt::LeftButton, {}, combo.ButtonRect().center());
    QApplication::processEvents();
    return entries;
}

// One client and one detail window serve both halves: the edit begun on request 2 has to last
// through the loop over the lists, because the unknown priority is then typed into that same edit.
TEST(FieldRulesJourney, LookupFieldsOfferTheirTablesAndAskAboutNewValues)
{
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    // Runs before the client starts, so the request is already open again, with no closing date or
    // closer, when the window loads it.
    client.exec([] { return QStringLiteral("update %1 set %2 = 'New', %3 = null, %4 = null where %5 = 2")
                         .arg(tblLog, fld_STATUS, fld_CLOSE_DATE, fld_CLOSED_BY, fld_ID); });
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    // The row is found by its ID, not by a fixed position. indexOf gives -1 when the request is
    // not listed, and the next check stops the test before the double click.
    const int row = int(shownColumn(*main->Grid, fld_ID).indexOf(QStringLiteral("2")));
    ASSERT_GE(row, 0);
    doubleClickRow(*main->Grid, row);
    auto* detail = qobject_cast<TProbForm*>(clientState().ProbForm.data());
    ASSERT_NE(detail, nullptr);
    QTest::mouseClick(detail->EditButton, Qt::LeftButton);
    ASSERT_EQ(detail->Mode(), TProbMode::Edit);

    struct Case {
        const char* name;
        const QString& field;
        QString table;
        QString entry;   // one of the entries the list must offer
    };
    const Case cases[] = {
        {"priority (every new server)", fld_PRIORITY, QStringLiteral("Priority"), QStringLiteral("2-High")},
        {"status (demo)", fld_STATUS, QStringLiteral("Status"), QStringLiteral("In Progress")},
        {"project (demo)", fld_Project, QStringLiteral("Project"), QStringLiteral("Warehouse")},
        {"request type (demo)", fld_Req_Type, QStringLiteral("ReqType"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKestDBComboEdit* combo = comboOf(*detail, c.field);
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(combo->TableCache(), nullptr) << "the field is linked to no table";
        const QStringList entries = droppedEntries(*combo);
        EXPECT_FALSE(entries.isEmpty());
        // An empty entry, as for the request type, asks only that the list holds something.
        if (!c.entry.isEmpty()) {
            EXPECT_TRUE(entries.contains(c.entry)) << entries.join(u',').toStdString();
        }
    }

    // An unknown priority typed and left: the question, answered Quick Add.
    ScriptedDialogs dialogs;
    QString message;
    QString fixCaption;
    // Queued before the typing, since the question comes up while the Tab is being handled. The
    // reference cast throws if another kind of dialog appears.
    dialogs.then([&](QDialog& d) {
        auto& bad = dynamic_cast<TBadValueForm&>(d);
        message = bad.MessageText();
        // Read before the click ends the dialog. A hidden button leaves the caption empty, which
        // fails the comparison with Quick Add below.
        fixCaption = !bad.FixChoiceBtn->isHidden() ? bad.FixChoiceBtn->text() : QString();
        bad.FixChoiceBtn->click();
        return bad.result();
    });
    detail->Log_PRIORITY->setFocus();
    // With the old text selected, the typed word replaces it instead of joining it.
    detail->Log_PRIORITY->selectAll();
    QTest::keyClicks(detail->Log_PRIORITY, QStringLiteral("5-Someday"));
    QTest::keyClick(detail->Log_PRIORITY, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(dialogs.shownCount(), 1);
    EXPECT_EQ(message, "'5-Someday' is not in the 'Priority' list.");
    // Drops the mnemonic marker, so a caption such as "&Quick Add" compares equal.
    EXPECT_EQ(fixCaption.remove(u'&'), "Quick Add");
    // Reads the table on the server, which shows that the value was stored and not just accepted
    // in the field.
    EXPECT_TRUE(client.column([] { return QStringLiteral("select %1 from %2").arg(fld_PRIORITY, tblPriority); })
                    .contains(QStringLiteral("5-Someday")));
}

} // namespace
} // namespace kest::test
