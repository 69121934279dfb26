#include "PictureBook.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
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

} // namespace

PictureBook::PictureBook(const QString& Folder) : folder_(Folder)
{
    if (!QDir().mkpath(folder_)) {
        throw std::runtime_error("cannot make the folder " + folder_.toStdString());
    }
}

QString PictureBook::save(const QString& Name, QWidget& Window)
{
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
        save(count == 1 ? Name : QStringLiteral("%1-%2").arg(Name).arg(count), dialog);
        dialog.hide();
        return int(QDialog::Rejected);
    });
    try {
        Command();
    } catch (...) {
        kest::setDialogRunner({});
        throw;
    }
    kest::setDialogRunner({});
    if (count == 0) {
        throw std::runtime_error("no dialog opened for " + Name.toStdString());
    }
}
