/*
 * Saves widgets as PNG files in one folder and keeps the list of files written. Every picture ends
 * in save, which shows the widget, lets events run and grabs it. TakeDialogs puts its own runner
 * in place of the usual one, so dialogs are pictured and dismissed without a user; TakeWithMenu
 * pastes open menus onto the window's picture and passes the result on as a label. Failures are
 * thrown as std::runtime_error.
 */
#include "PictureBook.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <stdexcept>

namespace {

// Lets a shown window lay itself out and paint; a few rounds, since a
// layout that changes a size posts further events.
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
    // The canvas grows when the menu hangs over the edge: a 400x300 shot with a 200x350 menu at
    // (10, 40) becomes 400x390.
    const QSize size(std::max(Shot.width(), Where.x() + menu.width()), std::max(Shot.height(), Where.y() + menu.height()));
    QPixmap canvas(size);
    canvas.fill(Qt::darkGray);
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, Shot);
    // Drawn at the requested place, even if the screen's edge made the real popup open elsewhere.
    painter.drawPixmap(Where, menu);
    painter.end();
    Shot = canvas;
}

} // namespace

void PictureBook::TakeWithMenu(const QString& Name, QMainWindow& Window, const QString& MenuName,
                               const QString& SubMenuName)
{
    auto* menu = Window.findChild<QMenu*>(MenuName);
    if (menu == nullptr) {
        throw std::runtime_error("the window has no menu " + MenuName.toStdString());
    }
    const QRect entry = Window.menuBar()->actionGeometry(menu->menuAction());
    const QPoint at = Window.menuBar()->mapTo(&Window, entry.bottomLeft());
    // A popup menu is a window of its own and never part of this grab, which is why it is pasted
    // on afterwards.
    QPixmap shot = Window.grab();
    paintOpen(Window, *menu, at, shot);
    // An unknown submenu is passed over without an error, unlike an unknown menu.
    if (auto* sub = SubMenuName.isEmpty() ? nullptr : Window.findChild<QMenu*>(SubMenuName)) {
        const QRect item = menu->actionGeometry(sub->menuAction());
        // The item's corner is in the menu's coordinates, so the menu's place is added: (10, 40)
        // and (150, 60) give (160, 100).
        paintOpen(Window, *sub, at + item.topRight(), shot);
        sub->hide();
    }
    menu->hide();
    QLabel label;
    label.setPixmap(shot);
    label.setContentsMargins(0, 0, 0, 0);
    label.setFixedSize(shot.size());
    Take(Name, label);
}

PictureBook::PictureBook(const QString& Folder) : folder_(Folder)
{
    // mkpath also succeeds for a folder that exists, so a new run can write into the old one.
    if (!QDir().mkpath(folder_)) {
        throw std::runtime_error("cannot make the folder " + folder_.toStdString());
    }
}

QString PictureBook::save(const QString& Name, QWidget& Window)
{
    // The widget stays visible afterwards; hiding it is left to the caller.
    Window.show();
    settle();
    const QString file = QDir(folder_).filePath(Name + QStringLiteral(".png"));
    if (!Window.grab().save(file)) {
        throw std::runtime_error("cannot write " + file.toStdString());
    }
    written_.append(file);
    return file;
}

void PictureBook::Take(const QString& Name, QWidget& Window)
{
    save(Name, Window);
}

void PictureBook::TakeDialogs(const QString& Name, const std::function<void()>& Command)
{
    int count = 0;
    kest::setDialogRunner([&](QDialog& dialog) {
        ++count;
        // The first dialog gets the plain name and later ones a number, as in "condition" and
        // "condition-2".
        save(count == 1 ? Name : QStringLiteral("%1-%2").arg(Name).arg(count), dialog);
        dialog.hide();
        // The command goes on as if the user had cancelled.
        return int(QDialog::Rejected);
    });
    try {
        Command();
    } catch (...) {
        // The runner refers to local variables here, so it must be removed on this way out too.
        kest::setDialogRunner({});
        throw;
    }
    kest::setDialogRunner({});
    // A command that opens no dialog is an error, so a missing picture cannot go unnoticed.
    if (count == 0) {
        throw std::runtime_error("no dialog opened for " + Name.toStdString());
    }
}
