#pragma once
// Tool-button pictures from the desktop's icon theme.

#include <QPixmap>
#include <QString>

// A Breeze icon by its freedesktop name, at the size of the small tool
// buttons (16 x 16) unless Size says otherwise; a null picture when no
// theme has it.
QPixmap ThemeGlyph(const QString& Name, int Size = 16);
