/*
 * Saves the menus of the main window and of a list window as pictures of their own, then the
 * quick-find dialog. Menus are found by object name, and the file name is a prefix plus that name
 * in lower case: "File1" becomes main-menu-file1.
 */
#include "CommandPictures.h"

#include "PictureBook.h"

#include "client/main/PevForm.h"
#include "data/views/FilterTable.h"
#include "views/lists/CrossTabForm.h"
#include "views/lists/QuickSearchForm.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <memory>

namespace {

// A menu as it drops down, its items enabled for the window's state.
void takeMenu(PictureBook& Book, const QString& Name, QMenu* Menu)
{
    // A window without the named menu gives no picture and no error.
    if (!Menu) {
        return;
    }
    // QMenu sends this signal from popup(), but the picture book opens the menu with a plain
    // show(), so it is sent by hand.
    emit Menu->aboutToShow();
    Book.Take(Name, *Menu);
    Menu->hide();
}

QMenu* menuNamed(QWidget& Window, const char* Name)
{
    return Window.findChild<QMenu*>(QString::fromLatin1(Name));
}

} // namespace

void TakeCommandPictures(PictureBook& Book)
{
    const auto main = std::make_unique<TPevForm>();
    for (const char* name : {"File1", "Tools1", "Data1", "PopupOpen"}) {
        takeMenu(Book, QStringLiteral("main-menu-") + QString::fromLatin1(name).toLower(), menuNamed(*main, name));
    }

    QPointer<TCrossTabForm> list = CreateListWindow();
    list->ShowList(*main->CurrentView(), QStringLiteral("Open Requests"), nullptr);
    for (const char* name : {"File1", "Format1", "Tools1", "PopupOpen"}) {
        takeMenu(Book, QStringLiteral("list-menu-") + QString::fromLatin1(name).toLower(), menuNamed(*list, name));
    }
    // Deleted while the main window, whose view filled it, still exists.
    delete list.data();

    Book.TakeDialogs(QStringLiteral("quick-find"), [] { (void)ShowQuickFind(); });
}
