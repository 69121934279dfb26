#include "FormUtils.h"

#include <QComboBox>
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
        if (!icon.availableSizes().isEmpty() || !icon.pixmap(32).isNull()) {
            Form.setWindowIcon(icon);
            return true;
        }
    }
    return false;
}

void SetLookupComboHeights(QWidget& Form, int Height)
{
    const QList<QComboBox*> combos = Form.findChildren<QComboBox*>();
    for (QComboBox* combo : combos) {
        if (combo->property(kest::DataFieldProperty).toString().isEmpty()) {
            continue;
        }
        QFont font = combo->font();
        if (Form.font().pointSizeF() > 0) {
            font.setPointSizeF(Form.font().pointSizeF());
        } else {
            font.setPixelSize(Form.font().pixelSize());
        }
        combo->setFont(font);
        combo->setFrame(false);
        combo->setFixedHeight(Height);
    }
}
