// The condition dialog and the condition outline on a real server
// directory's work-request table: dialog runs scripted through the dialog
// seam, boxes through the message-box seam.

#include "data/tables/KestDB.h"
#include "data/views/Crosstab.h"
#include "data/views/FilterList.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/sys/Exceptions.h"
#include "platform/ui/Beep.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"
#include "views/lists/FilterDefForm.h"
#include "views/lists/KestDBList.h"
#include "controls/combos/KestLookupList.h"
#include "views/lists/QuorCondition.h"
#include "tests/support/Patience.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using namespace kest::test;

namespace {

// Fixture that starts a client, opens the log table through it and binds an initially empty
// condition list to that table. Tests fill the list with add(), then hand it to a dialog or an
// outline. Scripted dialog steps must be queued before the call that runs the dialog.
class ConditionEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        client_.start();
        log_.SetDatabaseName(LogDatabaseName);
        log_.SetTableName(tblLog);
        log_.Open();
        filters_.BindDataSet(&log_);
    }
    // Levels give the nesting: 1 is top level, and a deeper item belongs under the nearest earlier
    // item with a lower level. The order of add() calls is therefore part of the tree a test
    // builds.
    TFilteritem* add(const QString& field, const QString& value, int level)
    {
        TFilteritem* item = filters_.AddValue(field, value);
        item->Level = level;
        return item;
    }
    // Puts order and nesting into one comparable list, in model order: a first value of "B" at
    // level 2 becomes "B:2". Only value(0) is read, so conditions need distinct first values to be
    // told apart.
    QStringList shape(const TQuorCondition& outline) const
    {
        QStringList out;
        for (const TFilteritem* item : outline.Model().Items()) {
            out << QStringLiteral("%1:%2").arg(item->value(0)).arg(item->Level);
        }
        return out;
    }
    // The cast is to a reference, so a dialog of another type throws std::bad_cast instead of
    // yielding a null pointer.
    static TFilterDefForm& form(QDialog& d) { return dynamic_cast<TFilterDefForm&>(d); }

    // Members are destroyed in reverse order: the list goes before the table it is bound to, and
    // the table before the client it was opened through.
    ClientFixture client_;
    TTable log_;
    TFilterList filters_;
};

} // namespace

TEST_F(ConditionEditor, DialogReturnsTheEditedCopyOnOkAndNothingOnCancel)
{
    add(fld_STATUS, "Open", 1);
    auto dialog = CreateFilterDialog("Filter", {});
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        TFilterDefForm& f = form(d);
        EXPECT_EQ(f.windowTitle(), f.State().Field()->DisplayLabel() + " - Filter");
        EXPECT_EQ(f.SimpleButton->text(), "<< Simple");
        EXPECT_TRUE(f.FilterBox->isEnabled());
        // With one existing condition the box stands at 1, and the target checked after the run is
        // Items(0). So entry n refers to condition n - 1.
        EXPECT_EQ(f.FilterBox->currentIndex(), 1) << "a new condition goes after the last one";
        f.ValueList->CellEdited(0, 0, "High");
        f.ValueList->CellEdited(0, 1, "Low");
        f.MatchCaseBox->setChecked(true);
        f.OrButton->setChecked(true);
        f.OKButtonClick();
        // Passing on the form's own result, not a fixed Accepted, lets a refused OK reach the
        // caller as a failure.
        return f.result();
    });
    // A null item with index -1 asks for a new condition on the given field; the second half of
    // the test passes an existing item instead.
    TFilteritem* item = nullptr;
    const TFilteritem* result = dialog->EditFilterItem(FilterItemsOf(filters_), log_.FieldByName(fld_PRIORITY), false, -1, item);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(FilterItemText(*result), "= High, Low [Match Case]");
    EXPECT_FALSE(dialog->AndSelected());
    // The pointers are compared, so the target has to be the very item held in filters_, not an
    // equal copy.
    EXPECT_EQ(dialog->State().SelectedTarget(), filters_.Items(0));

    auto again = CreateFilterDialog("Filter", {});
    dialogs.then([](QDialog& d) { return int(QDialog::Rejected); });
    TFilteritem* existing = filters_.Items(0);
    EXPECT_EQ(again->EditFilterItem(FilterItemsOf(filters_), existing->Field, false, -1, existing), nullptr);
    EXPECT_EQ(filters_.Items(0)->value(0), "Open");
}

