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
    TFilterTable& view = *main->CurrentView();

    QPointer<TCrossTabForm> list = CreateListWindow();
    list->ShowList(view, QStringLiteral("Open Requests"), nullptr);
    list->resize(760, 420);
    Book.Take(QStringLiteral("list-window"), *list);
    delete list.data();

    QPointer<TCrossTabForm> crosstab = CreateCrosstabWindow();
    crosstab->ShowCrosstab(view, nullptr);
    Book.Take(QStringLiteral("crosstab-window"), *crosstab);
    delete crosstab.data();
}
