#include "DetailMenuPictures.h"

#include "PictureBook.h"

#include "client/app/ShellWindows.h"
#include "client/detail/ProbForm.h"
#include "client/main/PevForm.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <memory>
#include <stdexcept>

namespace {

void settle()
{
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();
    }
}

// Opens Menu at Where (in Window's coordinates) and paints it onto Shot.
void paintOpen(QWidget& Window, QMenu& Menu, QPoint Where, QPixmap& Shot)
{
    Menu.popup(Window.mapToGlobal(Where));
    settle();
    const QPixmap menu = Menu.grab();
    const QSize size(std::max(Shot.width(), Where.x() + menu.width()), std::max(Shot.height(), Where.y() + menu.height()));
    QPixmap canvas(size);
    canvas.fill(Qt::darkGray);
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, Shot);
    painter.drawPixmap(Where, menu);
    painter.end();
    Shot = canvas;
}

// A separate window can hold an open menu only as an image: the window's
// picture with the menu painted where it drops down.
void takeWithMenu(PictureBook& Book, const QString& Name, TProbForm& Form, const QString& MenuName,
                  const QString& SubMenuName = {})
{
    auto* menu = Form.findChild<QMenu*>(MenuName);
    if (menu == nullptr) {
        throw std::runtime_error("the detail window has no menu " + MenuName.toStdString());
    }
    const QRect entry = Form.menuBar()->actionGeometry(menu->menuAction());
    const QPoint at = Form.menuBar()->mapTo(&Form, entry.bottomLeft());
    QPixmap shot = Form.grab();
    paintOpen(Form, *menu, at, shot);
    if (auto* sub = SubMenuName.isEmpty() ? nullptr : Form.findChild<QMenu*>(SubMenuName)) {
        const QRect item = menu->actionGeometry(sub->menuAction());
        paintOpen(Form, *sub, at + item.topRight(), shot);
        sub->hide();
    }
    menu->hide();
    QLabel label;
    label.setPixmap(shot);
    label.setContentsMargins(0, 0, 0, 0);
    label.setFixedSize(shot.size());
    Book.Take(Name, label);
}

} // namespace

void detailMenus(PictureBook& Book, const QString& Name)
{
    const auto main = std::make_unique<TPevForm>();
    ShowWorkRequest(nullptr, kest::TRequestRef::id(5), true);
    auto* form = qobject_cast<TProbForm*>(ProbForm.data());
    if (!form) {
        throw std::runtime_error("the detail window did not open");
    }
    form->show();
    settle();
    const std::pair<const char*, const char*> menus[] = {
        {"-file", "File1"},   {"-edit", "Edit1"},     {"-view", "View1"},   {"-format", "Format1"},
        {"-record", "Record1"}, {"-tools", "Tools1"}, {"-admin", "Admin1"}, {"-help", "Help1"},
    };
    for (const auto& [suffix, menu] : menus) {
        takeWithMenu(Book, Name + QLatin1String(suffix), *form, QLatin1String(menu));
    }
    takeWithMenu(Book, Name + QStringLiteral("-send"), *form, QStringLiteral("File1"), QStringLiteral("Send1"));
    delete form;
}
