// The notification editor's drag and drop and its field-list focus rules:
// a field dragged onto the condition outline adds a condition, a condition
// dragged back onto the field list is removed, and Enter in the field list
// adds one. What a drop does is decided by TNotifyEditState::DropFor; this
// file maps the mouse onto lines.

#include "NotifyForm.h"

#include "controls/combos/QuorAddrBox.h"
#include "data/views/FilterTable.h"
#include "views/lists/QuorCondition.h"

#include <QCheckBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

void TNotifyForm::setupDragDrop()
{
    FieldList->setDragEnabled(true);
    FieldList->setDragDropMode(QAbstractItemView::DragDrop);
    FieldList->setDefaultDropAction(Qt::CopyAction);
    // The outline moves its own lines; the filters add the drags between
    // the two lists.
    FieldList->viewport()->installEventFilter(this);
    QuorCondition->viewport()->installEventFilter(this);
    FieldList->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{MailToMemo, SubjectEdit, AppendTitleCheck, OKButton, CancelButton,
                                                      HelpButton, ModifyButton, RemoveButton, ClearButton,
                                                      QuorCondition}) {
        w->installEventFilter(this);
    }
}

int TNotifyForm::lineAt(const QPoint& Pos) const
{
    // Lines count in display order, sub-conditions included.
    int line = -1;
    for (QTreeWidgetItem* item = QuorCondition->itemAt(Pos); item != nullptr; item = QuorCondition->itemAbove(item)) {
        ++line;
    }
    return line;
}

TNotifyEditState::Drop TNotifyForm::dropFor(QWidget* Target, QWidget* Source, const QPoint& Pos) const
{
    using Part = TNotifyEditState::DragPart;
    auto partOf = [this](QWidget* w, Part& part) {
        if (w == FieldList) {
            part = Part::FieldList;
            return true;
        }
        if (w == QuorCondition) {
            part = Part::Outline;
            return true;
        }
        return false;
    };
    Part source{};
    Part target{};
    if (!partOf(Source, source) || !partOf(Target, target)) {
        return {};
    }
    return state_.DropFor(source, target, FieldList->currentItem() != nullptr, QuorCondition->Model().Selected() >= 0,
                          target == Part::Outline ? lineAt(Pos) : -1, QuorCondition->Model().Count());
}

bool TNotifyForm::CanDrop(QWidget* Target, QWidget* Source, const QPoint& Pos) const
{
    return dropFor(Target, Source, Pos).Action != TNotifyEditState::Drop::None;
}

bool TNotifyForm::DropOn(QWidget* Target, QWidget* Source, const QPoint& Pos)
{
    const TNotifyEditState::Drop drop = dropFor(Target, Source, Pos);
    if (drop.Action == TNotifyEditState::Drop::AddCondition) {
        TField* field =
            table_ != nullptr ? table_->FindField(FieldList->currentItem()->data(Qt::UserRole).toString()) : nullptr;
        if (field == nullptr) {
            return false;
        }
        QuorCondition->EditCondition(nullptr, field, drop.Target);
    } else if (drop.Action == TNotifyEditState::Drop::RemoveCondition) {
        QuorCondition->DeleteSelected();
    } else {
        return false;
    }
    SetButtons();
    return true;
}

void TNotifyForm::ClearFieldListItem()
{
    if (FieldList->currentItem() != nullptr) {
        FieldList->setCurrentItem(nullptr);
        FieldList->clearSelection();
    }
    SetButtons();
}

bool TNotifyForm::eventFilter(QObject* Watched, QEvent* Event)
{
    const QEvent::Type type = Event->type();
    if (type == QEvent::FocusIn && Watched != FieldList && Watched != FieldList->viewport()) {
        ClearFieldListItem();
        return false;
    }
    if (Watched == FieldList && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && AddButton->isEnabled()) {
            AddClick();
            return true;
        }
        return false;
    }
    if (Watched != FieldList->viewport() && Watched != QuorCondition->viewport()) {
        return false;
    }
    QWidget* target = Watched == FieldList->viewport() ? static_cast<QWidget*>(FieldList) : QuorCondition;
    return RouteFormDrag(
        Event, target, QuorCondition,
        [this, target](QWidget* source, const QPoint& at, bool) { return CanDrop(target, source, at); },
        // The lists are rebuilt from the rule's copies.
        [this, target](QWidget* source, const QPoint& at) { (void)DropOn(target, source, at); });
}
