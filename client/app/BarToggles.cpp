#include "BarToggles.h"

#include "controls/bars/QuorStatus.h"
#include "controls/forms/QuorForm.h"
#include "data/services/ShownText.h"
#include "data/settings/Globals.h"

#include <QAction>

namespace {

// The base window an item belongs to: its parent chain, then the widgets
// it is shown in (a menu's item is parented to the menu or to the window).
TQuorForm* ownerForm(const QAction& item)
{
    for (QObject* o = item.parent(); o != nullptr; o = o->parent()) {
        if (auto* form = qobject_cast<TQuorForm*>(o)) {
            return form;
        }
    }
    for (QObject* o : item.associatedObjects()) {
        if (auto* widget = qobject_cast<QWidget*>(o)) {
            if (auto* form = qobject_cast<TQuorForm*>(widget->window())) {
                return form;
            }
        }
    }
    return nullptr;
}

} // namespace

void UpdateUserPanel(TQuorForm& Form)
{
    TQuorStatus* status = Form.StatusBar();
    if (status == nullptr) {
        return;
    }
    TSmartStatusPanel* info = status->GetInfoPanel();
    // A name far longer than its fields comes only from outside the
    // program: the panel, sized to its text, would push the others away.
    const QString name = kest::CaptionValue(programState().LoginInfo.FullName);
    if (info != nullptr && info->Text() != name) {
        info->SetText(name);
    }
}

void ToggleBar(QAction& Item, const QString& ComponentName)
{
    TQuorForm* form = ownerForm(Item);
    if (form == nullptr) {
        return;
    }
    auto* component = form->findChild<QWidget*>(ComponentName);
    if (component == nullptr) {
        return;
    }
    component->setVisible(Item.isChecked());
    UpdateUserPanel(*form);
}

void BindBarToggles(TQuorForm& Form)
{
    const QPair<const char*, const char*> bars[] = {{"ToolBar1", "ToolPanel"}, {"StatusBar1", "StatusPanel"}};
    for (const auto& [itemName, componentName] : bars) {
        auto* item = Form.findChild<QAction*>(QLatin1String(itemName));
        if (item == nullptr) {
            continue;
        }
        const QString component = QLatin1String(componentName);
        item->setCheckable(true);
        if (const auto* bar = Form.findChild<QWidget*>(component)) {
            item->setChecked(!bar->isHidden());
        }
        QObject::connect(item, &QAction::triggered, &Form, [item, component] { ToggleBar(*item, component); });
    }
}
