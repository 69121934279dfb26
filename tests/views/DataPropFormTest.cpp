// The Data Properties dialog and the Cell List on list and crosstab windows
// of a client's server directory: opening it for a window, applying a sort
// the window then shows, the close question after an Apply, the crosstab
// definition's check, and a crosstab cell opened as a list window.

#include "client/app/WindowMessages.h"
#include "controls/combos/QuorIncCombo.h"
#include "controls/edits/QuorListBox.h"
#include "controls/edits/QuorOutline.h"
#include "controls/grid/FilterDBGrid.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/routines/AppUtils.h"
#include "platform/db/Field.h"
#include "platform/sys/Seams.h"
#include "tests/support/ClientFixture.h"
#include "views/lists/CrossTabForm.h"
#include "views/lists/DataPropForm.h"
#include "views/lists/DrillDownList.h"
#include "views/lists/FilterDefForm.h"
#include "views/lists/KestDBList.h"
#include "views/lists/QuorCondition.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ViewClientFixture.h"

#include <QPointer>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

class DataPropForm : public ViewClientFixture {
protected:
    void SetUp() override
    {
        ViewClientFixture::SetUp();
        view_.SetTitle(QStringLiteral("Requests"));
        view_.SetActive(true);
    }
    void TearDown() override
    {
        if (TDataPropForm* dialog = ::DataPropForm()) {
            dialog->Logic.CloseMode = TDataPropLogic::cmDiscard;
            delete dialog;
        }
        for (QPointer<TCrossTabForm>& form : windows_) {
            if (form) {
                form->View().SetViewChanged(false);
                delete form.data();
            }
        }
        ViewClientFixture::TearDown();
    }
    TCrossTabForm* track(TCrossTabForm* form)
    {
        windows_.append(form);
        return form;
    }
    static void select(TQuorListBox* list, const QString& label)
    {
        const auto found = list->findItems(label, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << label.toStdString();
        list->setCurrentItem(found.first());
    }
    QString label(const QString& field) { return view_.FieldByName(field)->DisplayLabel(); }

    QList<QPointer<TCrossTabForm>> windows_;
};

TEST_F(DataPropForm, AnAppliedSortReachesTheListAndLaterChangesAreAskedAbout)
{
    TCrossTabForm* list = track(CreateListWindow());
    list->ShowList(view_, QStringLiteral("Requests"), nullptr);
    list->Sort1->trigger();
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->OwnerForm, list);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Data Properties - ") + list->windowTitle());
    EXPECT_EQ(dialog->NoteBook->currentIndex(), 0);
    EXPECT_FALSE(dialog->NoteBook->isTabVisible(TDataPropLogic::TabDefPage));
    EXPECT_FALSE(dialog->ApplyButton->isEnabled());

    // Enter in the field list adds the field.
    select(dialog->FieldList, label(fld_OWNER));
    QTest::keyClick(dialog->FieldList, Qt::Key_Return);
    ASSERT_EQ(dialog->SortOutline->topLevelItemCount(), 1);
    EXPECT_EQ(dialog->SortOutline->topLevelItem(0)->text(0), QStringLiteral("Sort by  \"") + label(fld_OWNER) + u'"');
    ASSERT_TRUE(dialog->ApplyButton->isEnabled());
    dialog->ApplyButton->click();
    EXPECT_EQ(list->View().Sorts, QStringList{fld_OWNER});
    EXPECT_TRUE(list->View().SortOrFilter());
    EXPECT_TRUE(list->View().SortChanged);
    EXPECT_TRUE(list->Save1->isEnabled());
    EXPECT_FALSE(dialog->ApplyButton->isEnabled());

    // A change after Apply is not lost silently when the dialog closes.
    select(dialog->FieldList, label(fld_STATUS));
    dialog->AddClick();
    ScriptedBoxes boxes;
    boxes.answer(IdNo);
    dialog->close();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Confirm Save Changes"));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Save changes to '") + list->windowTitle() +
                                         QStringLiteral("' data properties?"));
    EXPECT_EQ(list->View().Sorts, QStringList{fld_OWNER});
}

