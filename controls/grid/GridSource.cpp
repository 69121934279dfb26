/*
 * Lays controls over the cells of a table view and, for floaters that are not EditorOnly, paints
 * copies into the other rows. Activation installs event filters on the view and its viewport,
 * connects to scrolling, header and selection changes, and moves the controls onto the viewport;
 * deactivation undoes this. View changes lead to SchedulePlacement(), which queues one
 * PlaceFloaters() that matches columns to fields and shows, hides or sizes the floaters, while
 * paint events go to paintRows() and keys to gridKey(). Adoption and release must pair up, as
 * release() returns a control to the parent that adopt() remembered.
 */
#include "GridSource.h"

#include "platform/sys/Exceptions.h"
#include "platform/ui/WinColors.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

namespace {

// Keeps the view's own editor away from a column a floater serves.
class NoEditorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return nullptr;
    }
};

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString GridColumnField(const QTableView* Grid, int Column)
{
    const QAbstractItemModel* model = Grid ? Grid->model() : nullptr;
    if (!model || Column < 0 || Column >= model->columnCount()) {
        return {};
    }
    // The field name is read from UserRole first, so a column whose caption differs from its field
    // can still be matched; without it the caption serves as the name.
    const QVariant name = model->headerData(Column, Qt::Horizontal, Qt::UserRole);
    return name.isValid() ? name.toString() : model->headerData(Column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QRect FloaterRect(const QRect& R, int ColumnWidth, const QSize& ControlSize, bool FitToCell, bool EditorOnly)
{
    if (FitToCell) {
        return {R.topLeft(), QSize(EditorOnly ? R.width() : ColumnWidth, R.height())};
    }
    // Centred at its own size: a 60x20 control in a 100x30 cell at (10, 20) lands at (10 + 20, 20
    // + 5) = (30, 25). One wider than the cell gets a negative offset and overhangs both sides.
    return {R.left() + (R.width() - ControlSize.width()) / 2, R.top() + (R.height() - ControlSize.height()) / 2,
            ControlSize.width(), ControlSize.height()};
}

TGridSource::TGridSource(QObject* Owner) : QObject(Owner), noEditor_(std::make_unique<NoEditorDelegate>())
{
}

TGridSource::~TGridSource()
{
    // Both steps need the source's members alive: deactivation takes noEditor_ off the view before
    // it is freed, and Clear() calls back into removing().
    SetActive(false);
    floaters_.Clear();
}

TGridSource* TGridSource::Find(const QObject* Owner, const QTableView* Grid)
{
    if (!Owner) {
        return nullptr;
    }
    for (TGridSource* s : Owner->findChildren<TGridSource*>(Qt::FindDirectChildrenOnly)) {
        if (s->Grid() == Grid) {
            return s;
        }
    }
    return nullptr;
}

void TGridSource::SetGrid(QTableView* Grid)
{
    if (Grid == grid_) {
        return;
    }
    if (Grid) {
        if (TGridSource* other = Find(parent(), Grid)) {
            throw ELogicError(QStringLiteral("There is already a GridSource attached to this grid. <%1>")
                                  .arg(other->objectName()));
        }
    }
    const bool wasActive = active_;
    SetActive(false);
    grid_ = Grid;
    // Floaters added while there was no grid could not activate the source, so their presence
    // alone starts it now.
    if (grid_ && (wasActive || floaters_.Count() > 0)) {
        SetActive(true);
    }
}

void TGridSource::SetActive(bool v)
{
    if (v && !active_) {
        activate();
    } else if (!v && active_) {
        deactivate();
    }
}

void TGridSource::activate()
{
    if (!grid_) {
        return;
    }
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    auto later = [this] { SchedulePlacement(); };
    // release() does not use grid_, only the controls and panels, so it can run while the view is
    // being destroyed; the saved delegates are dropped, not restored.
    connections_.push_back(connect(grid_, &QObject::destroyed, this, [this] {
        // The view is going: nothing of it may be touched any more.
        for (int i = 0; i < floaters_.Count(); ++i) {
            release(floaters_.Item(i));
        }
        connections_.clear();
        savedDelegates_.clear();
        active_ = false;
    }));
    connections_.push_back(connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, later));
    connections_.push_back(connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, later));
    connections_.push_back(connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, later));
    connections_.push_back(connect(grid_->horizontalHeader(), &QHeaderView::sectionMoved, this, later));
    if (grid_->selectionModel()) {
        connections_.push_back(
            connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
                // Hidden at once, so no floater lingers over the old cell until the queued
                // placement runs.
                hideAll(false);
                SchedulePlacement();
            }));
    }
    active_ = true;
    for (int i = 0; i < floaters_.Count(); ++i) {
        adopt(floaters_.Item(i));
    }
    refreshCols();
    grid_->viewport()->update();
    SchedulePlacement();
}

