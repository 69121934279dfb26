// Drag and drop in the Data Properties dialog: fields dragged from the
// field list onto the page's list, lines dragged within it, and lines
// dragged back onto the field list. What a drop does is decided by
// TDataPropLogic; this file maps the mouse onto lines and shows the result.

#include "DataPropForm.h"

#include "QuorCondition.h"

#include "controls/edits/QuorListBox.h"
#include "controls/edits/QuorOutline.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QTabWidget>

void TDataPropForm::setupDragDrop()
{
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{FieldList, SortOutline, flds}) {
        view->setDragDropMode(QAbstractItemView::DragDrop);
        view->viewport()->installEventFilter(this);
    }
    // The outline moves its own lines itself; the filter adds the field
    // list's drags.
    QuorCondition->viewport()->installEventFilter(this);
}

void TDataPropForm::markFixedColumns()
{
    // A drag starts only on a column at or after the fixed ones.
    for (int i = 0; i < flds->count(); ++i) {
        if (!Logic.ColumnMovable(i)) {
            QListWidgetItem* item = flds->item(i);
            item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
        }
    }
}

int TDataPropForm::lineAt(QWidget* List, const QPoint& Pos) const
{
    if (auto* list = qobject_cast<QListWidget*>(List)) {
        QListWidgetItem* item = list->itemAt(Pos);
        return item == nullptr ? -1 : list->row(item);
    }
    auto* tree = qobject_cast<QTreeWidget*>(List);
    if (tree == nullptr) {
        return -1;
    }
    // Lines count in display order, sub-conditions included.
    int line = -1;
    for (QTreeWidgetItem* item = tree->itemAt(Pos); item != nullptr; item = tree->itemAbove(item)) {
        ++line;
    }
    return line;
}

bool TDataPropForm::CanDrop(QWidget* Target, QWidget* Source, const QPoint& Pos) const
{
    if (!isEnabled() || !Logic.Loaded() || Target == nullptr || Source == nullptr) {
        return false;
    }
    const int page = NoteBook->currentIndex();
    if (Source == FieldList) {
        if (FieldList->currentItem() == nullptr) {
            return false;
        }
        return (Target == SortOutline && page == TDataPropLogic::SortPage) ||
               (Target == QuorCondition && page == TDataPropLogic::FilterPage) ||
               (Target == flds && page == TDataPropLogic::ColsPage && Logic.ColumnDropTarget(lineAt(flds, Pos)));
    }
    if (Source == SortOutline) {
        return SortOutline->currentItem() != nullptr && (Target == SortOutline || Target == FieldList);
    }
    if (Source == QuorCondition) {
        return Target == FieldList && QuorCondition->Model().Selected() >= 0;
    }
    if (Source == flds) {
        return Logic.ColumnMovable(flds->currentRow()) &&
               (Target == FieldList || (Target == flds && Logic.ColumnDropTarget(lineAt(flds, Pos))));
    }
    return false;
}

bool TDataPropForm::DropOn(QWidget* Target, QWidget* Source, const QPoint& Pos)
{
    if (!CanDrop(Target, Source, Pos)) {
        return false;
    }
    const int line = lineAt(Target, Pos);
    bool done = true;
    if (Source == FieldList && Target == QuorCondition) {
        // A new condition; the line under the mouse (the last when below
        // them) is offered as its target.
        const int count = QuorCondition->Model().Count();
        QuorCondition->EditCondition(nullptr, Logic.RecordSetTable()->FindField(selectedFieldName()),
                                     line < 0 ? count - 1 : line);
    } else if (Source == QuorCondition) {
        QuorCondition->DeleteSelected();
        Logic.FiltersChanged = true;
    } else if (Source == FieldList && Target == SortOutline) {
        const int at = Logic.DropSortField(selectedFieldName(), line);
        done = at >= 0;
        showSorts(at);
        showFieldList();
    } else if (Source == SortOutline) {
        const int from = SortOutline->indexOfTopLevelItem(SortOutline->currentItem());
        if (Target == SortOutline) {
            const int at = Logic.DropSortLine(from, line);
            done = at >= 0;
            showSorts(done ? at : from);
        } else {
            done = Logic.RemoveSort(from);
            showSorts(std::min(from, int(Logic.SortFields().size()) - 1));
            showFieldList();
        }
    } else if (Source == FieldList) {
        const int at = Logic.DropColumnField(selectedFieldName(), line);
        done = at >= 0;
        showColumns(at);
        showFieldList();
    } else {
        const int from = flds->currentRow();
        if (Target == flds) {
            const int at = Logic.DropColumn(from, line);
            done = at >= 0;
            showColumns(done ? at : from);
        } else {
            done = Logic.RemoveColumn(from);
            showColumns(std::min(from, int(Logic.ShownColumns().size()) - 1));
            showFieldList();
        }
    }
    SetButtons();
    return done;
}

bool TDataPropForm::dragEvent(QObject* Watched, QEvent* Event)
{
    QAbstractItemView* target = nullptr;
    for (QAbstractItemView* view :
         std::initializer_list<QAbstractItemView*>{FieldList, SortOutline, QuorCondition, flds}) {
        if (view->viewport() == Watched) {
            target = view;
        }
    }
    return RouteFormDrag(
        Event, target, QuorCondition,
        // Entering is judged without a line; each move checks the line under the mouse.
        [this, target](QWidget* source, const QPoint& at, bool entering) {
            return CanDrop(target, source, entering ? QPoint(-1, -1) : at);
        },
        // The lists are rebuilt from the logic.
        [this, target](QWidget* source, const QPoint& at) { (void)DropOn(target, source, at); });
}
