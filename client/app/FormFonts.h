#pragma once
// The fonts of a window's lists, grids, edits and memos, kept under five
// keys named after the control ("Grid.FontName", "Grid.FontColor",
// "Grid.FontSize", "Grid.FontBold", "Grid.FontItalic") in the window's
// section of the per-user settings, or of a view file's text; and the
// bold-font toggle of the Format menus.

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class QAction;
class QWidget;
class TIniMemo;

// A font and the colour its text is drawn in.
struct TFontSetting {
    QFont Font;
    QColor Color;
};

// The five keys Prefix + "." + key of Section: name and colour default to
// Font's own, the size to 8 (a stored size above 64, or none above 0, also
// gives 8), bold and italic to off, so a missing key clears them.
void ReadRegistryFont(TIniMemo* Registry, const QString& Section, TFontSetting& Font, const QString& Prefix);
// Writes the five keys in that order as one change; nothing without Registry.
void WriteRegistryFont(TIniMemo* Registry, const QString& Section, const TFontSetting& Font, const QString& Prefix);
// The same over a view file's text.
void ReadMemoFont(TIniMemo* Memo, const QString& Section, TFontSetting& Font, const QString& Prefix);
void WriteMemoFont(TIniMemo* Memo, const QString& Section, const TFontSetting& Font, const QString& Prefix);

// The font of one list, grid, edit or memo (others are left alone), under
// keys prefixed with its object name.
void LoadControlFont(TIniMemo* Registry, const QString& Section, QWidget* Control);
// Nothing without a section, a control or a registry; a failed write is
// traced, not shown (a font is not worth an error while a window closes).
void SaveControlFont(TIniMemo* Registry, const QString& Section, QWidget* Control);

// Every item gets Checked.
void SetMenuItemsChecked(const QList<QAction*>& Items, bool Checked);
// The items are checked when Control's font is bold.
void CheckBoldMenuItems(const QWidget* Control, const QList<QAction*>& Items);
// Bold := the opposite of the first item's check mark; the items take it;
// SetFormBold.
void ToggleFormBold(QWidget& Form, const QList<QAction*>& Items);
// Sets or clears bold in the fonts of the window's editing controls
// (edits, memos, combos, lists and grids), with its updates held meanwhile.
void SetFormBold(QWidget& Form, bool Bold);
