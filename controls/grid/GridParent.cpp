/*
 * Keeps a control's floating settings and mirrors them onto its floater while one exists.
 * AttachToGrid() finds or creates the source under the grid's parent, or under the grid itself
 * when it has none, and adds a floater carrying the stored settings; setters store first, then
 * forward to that floater. The floater is not cached but looked up on each use, so it may vanish
 * with its control or source.
 */
#include "GridParent.h"

#include "GridSource.h"

#include "platform/ui/WinColors.h"

TGridParent::TGridParent(QWidget* Control) : control_(Control), color_(kest::winColor(kest::clBtnFace))
{
}

// No detaching is done here; the source removes the floater itself when it sees the control
// destroyed.
TGridParent::~TGridParent() = default;

TFloater* TGridParent::Floater() const
{
    // Only the grid's own source is asked: the control's window may be
    // half destroyed when the control goes.
    if (!control_ || !grid_) {
        return nullptr;
    }
    TGridSource* s = TGridSource::Find(grid_->parent() ? grid_->parent() : grid_.data(), grid_);
    return s ? s->Floaters().FindByControl(control_) : nullptr;
}

void TGridParent::AttachToGrid()
{
    if (!control_) {
        return;
    }
    DetachFromGrid();
    if (!grid_ || Floater()) {
        return;
    }
    QObject* owner = grid_->parent() ? grid_->parent() : grid_.data();
    TGridSource* source = TGridSource::Find(owner, grid_);
    if (!source) {
        source = new TGridSource(owner);
        source->SetGrid(grid_);
    }
    // Filled in before Add(): without a source, changed() does nothing, so the first placement
    // already sees all the settings.
    auto f = std::make_unique<TFloater>();
    f->SetControl(control_);
    f->SetAlwaysShowEditing(alwaysShowEditing_);
    f->SetBevel(bevel_);
    f->SetColor(color_);
    f->SetFieldName(field_);
    f->SetFitToCell(fitToCell_);
    f->SetEditorOnly(editorOnly_);
    f->SetUsePanel(usePanel_);
    f->SetVisible(visible_);
    source->Floaters().Add(std::move(f));
}

void TGridParent::DetachFromGrid()
{
    if (TFloater* f = Floater()) {
        f->Source()->Floaters().Remove(f);
    }
}

void TGridParent::SetAlwaysShowEditing(TAlwaysShowEditing v)
{
    alwaysShowEditing_ = v;
    if (TFloater* f = Floater()) {
        f->SetAlwaysShowEditing(v);
    }
}

void TGridParent::SetGrid(QTableView* Grid)
{
    if (Grid == grid_) {
        return;
    }
    // The lookup goes through grid_, so the old floater is found and removed before grid_ changes.
    TFloater* f = Floater();
    const bool wasAttached = f && f->Source()->Active();
    DetachFromGrid();
    grid_ = Grid;
    if (wasAttached) {
        AttachToGrid();
    }
}

void TGridParent::SetField(const QString& v)
{
    field_ = v;
    if (TFloater* f = Floater()) {
        f->SetFieldName(v);
    }
}

void TGridParent::SetFitToCell(bool v)
{
    fitToCell_ = v;
    if (TFloater* f = Floater()) {
        f->SetFitToCell(v);
    }
}

void TGridParent::SetEditorOnly(bool v)
{
    editorOnly_ = v;
    if (TFloater* f = Floater()) {
        f->SetEditorOnly(v);
    }
}

void TGridParent::SetUsePanel(bool v)
{
    usePanel_ = v;
    if (TFloater* f = Floater()) {
        f->SetUsePanel(v);
    }
}

void TGridParent::SetVisible(bool v)
{
    visible_ = v;
    if (TFloater* f = Floater()) {
        f->SetVisible(v);
    }
}
