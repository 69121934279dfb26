/*
 * Opens request 5 in the detail window and saves one picture for each menu, plus one with a
 * submenu open. The window is fetched from the shared client state after ShowWorkRequest has run.
 */
#include "DetailMenuPictures.h"

#include "PictureBook.h"

#include "client/app/ClientState.h"
#include "client/detail/ProbForm.h"
#include "client/main/PevForm.h"

#include <QApplication>
#include <memory>
#include <stdexcept>

namespace {

void settle()
{
    // Handling one round of events can post more, so a single round may leave the layout
    // unfinished.
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();
    }
}

} // namespace

void detailMenus(PictureBook& Book, const QString& Name)
{
    const auto main = std::make_unique<TPevForm>();
    ShowWorkRequest(nullptr, kest::TRequestRef::id(5), true);
    auto* form = qobject_cast<TProbForm*>(clientState().ProbForm.data());
    // The cast gives null for a missing window and for one of another class.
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
        Book.TakeWithMenu(Name + QLatin1String(suffix), *form, QLatin1String(menu));
    }
    Book.TakeWithMenu(Name + QStringLiteral("-send"), *form, QStringLiteral("File1"), QStringLiteral("Send1"));
    // Deleted before the main window, which goes at the return.
    delete form;
}