void TGridSource::deactivate()
{
    if (!grid_) {
        active_ = false;
        return;
    }
    grid_->removeEventFilter(this);
    grid_->viewport()->removeEventFilter(this);
    for (const auto& c : connections_) {
        disconnect(c);
    }
    connections_.clear();
    for (int i = 0; i < floaters_.Count(); ++i) {
        release(floaters_.Item(i));
    }
    // A saved null puts the column back on the view's general delegate.
    for (auto& [column, delegate] : savedDelegates_) {
        grid_->setItemDelegateForColumn(column, delegate);
    }
    savedDelegates_.clear();
    grid_->viewport()->update();
    active_ = false;
}

// Needs grid_ set. Moves the control onto the viewport, directly or inside a new hidden panel, and
// remembers its old parent; adopted_ makes a second call do nothing.
void TGridSource::adopt(TFloater* f)
{
    QWidget* control = f->Control();
    if (!control || f->adopted_) {
        return;
    }
    f->homeParent_ = control->parentWidget();
    if (f->UsePanel()) {
        auto* panel = new TGridPanel(grid_->viewport());
        panel->SetColor(f->Color());
        panel->SetBevel(f->Bevel());
        panel->hide();
        control->setParent(panel);
        // Shown within the hidden panel, so from here on showing or hiding the panel alone decides
        // whether the control is seen.
        control->show();
        f->panel_ = panel;
    } else {
        control->hide();
        control->setParent(grid_->viewport());
    }
    f->adopted_ = true;
}

void TGridSource::release(TFloater* f)
{
    if (!f->adopted_) {
        return;
    }
    f->adopted_ = false;
    // The control leaves the panel before the panel is deleted, as a widget deletes its children.
    // After that panel_ reads null and target() is the control again.
    if (QWidget* control = f->Control()) {
        control->hide();
        control->setParent(f->homeParent_);
    }
    f->homeParent_ = nullptr;
    if (f->panel_) {
        delete f->panel_.data();
    }
}

void TGridSource::added(TFloater* f)
{
    if (QWidget* control = f->Control()) {
        connect(control, &QObject::destroyed, this, [this, f](QObject*) {
            // The control is gone: its floater goes with it.
            for (int i = 0; i < floaters_.Count(); ++i) {
                if (floaters_.Item(i) == f) {
                    f->adopted_ = false;
                    floaters_.Remove(f);
                    return;
                }
            }
        });
    }
    if (active_) {
        adopt(f);
        refreshCols();
        grid_->viewport()->update();
        SchedulePlacement();
    } else {
        // Adopts f as well, since Add() has already put it in the list; without a grid nothing
        // happens until SetGrid().
        SetActive(true);
    }
}

void TGridSource::removing(TFloater* f)
{
    if (f->Control()) {
        // Otherwise a control outliving its floater would later run the handler from added() for
        // it.
        disconnect(f->Control(), &QObject::destroyed, this, nullptr);
    }
    if (active_) {
        release(f);
        if (grid_) {
            grid_->viewport()->update();
        }
    }
}

QString TGridSource::SelectedField() const
{
    if (!grid_ || !grid_->currentIndex().isValid()) {
        return {};
    }
    return GridColumnField(grid_, grid_->currentIndex().column());
}

