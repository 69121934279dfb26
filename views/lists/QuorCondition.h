#pragma once
// The condition outline: a whole condition list as indented lines, one
// condition a line, edited in place (add, modify, delete, clear, and
// regroup by dragging one line onto another). Its copies and their edits
// live in ConditionOutline; this widget shows them and runs the dialog.

#include "controls/edits/QuorOutline.h"
#include "views/lists/ConditionOutline.h"
#include "views/lists/FilterDefState.h"

#include <functional>

class TDataSet;
class TField;
class TFilterList;

class TQuorCondition : public TQuorOutline {
    Q_OBJECT
public:
    explicit TQuorCondition(QWidget* Owner = nullptr);
    ~TQuorCondition() override;

    QString DialogCaption;
    bool ChangeMode = false;
    TFindFieldCacheEvent FindCache;
    // Passed to the dialog as Editable.
    bool AllowEdit = true;
    // Fired whenever the user changed the list.
    std::function<void(QObject* Sender)> OnChanged;

    TDataSet* DataSet() const { return model_.DataSet(); }
    void SetDataSet(TDataSet* Value);
    // The lines' logic (copies, selection, texts).
    const ConditionOutline& Model() const { return model_; }

    // Shows copies of List's conditions and selects the last line.
    void LoadConditions(const TFilterItems& List);
    void LoadConditions(const TFilterList& List);
    // List := copies of the lines' conditions with their levels.
    void SaveConditions(TFilterList& List) const;
    // Empties the outline (no OnChanged).
    void ClearConditions();
    // Edits Item (null: a new condition on Field) in the dialog and places
    // it as chosen there. Index: the condition offered as target for a new
    // one; below 0 or the number of lines means the selected line.
    void EditCondition(TFilteritem* Item, TField* Field, int Index);
    // Edits the selected line's condition; nothing without a selection.
    void EditSelected(QObject* Sender);
    // Deletes the selected line (its sub-conditions move up); beeps without one.
    void DeleteSelected();
    // Makes line FromLine's condition (lines from 1) an AND sub-condition
    // of line ToLine's. Into its own group: an error box, then ELogicError "Bad Copy".
    void MoveCondition(int FromLine, int ToLine);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuild();
    int lineOf(QTreeWidgetItem* item) const;

    ConditionOutline model_;
    QList<QTreeWidgetItem*> lines_;
};

// Routes a drag over one of a form's lists (Target; null: none of them) to
// the form's checks: entering and moving ask CanDrop (Entering: the drag
// just came in), a drop runs DropOn and leaves the drag's source its items,
// as the form rebuilds its lists itself. Lines dragged within Outline are
// regrouped by the outline itself. False when the event is no drag the
// form handles.
bool RouteFormDrag(QEvent* Event, QWidget* Target, const TQuorCondition* Outline,
                   const std::function<bool(QWidget* Source, const QPoint& At, bool Entering)>& CanDrop,
                   const std::function<void(QWidget* Source, const QPoint& At)>& DropOn);
