// The new-tab dialog driven as a user would: what it offers for a new and
// for a modified tab, when OK can be pressed, the refused duplicate label,
// and the delete confirmation.

#include "client/dialogs/NewTabForm.h"
#include "client/dialogs/NewTabRules.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

// The order matters, because the tests refer to these entries by index: 3 is "All Open Records",
// the choice a new tab starts with, and 4 is "All Records".
const QStringList recordSets{"My Open", "My Co-owned", "Closed by Me", "All Open Records", "All Records"};

TEST(NewTabForm, OffersThePositionsAndSourcesOfANewOrAModifiedTab)
{
    struct Case {
        const char* name;
        // The names of the other tabs only. When the second of three tabs is modified, its own
        // name is left out and A and C remain.
        QStringList tabNames;
        // A tab index of -1 stands for a new tab, and a record set of -1 leaves the choice to the
        // dialog, which then shows entry 3.
        int tabIndex, recordSet;
        // An empty entry precedes the tab names, so the selected entry is the tab that stands
        // before this one. A new tab after A and B selects 2, which is B; the second tab selects
        // 1, which is A; a first tab selects the empty entry 0.
        QStringList positions;
        int position, recordSetShown;
        // With only the empty entry there is nowhere to move the tab, so the list is disabled. The
        // "use current" choice is offered for new tabs only.
        bool positionEnabled, currentEnabled;
    } cases[] = {
        {"new tab", {"A", "B"}, -1, -1, {"", "A", "B"}, 2, 3, true, true},
        {"modify the second of three", {"A", "C"}, 1, 1, {"", "A", "C"}, 1, 1, true, false},
        {"modify the only tab", {}, 0, 4, {""}, 0, 4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNewTabForm form;
        ScriptedDialogs dialogs;
        // The script has to be registered before ExecuteEdit, because its checks need the dialog
        // while it is open.
        dialogs.then([&](QDialog& d) {
            // The controls are found by object name. Renaming one in the dialog makes findChild
            // return null, and the test then crashes instead of failing a check.
            auto* positions = d.findChild<QComboBox*>("PositionList");
            QStringList items;
            for (int i = 0; i < positions->count(); ++i) {
                items.append(positions->itemText(i));
            }
            EXPECT_EQ(items, c.positions);
            EXPECT_EQ(positions->currentIndex(), c.position);
            EXPECT_EQ(positions->isEnabled(), c.positionEnabled);
            EXPECT_EQ(d.findChild<QComboBox*>("DataSourceNames")->currentIndex(), c.recordSetShown);
            EXPECT_EQ(d.findChild<QRadioButton*>("UseCurrentButton")->isEnabled(), c.currentEnabled);
            return int(QDialog::Rejected);
        });
        form.ExecuteEdit(recordSets, c.tabNames, c.recordSet, c.tabIndex, 0);
    }
}

// The button states are read straight after the fields are set, so the dialog must update them on
// each change and not only when OK is pressed.
TEST(NewTabForm, OkNeedsALabelAndAListFileWhenOneIsTheSource)
{
    struct Case {
        const char* name;
        QString label;
        bool list;
        QString file;
        bool ok;
    } cases[] = {
        {"no label", "", false, "", false},
        {"label", "Mine", false, "", true},
        {"list file without a name", "Mine", true, "", false},
        {"list file named", "Mine", true, "/x/Owners.qkl", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNewTabForm form;
        ScriptedDialogs dialogs;
        dialogs.then([&](QDialog& d) {
            d.findChild<QLineEdit*>("Tabedit")->setText(c.label);
            // Rows without a list file leave the dialog's initial source selected, and a label
            // alone is then enough for OK.
            if (c.list) {
                d.findChild<QRadioButton*>("ListButton")->setChecked(true);
            }
            d.findChild<QLineEdit*>("ListPath")->setText(c.file);
            EXPECT_EQ(d.findChild<QPushButton*>("OKButton")->isEnabled(), c.ok);
            // Browse depends only on the list source being chosen; it is enabled even while OK
            // still waits for a file name.
            EXPECT_EQ(d.findChild<QPushButton*>("BrowseButton")->isEnabled(), c.list);
            return int(QDialog::Rejected);
        });
        form.ExecuteEdit(recordSets, {"A"}, -1, -1, 0);
    }
}

// One dialog run covers both outcomes: the refused label leaves the dialog open, so a second label
// can be entered and accepted.
TEST(NewTabForm, ADuplicateLabelIsRefusedWhateverItsLetterCase)
{
    TNewTabForm form;
    ScriptedDialogs dialogs;
    ScriptedBoxes boxes;
    dialogs.then([&](QDialog& d) {
        d.findChild<QLineEdit*>("Tabedit")->setText("open work");
        d.findChild<QPushButton*>("OKButton")->click();
        // The result is still 0 because the refused click did not accept the dialog.
        // QDialog::Rejected is 0 as well, so this shows only that it was not accepted.
        EXPECT_EQ(d.result(), 0);
        d.findChild<QLineEdit*>("Tabedit")->setText("Other work");
        d.findChild<QPushButton*>("OKButton")->click();
        return d.result();
    });
    EXPECT_EQ(form.ExecuteEdit(recordSets, {"Open Work", "B"}, -1, -1, 0), int(QDialog::Accepted));
    // The one box belongs to the first click; the second label must pass without a message.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Duplicate Tab Name");
    // The message quotes the label as typed, "open work", and not the existing tab's "Open Work".
    EXPECT_EQ(boxes.shown()[0].text, "There is already a tab named:  open work.\r\rPlease choose another tab name.");
    const TTabEdit edit = form.Result();
    EXPECT_EQ(edit.Label, "Other work");
    // Nothing but the label was touched, so these are a new tab's defaults: position 2, after B,
    // and record set 3.
    EXPECT_EQ(edit.SourceKind, 0);
    EXPECT_EQ(edit.PositionIndex, 2);
    EXPECT_EQ(edit.RecordSetIndex, 3);
}

TEST(NewTabForm, DeleteAsksFirst)
{
    // Runs the same steps for both answers to the confirmation: 6 lets the deletion go ahead, 7
    // stops it.
    for (int answer : {6, 7}) {
        SCOPED_TRACE(answer);
        TNewTabForm form;
        ScriptedDialogs dialogs;
        ScriptedBoxes boxes;
        // The answer must be set beforehand, since the box appears during the click on OK and has
        // to be answered before that click returns.
        boxes.answer(answer);
        dialogs.then([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Delete Tab");
            EXPECT_TRUE(d.findChild<QLineEdit*>("Tabedit")->isReadOnly());
            EXPECT_EQ(d.findChild<QLineEdit*>("Desc")->text(), "Its title");
            auto* ok = d.findChild<QPushButton*>("OKButton");
            EXPECT_EQ(ok->text(), "Delete");
            ok->click();
            return d.result();
        });
        // After a 7 the dialog was never accepted, so its result is still 0 and ExecuteDelete
        // returns that.
        EXPECT_EQ(form.ExecuteDelete("Old", "Its title"), answer == 6 ? int(QDialog::Accepted) : 0);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, "Confirm Delete Tab");
    }
}

} // namespace
} // namespace kest::test
