#pragma once
// Pictures of windows as PNG files in one folder: a window already made,
// or every modal dialog a command opens. A dialog is shown, pictured and
// cancelled, so a command that asks something never waits for an answer.
//
//     PictureBook book(folder);
//     book.TakeDialogs("backup-reminder", [] { ShowBackupReminder(); });

#include <QString>
#include <QStringList>
#include <functional>

class QMainWindow;
class QWidget;

class PictureBook {
public:
    // Folder: where the files go; made when missing.
    explicit PictureBook(const QString& Folder);
    PictureBook(const PictureBook&) = delete;
    PictureBook& operator=(const PictureBook&) = delete;

    // Shows Window, lets it lay out and paint, and saves it as Name.png.
    void Take(const QString& Name, QWidget& Window);
    // Window with its menu MenuName (an object name) dropped down, and its
    // submenu SubMenuName beside it when given, as one picture (a menu is a
    // window of its own: it is painted where it drops down).
    void TakeWithMenu(const QString& Name, QMainWindow& Window, const QString& MenuName,
                      const QString& SubMenuName = {});
    // Runs Command; each modal dialog it opens is saved as Name.png, then
    // Name-2.png and so on, and cancelled. Throws when no dialog opened.
    void TakeDialogs(const QString& Name, const std::function<void()>& Command);
    // The files written so far, in order.
    const QStringList& Written() const { return written_; }

private:
    QString save(const QString& Name, QWidget& Window);

    QString folder_;
    QStringList written_;
};
