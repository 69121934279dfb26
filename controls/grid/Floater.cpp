/*
 * Holds the settings of one control that floats over a grid column and passes changes on to the
 * source that places it. Setters store the value, update a live panel where one exists, then call
 * changed(), which asks an active source for a new placement and a repaint. Geometry is left to
 * the source.
 */
#include "Floater.h"

#include "GridSource.h"

// source_, the panel and the adoption state stay behind, since Add() and adopt() set them for each
// floater; the control pointer is shared.
void TFloater::Assign(const TFloater& Source)
{
    alwaysShowEditing_ = Source.alwaysShowEditing_;
    bevel_ = Source.bevel_;
    color_ = Source.color_;
    control_ = Source.control_;
    fieldName_ = Source.fieldName_;
    fitToCell_ = Source.fitToCell_;
    editorOnly_ = Source.editorOnly_;
    usePanel_ = Source.usePanel_;
    visible_ = Source.visible_;
    ShowValue = Source.ShowValue;
}

QWidget* TFloater::target() const
{
    return panel_ ? static_cast<QWidget*>(panel_.data()) : control_.data();
}

void TFloater::changed()
{
    if (source_ && source_->Active()) {
        source_->SchedulePlacement();
        if (source_->Grid()) {
            source_->Grid()->viewport()->update();
        }
    }
}

void TFloater::SetAlwaysShowEditing(TAlwaysShowEditing v)
{
    alwaysShowEditing_ = v;
    changed();
}

void TFloater::SetBevel(TPanelBevel v)
{
    bevel_ = v;
    if (panel_) {
        panel_->SetBevel(v);
    }
    changed();
}

void TFloater::SetColor(const QColor& v)
{
    color_ = v;
    if (panel_) {
        panel_->SetColor(v);
    }
    changed();
}

void TFloater::SetFieldName(const QString& v)
{
    fieldName_ = v;
    changed();
}

void TFloater::SetFitToCell(bool v)
{
    fitToCell_ = v;
    changed();
}

void TFloater::SetEditorOnly(bool v)
{
    editorOnly_ = v;
    changed();
}

void TFloater::SetUsePanel(bool v)
{
    if (v == usePanel_) {
        return;
    }
    // Re-adopting moves the control into a panel or back onto the grid.
    const bool wasAdopted = adopted_ && source_;
    // Released under the old setting and adopted under the new one, because adopt() reads
    // usePanel_ to choose the parent.
    if (wasAdopted) {
        source_->release(this);
    }
    usePanel_ = v;
    if (wasAdopted) {
        source_->adopt(this);
    }
    changed();
}

void TFloater::SetVisible(bool v)
{
    visible_ = v;
    if (!v && target()) {
        target()->hide();
    }
    changed();
}
