/*
 * Picks the windows that a change concerns and hands each one the code through SendAppNotify. The
 * routes differ in their test: BroadcastToViews goes by window kind and code, NotifyTableWindows
 * by whether the data set is on the work-request table, NotifyQuorForms by base window. The window
 * where a change came from can be left out, so that it does not answer its own message.
 */
#include "WindowMessages.h"

#include "client/app/ClientState.h"

#include "controls/forms/FormKind.h"
#include "controls/forms/FormList.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"

using kest::forms::formKind;
using kest::forms::TFormKind;

namespace {

// The window a data set belongs to: a view names the window that shows it.
const QWidget* ownerWindow(TDataSet* DataSet)
{
    auto* view = dynamic_cast<TFilterTable*>(DataSet);
    if (view == nullptr) {
        return nullptr;
    }
    // The owner may be a control inside a window, while the form list is compared by window, hence
    // window(). With no owner found, no window is left out.
    auto* widget = qobject_cast<QWidget*>(view->Owner());
    return widget != nullptr ? widget->window() : nullptr;
}

bool showsLogTable(TFormKind kind)
{
    return kind == TFormKind::Main || kind == TFormKind::Report || kind == TFormKind::List ||
           kind == TFormKind::Chart;
}

bool showsOtherTable(TFormKind kind)
{
    return kind == TFormKind::LookupEditor || kind == TFormKind::Report;
}

} // namespace

void BroadcastToViews(QWidget* Sender, int Code, qint64 Param)
{
    // Taken before anything is sent: a receiver may open or close windows.
    const auto windows = kest::forms::forms();
    if (clientState().PevForm != nullptr && clientState().PevForm != Sender) {
        SendAppNotify(clientState().PevForm, Code, Param);
    }
    // A window closed by an earlier receiver has become null in the snapshot; one opened meanwhile
    // is not in it and gets nothing.
    for (const QPointer<QWidget>& w : windows) {
        if (w.isNull() || w == Sender) {
            continue;
        }
        const TFormKind kind = formKind(w);
        if (kind == TFormKind::List || (kind == TFormKind::ChangeHistory && Code == anReopenChangeTable)) {
            SendAppNotify(w, Code, Param);
        }
    }
}

void NotifyTableWindows(TDataSet* DataSet, int Code)
{
    if (DataSet == nullptr) {
        return;
    }
    const auto windows = kest::forms::forms();
    const bool logTable = IsLogTable(DataSet);
    if (logTable && clientState().ProbForm != nullptr) {
        SendAppNotify(clientState().ProbForm, Code);
    }
    const QWidget* owner = ownerWindow(DataSet);
    for (const QPointer<QWidget>& w : windows) {
        if (w.isNull() || w == owner) {
            continue;
        }
        const TFormKind kind = formKind(w);
        // A report window passes both tests, so it hears of changes to either sort of table.
        if (logTable ? showsLogTable(kind) : showsOtherTable(kind)) {
            SendAppNotify(w, Code);
        }
    }
}

bool IsLogTable(const TDataSet* DataSet)
{
    // The cast of a null pointer gives null, so no data set needs no test of its own.
    const auto* table = dynamic_cast<const TTable*>(DataSet);
    return table != nullptr && table->TableName().compare(tblLog, Qt::CaseInsensitive) == 0;
}

void NotifyQuorForms(int Code, qint64 Param)
{
    for (const QPointer<QWidget>& w : kest::forms::forms()) {
        if (!w.isNull() && kest::forms::isBaseWindow(w)) {
            SendAppNotify(w, Code, Param);
        }
    }
}
