#include "ViewWindows.h"

#include "controls/forms/FormKind.h"
#include "controls/forms/FormList.h"

#include <QWidget>

using kest::forms::formKind;
using kest::forms::TFormKind;

namespace {

bool isViewWindow(const QWidget* w)
{
    const TFormKind kind = formKind(w);
    return kest::forms::isCrosstabOrList(w) || kind == TFormKind::Report || kind == TFormKind::Chart;
}

// The first live window that Pick accepts, in creation order.
template <class Pick>
QPointer<QWidget> firstWindow(Pick pick)
{
    for (const QPointer<QWidget>& w : kest::forms::forms()) {
        if (!w.isNull() && pick(w.data())) {
            return w;
        }
    }
    return {};
}

} // namespace

bool CloseIfVisible(QWidget* Form)
{
    if (Form == nullptr || !Form->isVisible()) {
        return true;
    }
    return Form->close();
}

bool CloseViewWindows()
{
    for (const TFormKind editor : {TFormKind::RulesEditor, TFormKind::LookupEditor}) {
        const QPointer<QWidget> w = firstWindow([editor](const QWidget* f) { return formKind(f) == editor; });
        if (!CloseIfVisible(w)) {
            return false;
        }
    }
    // Looked up afresh each time: a window's close handling may close or
    // open other windows.
    while (const QPointer<QWidget> w = firstWindow(isViewWindow)) {
        if (!w->close()) {
            return false;
        }
        // Closing may already have freed it (delete-on-close frees later,
        // and a pending deletion is dropped with the object).
        delete w.data();
    }
    return true;
}
