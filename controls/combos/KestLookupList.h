#pragma once
// A list combo whose entries are a lookup table's keys (from its cache),
// "Yes" and "No", or, without a cache, the texts typed into it before
// (newest first). The condition dialog's value boxes and the remembered
// search texts use it.

#include "controls/combos/QuorIncCombo.h"
#include "data/tables/LookupListItems.h"

#include <QStringList>
#include <memory>

class TQuorTableCache;

class TKestLookupList : public TQuorIncCombo {
    Q_OBJECT
public:
    explicit TKestLookupList(QWidget* Parent = nullptr);
    ~TKestLookupList() override;

    TKestLookupListOptions Options() const { return options_; }
    // With tloUseHistory a history is kept (made when missing), without it
    // the history is dropped; with tloYesNo the entries are "Yes" and "No".
    void SetOptions(TKestLookupListOptions Value);
    // The cache whose keys are the entries (not owned); null for none.
    TQuorTableCache* LookupCache() const { return cache_; }
    // Fills the entries from Cache (text limited to its key length), or
    // without one from the history, with any text allowed.
    void SetLookupCache(TQuorTableCache* Cache);
    // The typed texts, newest first; empty without tloUseHistory.
    QStringList History() const { return history_ ? *history_ : QStringList(); }
    // Records the current text (without a cache: first in the entries
    // unless already there), then fires OnExit. Runs on leaving the control.
    void RememberText(TCustomIncCombo* Sender);

    // Fired after the text was recorded on leaving.
    TNotifyEvent OnExit;
    // Fired whenever the control loses the focus.
    TNotifyEvent OnDeActivate;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    TKestLookupListOptions options_;
    TQuorTableCache* cache_ = nullptr;
    std::unique_ptr<QStringList> history_;
};
