#include "FormFieldMapper.h"

#include "data/tables/TableMapper.h"
#include "data/gui/FormUtils.h"
#include "platform/dbui/DBControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The data controls renamed here: edits (and their subclasses), memos and
// check boxes that are bound to a field.
bool isMappedDataControl(const QWidget* control)
{
    return (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QTextEdit*>(control) ||
            qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QCheckBox*>(control)) &&
           !control->property(kest::DataFieldProperty).toString().isEmpty();
}

} // namespace

void MapFormFields(TableMapper& Mapper, QWidget& Form, const TDataSource* Source)
{
    if (Mapper.FieldRenameMap.isEmpty()) {
        return;
    }
    // A combo's own line edit is a child of the combo, never bound to a
    // field, so the bound check keeps it out.
    QWidget* fieldList = Form.findChild<QWidget*>(QStringLiteral("FieldList"));
    const QList<QWidget*> controls = Form.findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (!isMappedDataControl(control)) {
            continue;
        }
        if (Source != nullptr) {
            const auto* bound = dynamic_cast<const TDBControl*>(control);
            if (bound == nullptr || bound->DataSource() != Source) {
                continue;
            }
        }
        const QString newName = Mapper.SiteFieldName(control->property(kest::DataFieldProperty).toString());
        control->setProperty(kest::DataFieldProperty, newName);
        if (auto* list = qobject_cast<QListWidget*>(fieldList)) {
            list->addItem(newName);
        } else if (auto* combo = qobject_cast<QComboBox*>(fieldList)) {
            combo->addItem(newName);
        }
    }
}
