#include "KestLookupList.h"

#include "controls/combos/DropDownOptions.h"
#include "data/tables/QuorTableCache.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <QSignalBlocker>

namespace {

const QStringList yesNo{QStringLiteral("Yes"), QStringLiteral("No")};

// Typing is limited by the length of the field the keys go into; a
// cache not tied to a string field keeps the traditional 30.
int keyLength(TQuorTableCache& Cache)
{
    if (Cache.DataSet()) {
        if (const TField* field = Cache.DataSet()->FindField(Cache.DataField());
            field && field->DataType() == ftString && field->Size() > 0) {
            return field->Size();
        }
    }
    return 30;
}

} // namespace

TKestLookupList::TKestLookupList(QWidget* Parent) : TQuorIncCombo(Parent)
{
    DropDownOptions()->SetSorted(true);
    TQuorIncCombo::OnExit = [this](TCustomIncCombo* sender) { RememberText(sender); };
}

TKestLookupList::~TKestLookupList() = default;

void TKestLookupList::SetOptions(TKestLookupListOptions Value)
{
    const bool wasYesNo = options_.testFlag(tloYesNo);
    options_ = Value;
    if (!options_.testFlag(tloUseHistory)) {
        history_.reset();
    } else if (!history_) {
        history_ = std::make_unique<QStringList>();
    }
    if (options_.testFlag(tloYesNo)) {
        SetItems(yesNo);
    } else if (wasYesNo) {
        // Yes and No were never typed: the cache's keys or the history return.
        SetItems(cache_ ? kest::lookupListItems(*cache_, options_) : history_ ? *history_ : QStringList());
    }
}

void TKestLookupList::SetLookupCache(TQuorTableCache* Cache)
{
    // Without a cache the entries are the history, unless they are Yes/No.
    if (!cache_ && history_ && !options_.testFlag(tloYesNo)) {
        *history_ = Items();
    }
    cache_ = Cache;
    if (options_.testFlag(tloYesNo)) {
        return;
    }
    if (cache_) {
        // The style stays: a box that once took free text keeps what is
        // typed and completes it from the keys (the condition dialog's
        // values, the replace value); one that never did keeps to the keys.
        SetItems(kest::lookupListItems(*cache_, options_));
        SetMaxLength(keyLength(*cache_));
    } else {
        SetItems(history_ ? *history_ : QStringList());
        SetMaxLength(0);
        SetStyle(csIncSearchEdit);
    }
}

void TKestLookupList::RememberText(TCustomIncCombo* Sender)
{
    const QString value = text();
    if (!cache_ && !options_.testFlag(tloYesNo) && !Items().contains(value)) {
        QStringList items = Items();
        items.prepend(value);
        if (history_) {
            history_->prepend(value);
        }
        SetItems(items);
    }
    if (OnExit) {
        OnExit(this);
    }
}

void TKestLookupList::focusOutEvent(QFocusEvent* event)
{
    TQuorIncCombo::focusOutEvent(event);
    if (OnDeActivate) {
        OnDeActivate(this);
    }
}
