#pragma once

#include "controls/grid/GridPanel.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QEvent;
class TGridSource;

enum TAlwaysShowEditing { seAuto, seTrue };

// One control floating over a grid's column (see GridSource.h); its
// settings take effect at the source's next placement.
class TFloater {
public:
    using TGridMessageEvent = std::function<void(TGridSource* Sender, QEvent* Message)>;

    TFloater() = default;
    TFloater(const TFloater&) = delete;
    TFloater& operator=(const TFloater&) = delete;
    // Copies the settings and the control of Source.
    void Assign(const TFloater& Source);

    TGridSource* Source() const { return source_; }
    QWidget* Control() const { return control_; }
    void SetControl(QWidget* c) { control_ = c; }
    TAlwaysShowEditing AlwaysShowEditing() const { return alwaysShowEditing_; }
    void SetAlwaysShowEditing(TAlwaysShowEditing v);
    TPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TPanelBevel v);
    QColor Color() const { return color_; }
    void SetColor(const QColor& v);
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& v);
    bool FitToCell() const { return fitToCell_; }
    void SetFitToCell(bool v);
    bool EditorOnly() const { return editorOnly_; }
    void SetEditorOnly(bool v);
    bool UsePanel() const { return usePanel_; }
    void SetUsePanel(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    // The view column of its field; -1 when no column shows it under that exact name.
    int Col = -1;
    QWidget* HomeParent() const { return homeParent_; }
    TGridPanel* Panel() const { return panel_; }
    // True while the control is being painted into a row.
    bool Painting = false;
    // Called after each event of the view has been handled.
    TGridMessageEvent OnGridMessage;
    // Makes the control show a row's value while it is painted into that
    // row; empty: the value goes to the control's user property.
    std::function<void(const QVariant& Value)> ShowValue;

private:
    friend class TGridSource;
    friend class TFloaters;
    QWidget* target() const;
    void changed();

    TGridSource* source_ = nullptr;
    QPointer<QWidget> control_;
    TAlwaysShowEditing alwaysShowEditing_ = seAuto;
    TPanelBevel bevel_ = bvNone;
    QColor color_{192, 192, 192};
    QString fieldName_;
    bool fitToCell_ = true;
    bool editorOnly_ = true;
    bool usePanel_ = false;
    bool visible_ = true;
    QPointer<QWidget> homeParent_;
    QPointer<TGridPanel> panel_;
    bool adopted_ = false;
};
