/*
 * Delivers progress and table-change notices to one handler per object. Registered progress
 * objects sit in a shared list of plain pointers that reportProgress() walks, while a table-change
 * object owns a watcher that calls back into it. Type and table have to be set before registering,
 * because registration picks its path from them.
 */
#include "KestCallBack.h"

#include "MsgBox.h"

#include "platform/db/DBErrors.h"
#include "platform/db/Table.h"
#include "platform/db/TableChangeWatcher.h"

#include <QList>

namespace {

// The progress callbacks registered in this program, in registration order.
QList<TKestCallBack*>& progressCallbacks()
{
    static QList<TKestCallBack*> list;
    return list;
}

void showDatabaseError(const QString& text)
{
    ShowMsgBox(QStringLiteral("Database Error"), text, mtError, 0, mbOK);
}

} // namespace

TKestCallBack::TKestCallBack() = default;

TKestCallBack::~TKestCallBack()
{
    // The list does not own its entries, so an object left in it would be called after its
    // destruction.
    progressCallbacks().removeAll(this);
}

bool TKestCallBack::RegisterCallback()
{
    if (registered_) {
        return true;
    }
    if (type_ == CallProgress) {
        progressCallbacks().append(this);
        registered_ = true;
        return true;
    }
    try {
        if (table_ == nullptr || !table_->Active()) {
            throw EDatabaseError(QStringLiteral("Table is not open."));
        }
        watcher_ = std::make_unique<kest::db::TableChangeWatcher>(*table_->Database(), table_->TableName(),
                                                                  TableChangedInterval);
        watcher_->OnTableChanged = [this] { TableChangedNotice(); };
        registered_ = true;
    } catch (const Exception& e) {
        // The error is shown and not passed on; registered_ is still false, so the caller learns
        // of the failure from the return value.
        showDatabaseError(e.Message);
    }
    return registered_;
}

bool TKestCallBack::RemoveCallback()
{
    if (!registered_) {
        return true;
    }
    progressCallbacks().removeAll(this);
    watcher_.reset();
    registered_ = false;
    return true;
}

int TKestCallBack::ProgressNotice(int Percent, const QString& Message)
{
    if (Percent > 0) {
        progress_ = Percent;
    } else {
        // "Rows copied: 42" gives 42. Without a colon, or when the rest is not a plain integer,
        // the progress becomes 0.
        const int colon = int(Message.indexOf(QLatin1Char(':')));
        progress_ = colon >= 0 ? Message.mid(colon + 1).trimmed().toInt() : 0;
    }
    if (OnCallBack) {
        OnCallBack(*this);
    } else {
        // With no handler to ask, a Cancel left set earlier must not stop the operation.
        Cancel = false;
    }
    if (Cancel) {
        Cancel = false;
        return cbrAbort;
    }
    return cbrContinue;
}

int TKestCallBack::TableChangedNotice()
{
    if (OnCallBack) {
        OnCallBack(*this);
    }
    return cbrContinue;
}

namespace kest {

int reportProgress(int Percent, const QString& Message)
{
    int answer = TKestCallBack::cbrContinue;
    // A handler may remove callbacks while it runs: walk a copy.
    const QList<TKestCallBack*> callbacks = progressCallbacks();
    for (TKestCallBack* cb : callbacks) {
        // The lookup comes first because an earlier handler may have removed or destroyed this
        // callback. An abort does not end the loop, so the remaining callbacks still get the
        // notice.
        if (progressCallbacks().contains(cb) && cb->ProgressNotice(Percent, Message) == TKestCallBack::cbrAbort) {
            answer = TKestCallBack::cbrAbort;
        }
    }
    return answer;
}

} // namespace kest
