#include "ThemeGlyph.h"

#include <QIcon>

QPixmap ThemeGlyph(const QString& Name)
{
    // A desktop without an icon theme of its own gets the one the program installs.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("breeze"));
    }
    return QIcon::fromTheme(Name).pixmap(16, 16);
}
