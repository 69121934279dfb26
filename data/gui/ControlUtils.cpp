#include "ControlUtils.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/dbui/DBControl.h"
#include "platform/ui/WinColors.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace {

constexpr char readOnlyProperty[] = "ReadOnly";
constexpr char colourProperty[] = "Color";
// The edit triggers a table view had before it was made read-only.
constexpr char savedTriggersProperty[] = "kestEditTriggers";

// Controls whose read-only state is their enabled state: they have no
// read-only mode of their own, and a disabled one still shows its value.
bool readOnlyByEnabled(const QWidget* control)
{
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control) ||
        qobject_cast<const QLabel*>(control)) {
        return true;
    }
    return qobject_cast<const QAbstractItemView*>(control) && !qobject_cast<const QTableView*>(control);
}

bool hasReadOnlyProperty(const QWidget* control)
{
    return control->property(readOnlyProperty).isValid();
}

// Declared by the class, not set on one object: such a control's own idea of
// read-only (a data control's refuses edits of its field) wins over its Qt
// class's.
bool declaresReadOnly(const QWidget* control)
{
    return control->metaObject()->indexOfProperty(readOnlyProperty) >= 0;
}

// The controls with a background of their own: editors, combos and views.
bool takesColour(const QWidget* control)
{
    return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QTextEdit*>(control) ||
           qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control) ||
           qobject_cast<const QComboBox*>(control) || qobject_cast<const QAbstractItemView*>(control) ||
           hasReadOnlyProperty(control);
}

} // namespace

void SetControlEditable(QWidget* Control, bool Editable)
{
    if (!Control) {
        return;
    }
    SetControlColor(Control, kest::winColor(Editable ? kest::clWindow : kest::clBtnFace));
    SetControlReadOnly(Control, !Editable);
}

void SetControlColor(QWidget* Control, const QColor& Colour)
{
    if (!Control || !takesColour(Control)) {
        return;
    }
    // A combo without an editor paints its face with the button colour, an
    // editor its field with the base colour; both are set so that either
    // kind shows the colour. Roles left unset keep following the palette.
    QPalette palette = Control->palette();
    const QPalette inherited = Control->parentWidget() ? Control->parentWidget()->palette() : QPalette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button}) {
        if (role == QPalette::Button && !qobject_cast<QComboBox*>(Control)) {
            continue;
        }
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, role, Colour.isValid() ? Colour : inherited.color(group, role));
        }
    }
    Control->setPalette(palette);
    // A control that paints with a colour of its own (the incremental
    // combos, whose lists follow it) declares it: it takes the colour too.
    if (Control->metaObject()->indexOfProperty(colourProperty) >= 0) {
        Control->setProperty(colourProperty, palette.color(QPalette::Active, QPalette::Base));
    }
}

QColor GetControlColor(const QWidget* Control)
{
    if (!Control) {
        return {};
    }
    return Control->palette().color(takesColour(Control) ? QPalette::Base : Control->backgroundRole());
}

bool IsControlReadOnly(const QWidget* Control)
{
    if (!Control) {
        return false;
    }
    if (declaresReadOnly(Control)) {
        const bool readOnly = Control->property(readOnlyProperty).toBool();
        return qobject_cast<const QCheckBox*>(Control) ? readOnly || !Control->isEnabled() : readOnly;
    }
    if (readOnlyByEnabled(Control)) {
        return !Control->isEnabled();
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(Control)) {
        return edit->isReadOnly();
    }
    if (auto* memo = qobject_cast<const QTextEdit*>(Control)) {
        return memo->isReadOnly();
    }
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(Control)) {
        return memo->isReadOnly();
    }
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(Control)) {
        return spin->isReadOnly();
    }
    if (auto* table = qobject_cast<const QTableView*>(Control)) {
        return table->editTriggers() == QAbstractItemView::NoEditTriggers;
    }
    if (hasReadOnlyProperty(Control)) {
        return Control->property(readOnlyProperty).toBool();
    }
    return false;
}

void SetControlReadOnly(QWidget* Control, bool ReadOnly)
{
    if (!Control) {
        return;
    }
    if (declaresReadOnly(Control)) {
        Control->setProperty(readOnlyProperty, ReadOnly);
        // A check box that cannot be changed also looks it.
        if (qobject_cast<QCheckBox*>(Control)) {
            Control->setEnabled(!ReadOnly);
        }
    } else if (readOnlyByEnabled(Control)) {
        Control->setEnabled(!ReadOnly);
    } else if (auto* edit = qobject_cast<QLineEdit*>(Control)) {
        edit->setReadOnly(ReadOnly);
    } else if (auto* memo = qobject_cast<QTextEdit*>(Control)) {
        memo->setReadOnly(ReadOnly);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(Control)) {
        plain->setReadOnly(ReadOnly);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(Control)) {
        spin->setReadOnly(ReadOnly);
    } else if (auto* table = qobject_cast<QTableView*>(Control)) {
        const bool isReadOnly = table->editTriggers() == QAbstractItemView::NoEditTriggers;
        if (ReadOnly && !isReadOnly) {
            table->setProperty(savedTriggersProperty, int(table->editTriggers()));
            table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        } else if (!ReadOnly && isReadOnly) {
            const QVariant saved = table->property(savedTriggersProperty);
            table->setEditTriggers(saved.isValid() ? QAbstractItemView::EditTriggers(saved.toInt())
                                                   : QAbstractItemView::DoubleClicked |
                                                         QAbstractItemView::EditKeyPressed |
                                                         QAbstractItemView::AnyKeyPressed);
        }
    } else if (hasReadOnlyProperty(Control)) {
        Control->setProperty(readOnlyProperty, ReadOnly);
    }
}

void CopyRichText(QTextEdit& Dest, QTextEdit& Source)
{
    Dest.setAcceptRichText(true);
    Source.setAcceptRichText(true);
    // A fragment carries every format property, the program's own ones
    // (such as protected text) too, where HTML would drop them.
    const QTextDocumentFragment content(Source.document());
    Dest.clear();
    QTextCursor cursor(Dest.document());
    cursor.insertFragment(content);
}

TField* GetControlField(QWidget* Control)
{
    if (!Control || qobject_cast<QLabel*>(Control)) {
        return nullptr;
    }
    const auto* data = dynamic_cast<const TDBControl*>(Control);
    if (!data) {
        return nullptr;
    }
    if (!data->FindsFieldByName()) {
        if (TField* field = data->Field()) {
            return field;
        }
    }
    const TDataSource* source = data->DataSource();
    const TDataSet* dataSet = source ? source->DataSet() : nullptr;
    return dataSet ? dataSet->FindField(data->DataField()) : nullptr;
}
