#pragma once
// Set-up shared by the program's windows: their icons, and the property
// that names a data control's field.

#include <QString>

class QWidget;

namespace kest {
// A data control names the field it shows in this property (declared with
// Q_PROPERTY by the program's own controls, set dynamically on Qt's).
inline constexpr char DataFieldProperty[] = "DataField";

// Where LoadFormIcon looks: the search-path prefix "icons" (QDir), which
// the program points at its built-in icons and tests at a folder of theirs.
inline constexpr char IconSearchPrefix[] = "icons";
} // namespace kest

// Makes the icon named Name ("TREE", "FLAG", ...; found as Name + ".svg",
// ".png" or ".ico" under the "icons" search path) the window icon of
// Form. Returns whether the icon was found; without it Form keeps its icon.
[[nodiscard]] bool LoadFormIcon(QWidget& Form, const QString& Name);
