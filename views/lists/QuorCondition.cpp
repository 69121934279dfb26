/*
 * Shows a condition list as a tree of lines and turns the user's edits, deletions and drags into
 * changes of the model. The model holds the conditions and the selected line; the tree is thrown
 * away and built again from it after each change, so no tree item may be kept across a rebuild. A
 * line's number is its index in lines_ and also in the model's items. Selecting a line in the tree
 * passes its number to the model, which later edits and deletions then act on. RouteFormDrag
 * serves the form around the outline and touches no outline state.
 */
#include "QuorCondition.h"

#include "data/services/MsgBox.h"
#include "data/views/FilterList.h"
#include "platform/sys/Exceptions.h"
#include "platform/ui/Beep.h"
#include "views/lists/FilterDefForm.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>

TQuorCondition::TQuorCondition(QWidget* Owner) : TQuorOutline(Owner)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setItemsExpandable(false);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { model_.SetSelected(lineOf(current)); });
}

TQuorCondition::~TQuorCondition() = default;

void TQuorCondition::SetDataSet(TDataSet* Value)
{
    model_.SetDataSet(Value);
    rebuild();
}

void TQuorCondition::LoadConditions(const TFilterItems& List)
{
    model_.LoadConditions(List);
    rebuild();
}

void TQuorCondition::LoadConditions(const TFilterList& List)
{
    LoadConditions(FilterItemsOf(List));
}

void TQuorCondition::SaveConditions(TFilterList& List) const
{
    model_.SaveConditions(List);
}

void TQuorCondition::ClearConditions()
{
    model_.ClearConditions();
    rebuild();
}

int TQuorCondition::lineOf(QTreeWidgetItem* item) const
{
    // An item that is not in the list also gives -1, as indexOf finds nothing.
    return item ? int(lines_.indexOf(item)) : -1;
}

