#pragma once

#include "controls/grid/Floater.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTableView>

class QWidget;

// How a control asks to float over a grid's column: set Grid and Field and
// attach. Created with its control; the floater lives in the grid's source.
class TGridParent {
public:
    explicit TGridParent(QWidget* Control);
    virtual ~TGridParent();
    TGridParent(const TGridParent&) = delete;
    TGridParent& operator=(const TGridParent&) = delete;

    // Always "2.2"; kept for stored settings that name it.
    QString Version() const { return QStringLiteral("2.2"); }
    void SetVersion(const QString&) {}
    TAlwaysShowEditing AlwaysShowEditing() const { return alwaysShowEditing_; }
    void SetAlwaysShowEditing(TAlwaysShowEditing v);
    QTableView* Grid() const { return grid_; }
    // Detaches from the old grid; attaches to the new one when it was attached before.
    void SetGrid(QTableView* Grid);
    QString Field() const { return field_; }
    void SetField(const QString& v);
    bool FitToCell() const { return fitToCell_; }
    void SetFitToCell(bool v);
    bool EditorOnly() const { return editorOnly_; }
    void SetEditorOnly(bool v);
    bool UsePanel() const { return usePanel_; }
    void SetUsePanel(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);

    // Makes the control's floater on Grid (creating the grid's source when
    // it has none). Nothing without a control or grid.
    virtual void AttachToGrid();
    // Frees the control's floater, if any.
    virtual void DetachFromGrid();
    // The control's floater, or null.
    TFloater* Floater() const;

protected:
    QPointer<QWidget> control_;
    TAlwaysShowEditing alwaysShowEditing_ = seAuto;
    TPanelBevel bevel_ = bvRaised;
    QColor color_;
    QPointer<QTableView> grid_;
    QString field_;
    bool fitToCell_ = true;
    bool editorOnly_ = true;
    bool usePanel_ = false;
    bool visible_ = true;
};
