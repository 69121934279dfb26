#pragma once
// Person names in the hints of fields that hold a user ID: a field showing
// "ANN" reads, in its tool tip, its own hint followed by " - Ann Tester".

#include <QString>
#include <optional>

class QWidget;
class TField;
class TQuorForm;

// The first and last name, joined by a blank, of the active person whose
// user ID is Value (none: the text of Field). Empty for an empty ID, an
// unknown or inactive person, a person without either name, and when the
// program keeps no People cache.
QString PersonNameOf(const TField* Field, const std::optional<QString>& Value = std::nullopt);

// Control's hint becomes its base hint (a labelled data edit, combo edit or
// check box: the base hint, else its designed hint taken as the base hint
// from now on; other controls have none) with " - " and the name of the
// person in Field (none: the control's field) put before the hint's "|", or
// appended when it has none. Without a name the base hint alone; with an
// empty base hint the name alone.
void SetPersonHint(QWidget* Control, const TField* Field = nullptr);

// SetPersonHint for every field control the window registered.
void UpdateFieldHints(TQuorForm& Form);