TEST_F(ConditionEditor, RefusedRangeKeepsTheDialogOpenOnTheOffendingEdit)
{
    ScriptedBoxes boxes;
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        TFilterDefForm& f = form(d);
        // click() is used because setChecked() would not emit clicked(), and any handler on that
        // signal would be skipped.
        f.RangeButton->click();
        f.StartEdit->setText("1");
        f.EndEdit->setText("");
        f.OKButtonClick();
        EXPECT_FALSE(f.result() == QDialog::Accepted) << "the dialog stays open";
        // hasFocus() can only be true in the active window, so the focus check is waived where the
        // test window never becomes active.
        EXPECT_TRUE(f.EndEdit->hasFocus() || !f.isActiveWindow());
        f.EndEdit->setText("5");
        f.OKButtonClick();
        return f.result();
    });
    auto dialog = CreateFilterDialog("Filter", {});
    TFilteritem* item = nullptr;
    const TFilteritem* result = dialog->EditFilterItem({}, log_.FieldByName(fld_ID), false, -1, item);
    // Exactly one box: the blank end value is refused on the first OK, and the second OK, with 1
    // to 5, raises none.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Invalid Value");
    EXPECT_EQ(boxes.shown()[0].text, "Value must be a number");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(FilterItemText(*result), "= 1 to 5");
}

TEST_F(ConditionEditor, ChangeModeMatchChangedDisablesTheValuesButNotOk)
{
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        TFilterDefForm& f = form(d);
        // isVisibleTo() asks whether the panel would appear if the form were shown, so the check
        // does not depend on the form being on screen.
        EXPECT_TRUE(f.ChangePanel->isVisibleTo(&f));
        EXPECT_TRUE(f.MatchBothButton->isChecked());
        f.MatchChangedButton->click();
        EXPECT_FALSE(f.ValueList->isEnabled());
        EXPECT_FALSE(f.MatchCaseBox->isEnabled());
        EXPECT_FALSE(f.FilterBox->isEnabled());
        EXPECT_TRUE(f.OKButton->isEnabled());
        f.OKButtonClick();
        return f.result();
    });
    auto dialog = CreateFilterDialog("Notify", {});
    // The mode has to be set before EditFilterItem, because the script already inspects the change
    // panel while that call is running.
    dialog->State().ChangeMode = true;
    TFilteritem* item = nullptr;
    const TFilteritem* result = dialog->EditFilterItem({}, log_.FieldByName(fld_STATUS), false, -1, item);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Changed, 2);
}

// The change-mode captions in the font the dialog shows: none cut, none
// over the next, all inside the dialog.
TEST_F(ConditionEditor, ChangeModeCaptionsShowWhole)
{
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        TFilterDefForm& f = form(d);
        d.show();
        // Starting at -1 lets the first button begin at x = 0 and still pass the strict
        // comparison; after that, each button must start beyond the last pixel of the one before.
        int right = -1;
        for (QRadioButton* button : {f.MatchBothButton, f.MatchCondButton, f.MatchChangedButton}) {
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_GE(button->width(), button->sizeHint().width());
            // A button's own position is relative to its parent, so it is mapped to the form
            // before being compared with the form's width.
            const QRect inDialog(button->mapTo(&f, QPoint(0, 0)), button->size());
            EXPECT_GT(inDialog.left(), right);
            // QRect::right() is the last pixel inside the rectangle, so in a form 400 wide the
            // limit is 399.
            EXPECT_LE(inDialog.right(), f.width() - 1);
            right = inDialog.right();
        }
        return int(QDialog::Rejected);
    });
    auto dialog = CreateFilterDialog("Notify", {});
    dialog->State().ChangeMode = true;
    TFilteritem* item = nullptr;
    (void)dialog->EditFilterItem({}, log_.FieldByName(fld_STATUS), false, -1, item);
    // Proves the script ran; otherwise the checks inside it would be skipped without a failure.
    EXPECT_EQ(dialogs.shownCount(), 1);
}