TEST_F(DataPropForm, LoadingForAnotherWindowAsksAboutThePendingChangesFirst)
{
    TCrossTabForm* first = track(CreateListWindow());
    first->ShowList(view_, QStringLiteral("First"), nullptr);
    TCrossTabForm* second = track(CreateListWindow());
    second->ShowList(view_, QStringLiteral("Second"), nullptr);
    first->ShowProperties(2);
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->NoteBook->currentIndex(), TDataPropLogic::ColsPage);
    dialog->flds->setCurrentRow(1);
    dialog->RemoveColsButtonClick();
    ASSERT_TRUE(dialog->ApplyButton->isEnabled());
    ScriptedBoxes boxes;
    boxes.answer(IdYes);
    second->ShowProperties(0);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Confirm Save Changes"));
    EXPECT_TRUE(boxes.shown()[0].text.contains(first->windowTitle())) << boxes.shown()[0].text.toStdString();
    // Yes applied the change to the first window's view.
    EXPECT_TRUE(first->View().ColumnsChanged);
    EXPECT_FALSE(second->View().ColumnsChanged);
    EXPECT_EQ(::DataPropForm(), dialog);
    EXPECT_EQ(dialog->OwnerForm, second);
    EXPECT_FALSE(dialog->ApplyButton->isEnabled());

    // A window destroyed without closing takes the dialog's hold on its view along.
    delete second;
    EXPECT_FALSE(dialog->Logic.Loaded());
    EXPECT_FALSE(dialog->isVisible());
}

// Drops go through the dialog's drop handler at the centre of a line, or
// below the lines; the dragged entry is the source list's current one.
QPoint lineCentre(QTreeWidget* tree, int line)
{
    return tree->visualItemRect(tree->topLevelItem(line)).center();
}

QPoint lineCentre(QListWidget* list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

QPoint belowLines(QTreeWidget* tree)
{
    const int n = tree->topLevelItemCount();
    return n == 0 ? QPoint(5, 5) : QPoint(5, tree->visualItemRect(tree->topLevelItem(n - 1)).bottom() + 3);
}

QPoint belowLines(QListWidget* list)
{
    const int n = list->count();
    return n == 0 ? QPoint(5, 5) : QPoint(5, list->visualItemRect(list->item(n - 1)).bottom() + 3);
}

QStringList sortTexts(QTreeWidget* tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        texts << tree->topLevelItem(i)->text(0);
    }
    return texts;
}

QStringList rowsOf(QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) {
        rows << list->item(i)->text();
    }
    return rows;
}

