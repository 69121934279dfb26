// The pictures of the options dialog's categories: one theme icon per
// category beside its caption, in rows of 33 pixels.

#include "OptsForm.h"

#include "client/app/ThemeGlyph.h"

#include <QListWidget>
#include <QPainter>

namespace {

constexpr int iconSize = 24;
constexpr int rowHeight = 33;

// A plain picture for a theme that lacks the icon: a rounded square with
// the caption's first letter.
QPixmap drawnIcon(const QString& Caption)
{
    QPixmap pixmap(iconSize, iconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x3d, 0xae, 0xe9));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, iconSize - 2, iconSize - 2), 4, 4);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(iconSize * 2 / 3);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, Caption.trimmed().left(1));
    return pixmap;
}

} // namespace

void TOptsForm::setCategoryIcons()
{
    const QStringList names = TOptsState::CategoryIcons();
    ItemList->setIconSize(QSize(iconSize, iconSize));
    for (int i = 0; i < ItemList->count(); ++i) {
        QListWidgetItem* item = ItemList->item(i);
        QPixmap pixmap = ThemeGlyph(names.value(i), iconSize);
        if (pixmap.isNull()) {
            pixmap = drawnIcon(item->text());
        }
        item->setIcon(QIcon(pixmap));
        item->setSizeHint(QSize(0, rowHeight));
    }
}
