/*
 * Fills a list window and then a crosstab window from the main window's current view, and pictures
 * each one plain and with each menu open.
 */
#include "ListPictures.h"

#include "PictureBook.h"

#include "client/main/PevForm.h"
#include "data/views/FilterTable.h"
#include "views/lists/CrossTabForm.h"

#include <QPointer>
#include <memory>

void TakeListPictures(PictureBook& Book)
{
    // The windows copy the main window's current view, as its List and
    // Crosstab commands hand it over.
    const auto main = std::make_unique<TPevForm>();
    // A reference into the main window, which must therefore outlive both windows below.
    TFilterTable& view = *main->CurrentView();

    QPointer<TCrossTabForm> list = CreateListWindow();
    list->ShowList(view, QStringLiteral("Open Requests"), nullptr);
    list->resize(760, 420);
    Book.Take(QStringLiteral("list-window"), *list);
    // Both windows use this list, and TakeWithMenu throws for a menu it cannot find, so a name
    // added here must exist in both.
    const char* menus[] = {"File1", "View1", "Format1", "Tools1", "Data1", "Window", "Help1"};
    for (const char* menu : menus) {
        Book.TakeWithMenu(QStringLiteral("list-window-") + QString::fromLatin1(menu).toLower(), *list, QLatin1String(menu));
    }
    // Should the window already be gone, the QPointer holds null and the delete does nothing.
    delete list.data();

    QPointer<TCrossTabForm> crosstab = CreateCrosstabWindow();
    crosstab->ShowCrosstab(view, nullptr);
    Book.Take(QStringLiteral("crosstab-window"), *crosstab);
    for (const char* menu : menus) {
        Book.TakeWithMenu(QStringLiteral("crosstab-window-") + QString::fromLatin1(menu).toLower(), *crosstab,
                          QLatin1String(menu));
    }
    delete crosstab.data();
}
