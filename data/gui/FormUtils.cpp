/*
 * Finds a window's icon by trying the suffixes in order.
 */
#include "FormUtils.h"

#include <QFileInfo>
#include <QIcon>
#include <QWidget>

bool LoadFormIcon(QWidget& Form, const QString& Name)
{
    for (const char* suffix : {".svg", ".png", ".ico"}) {
        const QString path = QLatin1String(kest::IconSearchPrefix) + u':' + Name + QLatin1String(suffix);
        if (!QFileInfo::exists(path)) {
            continue;
        }
        const QIcon icon(path);
        // An icon may list no sizes yet still draw; failing both tests moves on to the next
        // suffix.
        if (!icon.availableSizes().isEmpty() || !icon.pixmap(32).isNull()) {
            Form.setWindowIcon(icon);
            return true;
        }
    }
    return false;
}