void TGridSource::refreshCols()
{
    if (!grid_ || !grid_->model()) {
        return;
    }
    std::vector<int> owned;
    for (int i = 0; i < floaters_.Count(); ++i) {
        floaters_.Item(i)->Col = -1;
    }
    const int columns = grid_->model()->columnCount();
    for (int c = 0; c < columns; ++c) {
        const QString field = GridColumnField(grid_, c);
        for (int i = 0; i < floaters_.Count() && !field.isEmpty(); ++i) {
            TFloater* f = floaters_.Item(i);
            // The first floater with the name gets the column, and the last matching column sets
            // its Col: with fields Id, Name, Name a floater for Name ends at Col 2 and owns
            // columns 1 and 2.
            if (f->FieldName() == field) {
                f->Col = c;
                owned.push_back(c);
                break;
            }
        }
    }
    // The view's own editor stays away from the columns the floaters serve;
    // delegates change only when that set changes, as each change relayouts.
    for (auto it = savedDelegates_.begin(); it != savedDelegates_.end();) {
        if (std::find(owned.begin(), owned.end(), it->first) == owned.end()) {
            grid_->setItemDelegateForColumn(it->first, it->second);
            it = savedDelegates_.erase(it);
        } else {
            ++it;
        }
    }
    for (int c : owned) {
        // An already served column is skipped, or noEditor_ would be saved as the delegate to
        // restore later.
        const bool known = std::any_of(savedDelegates_.begin(), savedDelegates_.end(),
                                       [c](const auto& saved) { return saved.first == c; });
        if (!known) {
            savedDelegates_.emplace_back(c, grid_->itemDelegateForColumn(c));
            grid_->setItemDelegateForColumn(c, noEditor_.get());
        }
    }
}

bool TGridSource::onSelectedField(const TFloater* f) const
{
    // Ignores case, unlike the exact match in refreshCols(): a floater for "name" is on a selected
    // column "Name" although its Col stays -1.
    return !f->FieldName().isEmpty() && sameName(f->FieldName(), SelectedField());
}

bool TGridSource::hasFocus(const TFloater* f) const
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* t = f->target();
    return focus && t && (focus == t || t->isAncestorOf(focus));
}

void TGridSource::hideFloater(TFloater* f)
{
    if (QWidget* t = f->target()) {
        t->hide();
    }
}

void TGridSource::hideAll(bool exceptFocused)
{
    for (int i = 0; i < floaters_.Count(); ++i) {
        TFloater* f = floaters_.Item(i);
        if (!(exceptFocused && hasFocus(f))) {
            hideFloater(f);
        }
    }
}

// Any number of calls before the event loop runs again end in one placement. The delay also lets
// the view finish the current event, so the new current cell and geometry are the ones read.
void TGridSource::SchedulePlacement()
{
    if (placementPending_) {
        return;
    }
    placementPending_ = true;
    QTimer::singleShot(0, this, [this] {
        placementPending_ = false;
        PlaceFloaters();
    });
}

void TGridSource::PlaceFloaters()
{
    if (!active_ || !grid_) {
        return;
    }
    refreshCols();
    const QModelIndex current = grid_->currentIndex();
    for (int i = 0; i < floaters_.Count(); ++i) {
        TFloater* f = floaters_.Item(i);
        if (!f->Visible() || !f->Control()) {
            continue;
        }
        if (f->EditorOnly() && !f->FieldName().isEmpty() && !onSelectedField(f)) {
            hideFloater(f);
            continue;
        }
        // Field-bound floaters that are not EditorOnly are placed in their own column on the
        // current row even when another column is selected; place() then treats them as inactive.
        // EditorOnly ones are placed only when their field is selected.
        const bool placed = (!f->FieldName().isEmpty() && !f->EditorOnly()) || onSelectedField(f);
        if (placed && current.isValid()) {
            place(f, current.row(), f->EditorOnly() ? current.column() : f->Col, false);
        } else if (!current.isValid()) {
            hideFloater(f);
        }
    }
}