void TQuorCondition::rebuild()
{
    const int selected = model_.Selected();
    // Clearing the tree and setting the current item would otherwise emit currentItemChanged and
    // overwrite the model's selection halfway through the rebuild.
    const QSignalBlocker block(this);
    clear();
    lines_.clear();
    const QStringList texts = model_.LineTexts();
    QList<QTreeWidgetItem*> parents;   // the last line of each depth
    for (int i = 0; i < texts.size(); ++i) {
        const int depth = qMax(1, model_.Items().at(i)->Level);
        // Cuts the stack back to the ancestors of this line. Levels 1, 2, 2, 1 give a top line,
        // two children of it, then a new top line: the second 2 removes its sibling and the last 1
        // empties the stack. A level below 1 counts as 1.
        while (parents.size() >= depth) {
            parents.removeLast();
        }
        QTreeWidgetItem* line = parents.isEmpty() ? new QTreeWidgetItem(this) : new QTreeWidgetItem(parents.last());
        line->setText(0, texts.at(i).trimmed());
        line->setFlags(line->flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        parents.append(line);
        lines_.append(line);
    }
    expandAll();
    if (selected >= 0 && selected < lines_.size()) {
        setCurrentItem(lines_.at(selected));
    }
    model_.SetSelected(selected);
}

void TQuorCondition::EditCondition(TFilteritem* Item, TField* Field, int Index)
{
    if (Item) {
        Field = Item->Field;
    }
    const TFilterItems items = model_.Items();
    // With three lines, an Index of -1 or 3 means the selected line, while 2 stays as it is.
    // Without a selection no line is offered.
    if (Index < 0 || Index == items.size()) {
        Index = model_.Selected();
    }
    TFilterDefForm dialog(this);
    dialog.State().Editable = AllowEdit;
    dialog.State().ChangeMode = ChangeMode;
    dialog.State().FindCache = FindCache;
    dialog.State().DialogCaption = DialogCaption;
    TFilteritem* edited = Item;
    if (const TFilteritem* result = dialog.EditFilterItem(items, Field, false, Index, edited)) {
        // A new condition must belong to the model before it can be placed, so it is taken out of
        // the dialog while the dialog still exists.
        if (!Item) {
            edited = model_.Adopt(dialog.State().TakeNewItem());
        }
        // CopyFrom must not disturb the depth in the outline; only Place below may decide that.
        const int level = edited->Level;
        edited->CopyFrom(*result);
        edited->Level = level;
        // The handler runs before the condition is placed and the lines are rebuilt.
        if (OnChanged) {
            OnChanged(this);
        }
        model_.Place(edited, dialog.State().SelectedTarget(), dialog.AndSelected());
        rebuild();
    }
    setFocus();
}

void TQuorCondition::EditSelected(QObject* Sender)
{
    // The condition brings its own field, so none is passed, and -1 makes the selected line the
    // target.
    if (TFilteritem* item = model_.SelectedItem()) {
        EditCondition(item, nullptr, -1);
    }
}

void TQuorCondition::DeleteSelected()
{
    if (model_.SelectedItem()) {
        // The handler still finds the line in the list, as the model deletes it afterwards.
        if (OnChanged) {
            OnChanged(this);
        }
        model_.DeleteSelected();
        rebuild();
    } else {
        kest::beep();
    }
    if (parentWidget() && parentWidget()->isVisible()) {
        setFocus();
    }
}

void TQuorCondition::MoveCondition(int FromLine, int ToLine)
{
    setFocus();
    // A refused move leaves by the exception, so neither the rebuild nor OnChanged runs; dropEvent
    // catches it.
    if (!model_.MoveCondition(FromLine, ToLine)) {
        ShowMsgBox(QStringLiteral("Cannot move to sub item"), QStringLiteral("A item cannot be moved below itself."),
                   mtError, 0, mbOK);
        throw ELogicError(QStringLiteral("Bad Copy"));
    }
    rebuild();
    if (OnChanged) {
        OnChanged(this);
    }
}

void TQuorCondition::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The double-click edits; it neither expands nor collapses the line.
    if (itemAt(event->pos())) {
        EditSelected(this);
        event->accept();
        return;
    }
    TQuorOutline::mouseDoubleClickEvent(event);
}

void TQuorCondition::dropEvent(QDropEvent* event)
{
    const int from = lineOf(currentItem());
    const int to = lineOf(itemAt(event->position().toPoint()));
    // Qt removes the dragged rows from the source after a move action. The base handler is not
    // called either, so the model alone regroups the lines.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (from < 0 || to < 0 || from == to) {
        return;
    }
    try {
        // MoveCondition counts from 1: dropping index 0 on index 2 calls it with 1 and 3.
        MoveCondition(from + 1, to + 1);
    } catch (const ELogicError&) {
        // The box has told the user; the list is as it was.
    }
}

bool RouteFormDrag(QEvent* Event, QWidget* Target, const TQuorCondition* Outline,
                   const std::function<bool(QWidget* Source, const QPoint& At, bool Entering)>& CanDrop,
                   const std::function<void(QWidget* Source, const QPoint& At)>& DropOn)
{
    const QEvent::Type type = Event->type();
    if (Target == nullptr || (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)) {
        return false;
    }
    auto* drop = static_cast<QDropEvent*>(Event);
    // Null when the drag comes from another program, so both callbacks must cope with a null
    // Source.
    auto* source = qobject_cast<QWidget*>(drop->source());
    if (Target == Outline && source == Outline) {
        return false;
    }
    const QPoint pos = drop->position().toPoint();
    // CanDrop is not asked again for the drop itself; DropOn gets the source and position and has
    // to decide alone.
    if (type == QEvent::Drop) {
        DropOn(source, pos);
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
    }
    auto* move = static_cast<QDragMoveEvent*>(Event);
    if (CanDrop(source, pos, type == QEvent::DragEnter)) {
        move->acceptProposedAction();
    } else {
        move->ignore();
    }
    return true;
}
