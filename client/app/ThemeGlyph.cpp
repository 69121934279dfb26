#include "ThemeGlyph.h"

#include <QIcon>
#include <QStandardPaths>

QPixmap ThemeGlyph(const QString& Name, int Size)
{
    // A platform without a desktop (headless) searches no system icon
    // folders; the installed themes are in the data folders' "icons".
    static const bool searched = [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                            QStringLiteral("icons"), QStandardPaths::LocateDirectory)) {
            if (!paths.contains(dir)) {
                paths.append(dir);
            }
        }
        QIcon::setThemeSearchPaths(paths);
        return true;
    }();
    (void)searched;
    // A desktop without an icon theme of its own gets the one the program installs.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("breeze"));
    }
    return QIcon::fromTheme(Name).pixmap(Size, Size);
}