void TGridSource::place(TFloater* f, int row, int column, bool forced)
{
    QWidget* t = f->target();
    QWidget* control = f->Control();
    if (!t || !control || !grid_->model()) {
        return;
    }
    const QRect r = column < 0 ? QRect() : grid_->visualRect(grid_->model()->index(row, column));
    if (r.isEmpty() || !r.intersects(grid_->viewport()->rect())) {
        hideFloater(f);
        return;
    }
    const bool forEditing = forced || f->AlwaysShowEditing() == seTrue;
    // Decides between editing and just showing. With the grid focused on the floater's field,
    // seAuto and no force, an EditorOnly floater is inactive until F2 or a typed character forces
    // it or it gets the focus; one that is not EditorOnly is active at once. seTrue makes either,
    // if visible, active on its field, whatever has the focus.
    const bool inactive = !f->Visible() || !onSelectedField(f)
                          || (!forEditing && !((grid_->hasFocus() && !f->EditorOnly()) || hasFocus(f)));
    const int columnWidth = grid_->columnWidth(column);
    auto sizeTo = [&] {
        if (f->panel_) {
            f->panel_->setGeometry(r.left(), r.top(), columnWidth, r.height());
            // The panel covers the cell, and the control is laid out inside it in panel
            // coordinates, hence the origin (0, 0).
            const QRect inner = FloaterRect(QRect(QPoint(0, 0), f->panel_->size()), columnWidth, control->size(),
                                            f->FitToCell(), f->EditorOnly());
            control->setGeometry(inner);
        } else {
            control->setGeometry(FloaterRect(r, columnWidth, control->size(), f->FitToCell(), f->EditorOnly()));
        }
    };
    if (inactive && !f->EditorOnly()) {
        // Painted into the cell with the other rows instead.
        hideFloater(f);
        sizeTo();
        // The repaint reaches paintRows(), which draws the current row's copy only while the real
        // floater is hidden.
        grid_->viewport()->update(r);
        return;
    }
    if (inactive) {
        if (grid_->hasFocus()) {
            // Shown without the focus, it looks like the grid's selected cell.
            sizeTo();
            t->show();
            t->raise();
        } else {
            hideFloater(f);
        }
        return;
    }
    sizeTo();
    t->show();
    t->raise();
    if (f->panel_) {
        f->panel_->SetColor(kest::winColor(kest::clHighlight));
        if (grid_->selectionBehavior() == QAbstractItemView::SelectRows) {
            f->panel_->SetBevel(f->Bevel());
        }
    }
    // Comes after show(), since a hidden widget cannot take the keyboard. The grid's FocusOut then
    // runs hideAll(true), which spares this floater because the focus is already on it.
    control->setFocus(Qt::OtherFocusReason);
}

void TGridSource::paintRows(QPaintEvent* e)
{
    if (!grid_->model()) {
        return;
    }
    QPainter painter(grid_->viewport());
    const QModelIndex current = grid_->currentIndex();
    const int first = std::max(grid_->rowAt(0), 0);
    int last = grid_->rowAt(grid_->viewport()->height() - 1);
    // rowAt() gives -1 below the last row: five 20-pixel rows in a 300-pixel viewport make last 4.
    // With an empty model it becomes -1 and no row is painted.
    if (last < 0) {
        last = grid_->model()->rowCount() - 1;
    }
    for (int i = 0; i < floaters_.Count(); ++i) {
        TFloater* f = floaters_.Item(i);
        QWidget* control = f->Control();
        if (f->EditorOnly() || !f->Visible() || f->Col < 0 || !control) {
            continue;
        }
        QWidget* t = f->target();
        const QByteArray property = control->metaObject()->userProperty().name();
        // One control draws all the rows, so its own value is kept here and put back after the
        // loop, with signals blocked so the borrowed values do not look like edits.
        const QVariant own = property.isEmpty() ? QVariant() : control->property(property);
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = grid_->model()->index(row, f->Col);
            const QRect r = grid_->visualRect(index);
            if (!r.intersects(e->rect()) || (row == current.row() && t->isVisible())) {
                continue;
            }
            // The control shows the row's value, as an item editor would.
            f->Painting = true;
            const QSignalBlocker block(control);
            if (f->ShowValue) {
                f->ShowValue(index.data(Qt::EditRole));
            } else if (!property.isEmpty()) {
                control->setProperty(property, index.data(Qt::EditRole));
            }
            if (f->panel_) {
                const bool currentRow = row == current.row() && grid_->selectionBehavior() == QAbstractItemView::SelectRows;
                f->panel_->SetBevel(currentRow ? bvNone : f->Bevel());
                f->panel_->SetColor(currentRow ? kest::winColor(kest::clHighlight) : f->Color());
                f->panel_->resize(grid_->columnWidth(f->Col), r.height());
            } else {
                control->resize(FloaterRect(r, grid_->columnWidth(f->Col), control->size(), f->FitToCell(), false).size());
            }
            const QRect at = f->panel_ ? r : FloaterRect(r, grid_->columnWidth(f->Col), control->size(), f->FitToCell(), false);
            t->render(&painter, at.topLeft(), QRegion(), QWidget::DrawChildren);
            f->Painting = false;
        }
        if (!property.isEmpty()) {
            const QSignalBlocker block(control);
            control->setProperty(property, own);
        }
    }
}