TEST_F(ConditionEditor, OutlineShowsLinesAndSavesLevels)
{
    add(fld_STATUS, "Open", 1);
    add(fld_PRIORITY, "High", 2);
    add(fld_PRIORITY, "Low", 2);
    TQuorCondition outline;
    outline.SetDataSet(&log_);
    outline.LoadConditions(filters_);
    const QString status = log_.FieldByName(fld_STATUS)->DisplayLabel();
    const QString priority = log_.FieldByName(fld_PRIORITY)->DisplayLabel();
    // The first sub-condition is joined to its parent by AND, while the second, on the same field
    // and level as the one before it, is joined by OR.
    EXPECT_EQ(outline.Model().LineTexts(),
              (QStringList{"\"" + status + "\" = Open", " AND \"" + priority + "\" = High",
                           " OR \"" + priority + "\" = Low"}));
    ASSERT_EQ(outline.topLevelItemCount(), 1);
    EXPECT_EQ(outline.topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(outline.Model().Selected(), 2) << "the last line is selected";

    TFilterList saved;
    outline.SaveConditions(saved);
    ASSERT_EQ(saved.Count(), 3);
    EXPECT_EQ(saved.Items(2)->Level, 2);
    EXPECT_EQ(saved.Items(2)->value(0), "Low");

    outline.ClearConditions();
    // Saving replaces what the target list held: the three items from the first save are gone, not
    // added to.
    outline.SaveConditions(saved);
    EXPECT_EQ(saved.Count(), 0);
}

TEST_F(ConditionEditor, OutlineAddsDeletesAndMovesConditions)
{
    add(fld_STATUS, "A", 1);
    add(fld_STATUS, "B", 2);
    add(fld_STATUS, "C", 1);
    TQuorCondition outline;
    outline.SetDataSet(&log_);
    outline.LoadConditions(filters_);
    int changes = 0;
    // Attached after loading, so only later edits count. The totals checked below rise by one for
    // each completed change and stay put for the cancelled dialog and the refused move.
    outline.OnChanged = [&](QObject*) { ++changes; };

    // A new condition ANDed under the first line.
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        TFilterDefForm& f = form(d);
        // Entry 1 is line A. Together with AND, this places N one level below A and directly after
        // it, ahead of the existing sub-condition B.
        f.FilterBox->setCurrentIndex(1);
        f.AndButton->setChecked(true);
        f.ValueList->CellEdited(0, 0, "N");
        f.OKButtonClick();
        return f.result();
    });
    outline.EditCondition(nullptr, log_.FieldByName(fld_PRIORITY), -1);
    EXPECT_EQ(shape(outline), (QStringList{"A:1", "N:2", "B:2", "C:1"}));
    EXPECT_EQ(outline.Model().Selected(), 1);
    EXPECT_EQ(changes, 1);

    // A cancelled new condition goes nowhere.
    dialogs.then([](QDialog&) { return int(QDialog::Rejected); });
    outline.EditCondition(nullptr, log_.FieldByName(fld_PRIORITY), -1);
    EXPECT_EQ(outline.Model().Count(), 4);
    EXPECT_EQ(changes, 1);

    // Moving A under its own sub-condition is refused.
    ScriptedBoxes boxes;
    try {
        // MoveCondition counts lines from 1, unlike Selected(), which counts from 0. Here 1 is A
        // and 3 is B, which lies under A.
        outline.MoveCondition(1, 3);
        ADD_FAILURE() << "the move was not refused";
    } catch (const ELogicError& e) {
        // The exception carries only a short message; the explanation for the user goes to the
        // message box checked next.
        EXPECT_EQ(e.Message, "Bad Copy");
    }
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Cannot move to sub item");
    EXPECT_EQ(boxes.shown()[0].text, "A item cannot be moved below itself.");
    EXPECT_EQ(shape(outline), (QStringList{"A:1", "N:2", "B:2", "C:1"}));

    // C with nothing under it moves under A as its first sub-condition.
    outline.MoveCondition(4, 1);
    EXPECT_EQ(shape(outline), (QStringList{"A:1", "C:2", "N:2", "B:2"}));
    EXPECT_EQ(changes, 2);

    // Deleting A lifts its sub-conditions.
    outline.setCurrentItem(outline.topLevelItem(0));
    outline.DeleteSelected();
    EXPECT_EQ(shape(outline), (QStringList{"C:1", "N:1", "B:1"}));
    // The selection falls on the line that moved up into the deleted one's position.
    EXPECT_EQ(outline.Model().Selected(), 0);
    EXPECT_EQ(changes, 3);
}

TEST_F(ConditionEditor, DeleteWithoutSelectionBeepsAndUnknownFieldsCanBeDeleted)
{
    add("Gone_Field", "x", 1);
    TQuorCondition outline;
    outline.SetDataSet(&log_);
    outline.LoadConditions(filters_);
    EXPECT_EQ(outline.Model().LineTexts(), QStringList{"\"Gone_Field (unknown field)\" = x"});
    // No line is picked here: loading selects the last line, which is also the only one. The next
    // call finds the outline empty and can only beep.
    outline.DeleteSelected();
    EXPECT_EQ(outline.Model().Count(), 0);

    int beeps = 0;
    kest::setBeeper([&] { ++beeps; });
    outline.DeleteSelected();
    EXPECT_EQ(beeps, 1);
    // The beeper outlives the test and its lambda refers to the local counter, so it must be reset
    // before that counter goes out of scope.
    kest::setBeeper({});
}