TEST_F(DataPropForm, DraggingSortFieldsAddsMovesAndRemovesLines)
{
    TCrossTabForm* list = track(CreateListWindow());
    list->ShowList(view_, QStringLiteral("Requests"), nullptr);
    list->ShowProperties(0);
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    QTreeWidget* sorts = dialog->SortOutline;
    const QString owner = label(fld_OWNER);
    const QString status = label(fld_STATUS);
    const QString priority = label(fld_PRIORITY);
    const auto first = [](const QString& l) { return QStringLiteral("Sort by  \"") + l + u'"'; };
    const auto later = [](const QString& l) { return QStringLiteral("then sort by  \"") + l + u'"'; };

    // Onto an empty list, then below the lines: appended; onto line 0: first.
    select(dialog->FieldList, owner);
    EXPECT_TRUE(dialog->DropOn(sorts, dialog->FieldList, belowLines(sorts)));
    select(dialog->FieldList, status);
    EXPECT_TRUE(dialog->DropOn(sorts, dialog->FieldList, belowLines(sorts)));
    select(dialog->FieldList, priority);
    EXPECT_TRUE(dialog->DropOn(sorts, dialog->FieldList, lineCentre(sorts, 0)));
    EXPECT_EQ(sortTexts(sorts), (QStringList{first(priority), later(owner), later(status)}));
    EXPECT_TRUE(dialog->FieldList->findItems(priority, Qt::MatchExactly).isEmpty());
    EXPECT_EQ(sorts->currentItem(), sorts->topLevelItem(0));
    EXPECT_TRUE(dialog->Logic.SortsChanged);
    EXPECT_TRUE(dialog->ApplyButton->isEnabled());

    // The last line dragged onto the first becomes "Sort by"; the former first reads "then sort by".
    sorts->setCurrentItem(sorts->topLevelItem(2));
    EXPECT_TRUE(dialog->DropOn(sorts, sorts, lineCentre(sorts, 0)));
    EXPECT_EQ(sortTexts(sorts), (QStringList{first(status), later(priority), later(owner)}));
    // A line dropped below the lines goes to the end; onto itself changes nothing.
    sorts->setCurrentItem(sorts->topLevelItem(0));
    EXPECT_TRUE(dialog->DropOn(sorts, sorts, belowLines(sorts)));
    EXPECT_EQ(sortTexts(sorts), (QStringList{first(priority), later(owner), later(status)}));
    sorts->setCurrentItem(sorts->topLevelItem(1));
    EXPECT_FALSE(dialog->DropOn(sorts, sorts, lineCentre(sorts, 1)));

    // A line dropped on the field list is removed and its field is available again.
    sorts->setCurrentItem(sorts->topLevelItem(0));
    EXPECT_TRUE(dialog->DropOn(dialog->FieldList, sorts, belowLines(dialog->FieldList)));
    EXPECT_EQ(sortTexts(sorts), (QStringList{first(owner), later(status)}));
    EXPECT_EQ(dialog->FieldList->findItems(priority, Qt::MatchExactly).size(), 1);

    // Columns are no target while the Sorts page is shown.
    select(dialog->FieldList, priority);
    EXPECT_FALSE(dialog->CanDrop(dialog->flds, dialog->FieldList, QPoint(-1, -1)));

    dialog->ApplyButton->click();
    EXPECT_EQ(list->View().Sorts, (QStringList{fld_OWNER, fld_STATUS}));
}

