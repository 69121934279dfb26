/*
 * Pictures the Notes page of the detail window and two dialogs that belong to it. The first two
 * functions run inside withDetail, which opens request 5, runs the given code, cancels what is
 * still being edited and deletes the window. The Select Names picture needs only an address box.
 */
#include "NotePictures.h"

#include "PictureBook.h"

#include "client/app/ClientState.h"
#include "client/detail/ProbForm.h"
#include "client/detail/ProbNotes.h"
#include "client/dialogs/SelNamesForm.h"
#include "client/main/PevForm.h"
#include "controls/combos/QuorAddrBox.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/tabs/ExtPageControl.h"

#include <memory>
#include <stdexcept>

namespace {

// Runs Use on the detail window of request 5 (with the main window behind
// it), then drops any edit and closes the window.
template <typename F>
void withDetail(F Use)
{
    const auto main = std::make_unique<TPevForm>();
    ShowWorkRequest(nullptr, kest::TRequestRef::id(5), true);
    auto* form = qobject_cast<TProbForm*>(clientState().ProbForm.data());
    if (!form) {
        throw std::runtime_error("the detail window did not open");
    }
    Use(*form);
    // Whatever Use left in edit or insert state is dropped, not posted, while the form and its
    // tables still exist.
    if (form->TabComments.State() != dsBrowse) {
        form->TabComments.Cancel();
    }
    if (form->TabLog.State() != dsBrowse) {
        form->TabLog.Cancel();
    }
    delete form;
}

} // namespace

void notesWindow(PictureBook& Book, const QString& Name)
{
    withDetail([&](TProbForm& form) {
        // Comes before the text is set, so that the text goes into the new note.
        form.Notes->AddComment();
        form.Com_COMMENT->setPlainText(QStringLiteral("Called the vendor; the part ships on Monday."));
        form.Notebook->SetActivePage(form.NotesPage);
        Book.Take(Name, form);
    });
}

void attentionDialog(PictureBook& Book, const QString& Name)
{
    // The command runs under TakeDialogs, which answers the dialog with Rejected, so nothing waits
    // for a user.
    withDetail([&](TProbForm& form) { Book.TakeDialogs(Name, [&] { form.Notes->FlagButtonClick(); }); });
}

void selectNamesDialog(PictureBook& Book, const QString& Name)
{
    TQuorAddrBox box;
    box.AddAddress(QStringLiteral("ADMIN"));
    Book.TakeDialogs(Name, [&] { SelectNames(box, 0, 378); });
}