TEST_F(ConditionEditor, OutlineOnACrosstabShowsNoConditions)
{
    add(fld_STATUS, "Open", 1);
    TCrosstab crosstab;
    TQuorCondition outline;
    outline.SetDataSet(&crosstab);
    // The conditions are still bound to the log table; only the outline's data set is a crosstab,
    // and that alone leaves it empty.
    outline.LoadConditions(filters_);
    EXPECT_EQ(outline.Model().Count(), 0);
    EXPECT_EQ(outline.topLevelItemCount(), 0);
}

TEST_F(ConditionEditor, EditingAnyLineWithoutChangesKeepsItsPlace)
{
    add(fld_STATUS, "A", 1);
    add(fld_STATUS, "B", 2);
    add(fld_STATUS, "C", 3);
    add(fld_STATUS, "D", 2);
    add(fld_STATUS, "E", 1);
    // The levels cover a descent to 3, a step back to 2 and a return to 1. D, for example, follows
    // C but is a sibling of B, so its place cannot be read from the line above alone.
    const QStringList before{"A:1", "B:2", "C:3", "D:2", "E:1"};
    for (int line = 0; line < before.size(); ++line) {
        // A fresh outline for each line keeps one edit from affecting the next.
        TQuorCondition outline;
        outline.SetDataSet(&log_);
        outline.LoadConditions(filters_);
        // Select the line through the tree, as a click does.
        QList<QTreeWidgetItem*> all;
        // The iterator visits a parent before its children and goes top to bottom, so position n
        // in the list is line n of the model.
        for (QTreeWidgetItemIterator it(&outline); *it; ++it) {
            all.append(*it);
        }
        outline.setCurrentItem(all.at(line));
        ScriptedDialogs dialogs;
        dialogs.then([](QDialog& d) {
            TFilterDefForm& f = form(d);
            f.OKButtonClick();
            return f.result();
        });
        outline.EditSelected(nullptr);
        EXPECT_EQ(shape(outline), before) << "line " << line;
        EXPECT_EQ(outline.Model().Selected(), line);
    }
}

TEST_F(ConditionEditor, DateRangeEditsCarryTheCalendarButtonWhileFocused)
{
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        TFilterDefForm& f = form(d);
        f.show();
        f.activateWindow();
        // Activation is asynchronous, and focus changes only take effect in an active window, so
        // the script waits before setting focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f, kest::test::kPatientMs));
        f.StartEdit->setFocus();
        EXPECT_TRUE(f.RangeButton->isChecked()) << "entering a range edit chooses the range";
        EXPECT_TRUE(f.StartEdit->isEnabled());
        // The button becomes a child of the edit that has focus, so the geometry below is in that
        // edit's coordinates, and its right edge must meet the last pixel, width - 1.
        EXPECT_EQ(f.DateButton->parentWidget(), f.StartEdit);
        EXPECT_TRUE(f.DateButton->isVisible());
        EXPECT_EQ(f.DateButton->geometry().right(), f.StartEdit->width() - 1);
        // Alt+Down drops the picker down under the edit, as the button does.
        QTest::keyClick(f.StartEdit, Qt::Key_Down, Qt::AltModifier);
        QWidget* picker = QApplication::activePopupWidget();
        EXPECT_NE(picker, nullptr);
        // ASSERT macros need a function returning void and this lambda returns a result, so a
        // plain test guards the pointer.
        if (picker != nullptr) {
            EXPECT_EQ(picker->pos(), f.StartEdit->mapToGlobal(QPoint(0, f.StartEdit->height())));
            // The popup is closed before focus moves on, since an open popup takes the keyboard
            // and mouse input.
            picker->close();
        }
        f.ValueList->setFocus();
        EXPECT_FALSE(f.DateButton->isVisible());
        EXPECT_TRUE(f.UseListButton->isChecked()) << "entering the value list chooses the list";
        return int(QDialog::Rejected);
    });
    auto dialog = CreateFilterDialog("Filter", {});
    TFilteritem* item = nullptr;
    EXPECT_EQ(dialog->EditFilterItem({}, log_.FieldByName(fld_OPEN_DATE), false, -1, item), nullptr);
}