bool TGridSource::gridKey(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The view moves the current cell itself; false lets it, and eventFilter() then queues a
        // placement at the new cell.
        hideAll(false);
        return false;
    case Qt::Key_Escape:
        return false;
    default:
        break;
    }
    const QModelIndex current = grid_->currentIndex();
    const bool isChar = !e->text().isEmpty() && e->text()[0].isPrint();
    // F2 opens the floater as it is; a printable character opens it and is passed on, so typing
    // "a" starts the entry with that key. Other keys stay with the view.
    if (!current.isValid() || (e->key() != Qt::Key_F2 && !isChar)) {
        return false;
    }
    bool taken = false;
    for (int i = 0; i < floaters_.Count(); ++i) {
        TFloater* f = floaters_.Item(i);
        if (!f->Visible() || !onSelectedField(f) || !f->Control()) {
            continue;
        }
        place(f, current.row(), current.column(), true);
        if (isChar) {
            // The key typed into the cell goes on into the control.
            QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), e->count());
            QCoreApplication::sendEvent(f->Control(), &copy);
        }
        taken = true;
    }
    // True keeps the key from the view, which would otherwise act on it too.
    return taken;
}

bool TGridSource::eventFilter(QObject* watched, QEvent* event)
{
    if (!grid_) {
        return false;
    }
    bool handled = false;
    if (watched == grid_->viewport()) {
        switch (event->type()) {
        case QEvent::Paint:
            if (!inPaint_) {
                // The view paints first; the floaters' copies go on top.
                inPaint_ = true;
                // Sending the event again passes this filter with inPaint_ set, so the viewport
                // paints normally; handled then stops a second normal painting over the copies.
                QCoreApplication::sendEvent(watched, event);
                inPaint_ = false;
                paintRows(static_cast<QPaintEvent*>(event));
                handled = true;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Runs before the view handles the click; the queued placement comes after it and
            // reads the current cell the click left.
            hideAll(false);
            SchedulePlacement();
            break;
        case QEvent::Resize:
            SchedulePlacement();
            break;
        default:
            break;
        }
    } else if (watched == grid_) {
        switch (event->type()) {
        case QEvent::KeyPress:
            handled = gridKey(static_cast<QKeyEvent*>(event));
            if (!handled) {
                SchedulePlacement();
            }
            break;
        case QEvent::FocusIn:
            SchedulePlacement();
            break;
        case QEvent::FocusOut:
            hideAll(true);
            break;
        default:
            break;
        }
    }
    if (watched == grid_ || watched == grid_->viewport()) {
        for (int i = 0; i < floaters_.Count(); ++i) {
            if (floaters_.Item(i)->OnGridMessage) {
                floaters_.Item(i)->OnGridMessage(this, event);
            }
        }
    }
    return handled;
}
