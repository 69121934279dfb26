/*
 * Puts the name of the person whose ID a field holds into the tool tip of the control that shows
 * the field. UpdateFieldHints goes through the window's registered controls, SetPersonHint
 * composes each tip from a base hint and a name, and PersonNameOf takes that name from the shared
 * People cache. The composed tip is also kept as a property of the control, so that a later run
 * can tell its own text from a designed hint.
 */
#include "PersonHints.h"

#include "controls/combos/KestComboEdit.h"
#include "controls/edits/KestDBCheckBox.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/forms/QuorForm.h"
#include "data/gui/ControlUtils.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "platform/db/Field.h"

#include <QWidget>

namespace {

// The hint this routine last gave a control. A control without a recorded
// designed hint reports its present tool tip as its default hint; that must
// not be taken for a designed hint, or names would pile up.
constexpr char PersonHintProperty[] = "kestPersonHint";

template <class Control>
QString baseHintOf(Control& control)
{
    // Only an empty base hint is filled, so a base hint once set stays. If the last tip was just
    // "Ann Tester" and the default hint now reports the same text, the base stays empty and the
    // next name replaces Ann's.
    if (control.GetBaseHint().isEmpty()) {
        const QString designed = control.GetDefaultHint();
        if (designed != control.property(PersonHintProperty).toString()) {
            control.SetBaseHint(designed);
        }
    }
    return control.GetBaseHint();
}

QString baseHintOf(QWidget* control)
{
    if (auto* edit = qobject_cast<TKestDBEdit*>(control)) {
        return baseHintOf(*edit);
    }
    if (auto* combo = qobject_cast<TKestDBComboEdit*>(control)) {
        return baseHintOf(*combo);
    }
    if (auto* check = qobject_cast<TKestDBCheckBox*>(control)) {
        return baseHintOf(*check);
    }
    return QString();
}

} // namespace

QString PersonNameOf(const TField* Field, const std::optional<QString>& Value)
{
    // A Value that is given wins even when it is empty: the result is then no name, not the name
    // for the field's text.
    const QString id = Value ? *Value : (Field != nullptr ? Field->AsString() : QString());
    if (id.isEmpty() || !sharedLookupCache()) {
        return QString();
    }
    TQuorTableCache* people = sharedLookupCache()->FindTableCache(tblPeople);
    if (people == nullptr) {
        return QString();
    }
    const QString first = people->GetFieldValue(id, fld_First_Name, QString()).toString();
    const QString last = people->GetFieldValue(id, fld_Last_Name, QString()).toString();
    if (first.isEmpty() && last.isEmpty()) {
        return QString();
    }
    return first + QLatin1Char(' ') + last;
}

void SetPersonHint(QWidget* Control, const TField* Field)
{
    if (Control == nullptr) {
        return;
    }
    if (Field == nullptr) {
        Field = GetControlField(Control);
    }
    const QString base = baseHintOf(Control);
    const QString name = Field != nullptr ? PersonNameOf(Field) : QString();
    QString hint = base;
    if (!name.isEmpty()) {
        if (base.isEmpty()) {
            hint = name;
        } else {
            // The name goes into the part before the bar: "User|Who wrote it" becomes "User - Ann
            // Tester|Who wrote it".
            const qsizetype bar = base.indexOf(QLatin1Char('|'));
            hint.insert(bar < 0 ? base.size() : bar, QStringLiteral(" - ") + name);
        }
    }
    Control->setProperty(PersonHintProperty, hint);
    Control->setToolTip(hint);
}

void UpdateFieldHints(TQuorForm& Form)
{
    const auto& controls = Form.FormInfo.FieldControls;
    if (!controls) {
        return;
    }
    for (const auto& entry : *controls) {
        SetPersonHint(entry.second);
    }
}