TEST_F(DataPropForm, DraggingColumnsKeepsTheFixedColumnFirst)
{
    TCrossTabForm* list = track(CreateListWindow());
    list->ShowList(view_, QStringLiteral("Requests"), nullptr);
    list->ShowProperties(TDataPropLogic::ColsPage);
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    QListWidget* cols = dialog->flds;
    ASSERT_GE(cols->count(), 3);
    ASSERT_EQ(dialog->Logic.FixedColumns(), 1);
    const QStringList before = rowsOf(cols);

    // A drag starts only after the fixed column.
    EXPECT_FALSE(cols->item(0)->flags() & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(cols->item(1)->flags() & Qt::ItemIsDragEnabled);
    cols->setCurrentRow(0);
    EXPECT_FALSE(dialog->DropOn(cols, cols, lineCentre(cols, 2)));
    EXPECT_FALSE(dialog->DropOn(dialog->FieldList, cols, belowLines(dialog->FieldList)));

    // Nothing is dropped onto the fixed column, neither a column nor a field.
    cols->setCurrentRow(2);
    EXPECT_FALSE(dialog->CanDrop(cols, cols, lineCentre(cols, 0)));
    EXPECT_FALSE(dialog->DropOn(cols, cols, lineCentre(cols, 0)));
    dialog->FieldList->setCurrentRow(0);
    const QString field = dialog->FieldList->currentItem()->text();
    EXPECT_FALSE(dialog->DropOn(cols, dialog->FieldList, lineCentre(cols, 0)));
    EXPECT_EQ(rowsOf(cols), before);
    EXPECT_FALSE(dialog->Logic.ColumnsChanged);

    // A field is inserted at the drop position; a column dropped moves there.
    EXPECT_TRUE(dialog->DropOn(cols, dialog->FieldList, lineCentre(cols, 1)));
    EXPECT_EQ(cols->item(1)->text(), field);
    EXPECT_EQ(cols->currentRow(), 1);
    EXPECT_TRUE(dialog->Logic.ColumnsChanged);
    cols->setCurrentRow(1);
    EXPECT_TRUE(dialog->DropOn(cols, cols, belowLines(cols)));
    EXPECT_EQ(cols->item(cols->count() - 1)->text(), field);
    EXPECT_EQ(rowsOf(cols).mid(0, before.size()), before);
    cols->setCurrentRow(cols->count() - 1);
    EXPECT_TRUE(dialog->DropOn(cols, cols, lineCentre(cols, 1)));
    EXPECT_EQ(cols->item(1)->text(), field);

    // A column dropped on the field list returns there.
    cols->setCurrentRow(1);
    EXPECT_TRUE(dialog->DropOn(dialog->FieldList, cols, belowLines(dialog->FieldList)));
    EXPECT_EQ(rowsOf(cols), before);
    EXPECT_EQ(dialog->FieldList->findItems(field, Qt::MatchExactly).size(), 1);
}

TEST_F(DataPropForm, AFieldDroppedOnTheConditionsTargetsTheLineUnderTheMouse)
{
    TCrossTabForm* list = track(CreateListWindow());
    list->ShowList(view_, QStringLiteral("Requests"), nullptr);
    list->View().Filters.AddValue(fld_STATUS, QStringLiteral("A"))->Level = 1;
    list->View().Filters.AddValue(fld_STATUS, QStringLiteral("B"))->Level = 1;
    list->ShowProperties(TDataPropLogic::FilterPage);
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    TQuorCondition* outline = dialog->QuorCondition;
    ASSERT_EQ(outline->Model().Count(), 2);
    const auto shape = [outline] {
        QStringList out;
        for (const TFilteritem* item : outline->Model().Items()) {
            out << QStringLiteral("%1:%2").arg(item->value(0)).arg(item->Level);
        }
        return out;
    };

    // The new condition is ANDed under the line it was dropped on, or under
    // the last line when dropped below the lines.
    ScriptedDialogs dialogs;
    // The editor's target box lists a blank entry, then the lines.
    const auto andValue = [](const char* value, int offeredTarget) {
        return [value, offeredTarget](QDialog& d) {
            auto& f = dynamic_cast<TFilterDefForm&>(d);
            EXPECT_EQ(f.FilterBox->currentIndex(), offeredTarget + 1) << value;
            f.AndButton->setChecked(true);
            f.ValueList->CellEdited(0, 0, QString::fromLatin1(value));
            f.OKButtonClick();
            return f.result();
        };
    };
    select(dialog->FieldList, label(fld_PRIORITY));
    dialogs.then(andValue("N", 0));
    EXPECT_TRUE(dialog->DropOn(outline, dialog->FieldList, lineCentre(outline, 0)));
    EXPECT_EQ(shape(), (QStringList{"A:1", "N:2", "B:1"}));
    dialogs.then(andValue("M", 2));
    EXPECT_TRUE(dialog->DropOn(outline, dialog->FieldList, QPoint(5, outline->viewport()->height() - 2)));
    EXPECT_EQ(shape(), (QStringList{"A:1", "N:2", "B:1", "M:2"}));
    EXPECT_TRUE(dialog->Logic.FiltersChanged);

    // A line dropped on the field list is deleted.
    outline->setCurrentItem(outline->topLevelItem(0));
    EXPECT_TRUE(dialog->DropOn(dialog->FieldList, outline, QPoint(5, 5)));
    EXPECT_EQ(shape(), (QStringList{"N:1", "B:1", "M:2"}));
    EXPECT_TRUE(dialog->ApplyButton->isEnabled());
}

TEST_F(DataPropForm, EqualRowAndColumnFieldsAreRefusedOnTheTablePage)
{
    TCrossTabForm* crosstab = track(CreateCrosstabWindow());
    crosstab->ShowCrosstab(view_, nullptr);
    ASSERT_TRUE(crosstab->Crosstab.Active());
    crosstab->Table1->trigger();
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->NoteBook->currentIndex(), TDataPropLogic::TabDefPage);
    const auto sourceLabel = [crosstab](const QString& field) {
        return crosstab->Crosstab.SourceDataSet().FieldByName(field)->DisplayLabel();
    };
    EXPECT_EQ(dialog->RowCombo->ItemIndex(), dialog->RowCombo->Items().indexOf(sourceLabel(fld_OWNER)));
    const QString columnBefore = crosstab->Crosstab.ColumnFieldName;
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(IdOk);
    // The change itself says nothing (it may be a step of typing), Apply
    // goes off; OK refuses the pair, says why and keeps the dialog.
    dialog->ColCombo->SetItemIndex(dialog->RowCombo->ItemIndex());
    dialog->CrossComboChange();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_FALSE(dialog->ApplyButton->isEnabled());
    dialog->OKButton->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("Invalid Value"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(crosstab->Crosstab.ColumnFieldName, columnBefore);

    // Another column field applies and the window rebuilds on it.
    dialog->ColCombo->SetItemIndex(dialog->ColCombo->Items().indexOf(sourceLabel(fld_STATUS)));
    dialog->CrossComboChange();
    ASSERT_TRUE(dialog->ApplyButton->isEnabled());
    dialog->OKButton->click();
    EXPECT_EQ(crosstab->Crosstab.ColumnFieldName, fld_STATUS);
    EXPECT_TRUE(crosstab->Crosstab.Active());
    EXPECT_TRUE(crosstab->Crosstab.RecordSetChanged);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(DataPropForm, ARebuiltCrosstabRefillsTheOpenDialog)
{
    TCrossTabForm* crosstab = track(CreateCrosstabWindow());
    crosstab->ShowCrosstab(view_, nullptr);
    crosstab->ShowProperties(2);
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    dialog->flds->setCurrentRow(1);
    dialog->RemoveColsButtonClick();
    // Refresh builds the result again, every field new: the dialog lists those.
    crosstab->WMAppNotify(anFilter);
    ASSERT_TRUE(crosstab->Crosstab.Active());
    ASSERT_FALSE(dialog->Logic.ShownColumns().isEmpty());
    EXPECT_EQ(dialog->Logic.ShownColumns()[0].Field, crosstab->Crosstab.Fields(0));
    EXPECT_FALSE(dialog->Logic.ColumnsChanged);
    dialog->NoteBook->setCurrentIndex(TDataPropLogic::SortPage);
    dialog->NoteBook->setCurrentIndex(TDataPropLogic::ColsPage);
    EXPECT_EQ(dialog->flds->count(), dialog->Logic.ShownColumns().size());
}

TEST_F(DataPropForm, CellListOpensTheCellsRecordsInANewListWindow)
{
    TCrossTabForm* crosstab = track(CreateCrosstabWindow());
    crosstab->ShowCrosstab(view_, nullptr);
    ASSERT_TRUE(crosstab->Crosstab.Active());
    ASSERT_TRUE(crosstab->Details1->isEnabled());
    auto* table = crosstab->Grid->findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    // The totals column of the first row: the whole row.
    const int last = crosstab->Grid->GetColCount() - 1;
    table->setCurrentIndex(table->model()->index(0, last));
    ASSERT_EQ(crosstab->Grid->GetCol(), last);
    const int total = crosstab->Grid->GetCell(last, 0).toInt();
    TCrossTabForm* list = track(ShowCellList(*crosstab));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Logic.IsList());
    EXPECT_EQ(list->View().RecNum(), total);
    const QString owner = crosstab->Crosstab.SourceDataSet().FieldByName(fld_OWNER)->DisplayLabel();
    EXPECT_TRUE(list->View().GetTitle().startsWith(owner + QStringLiteral(" is '"))) << list->View().GetTitle().toStdString();
    EXPECT_TRUE(crosstab->isEnabled());

    // Cell Detail renders the same records under the same title.
    std::unique_ptr<QWidget> detail(ShowCellDetail(*crosstab));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->windowTitle().contains(list->View().GetTitle())) << detail->windowTitle().toStdString();
}

} // namespace
} // namespace kest::test
