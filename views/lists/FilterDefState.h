#pragma once
// What the condition dialog decides without its widgets: the copy of the
// condition being edited, the conditions it may be placed after ("AND
// with" / "OR with" targets), the simple and advanced forms, which
// controls are enabled, its caption and help context, and the checks and
// values of OK. The dialog (FilterDefForm.h) loads its controls from this
// and writes the user's changes back.
//
//     FilterDefState state;  state.ChangeMode = true;
//     state.Begin(items, field, false, -1, item);  ...  if (state.Apply().ok) use(state.Copy());

#include "data/views/FilterList.h"
#include "platform/db/DBTypes.h"
#include "views/lists/FilterItems.h"

#include <QStringList>
#include <functional>
#include <memory>

class TDataSet;
class TField;
class TQuorTableCache;

// (DataSet, FieldName) -> the lookup-table cache offering the field's values, or null.
using TFindFieldCacheEvent = std::function<TQuorTableCache*(TDataSet* DataSet, const QString& FieldName)>;

class FilterDefState {
public:
    FilterDefState();
    ~FilterDefState();

    // Set before Begin.
    bool ChangeMode = false;
    bool Editable = true;
    QString DialogCaption;
    TFindFieldCacheEvent FindCache;

    // Loads the state for editing Item (a member of Items) on Field; a
    // null Item gets a new condition on Field, owned here until
    // TakeNewItem, and Item points to it. Index names the condition of
    // Items offered as target for a new one (below 0: the last).
    void Begin(const TFilterItems& Items, TField* Field, bool Simple, int Index, TFilteritem*& Item);
    // The condition Begin created, for the caller to keep; null when none.
    std::unique_ptr<TFilteritem> TakeNewItem();

    // ---- what the controls show and the user changes ----
    bool Simple = false;
    // The single value box of the simple form.
    QString ValueText;
    // The value list's rows (the last one always empty).
    QStringList ListValues;
    bool UseRange = false;
    QString StartText;
    QString EndText;
    bool MatchCase = false;
    bool MatchWhole = false;
    bool MatchNot = false;
    bool ExcludeStart = false;
    bool ExcludeEnd = false;
    // The checked change-mode button: 0 "Match Condition", 1 "Match Condition and Changed ", 2 "Match Changed".
    int ChangedChoice = 0;
    // " &AND with:" is checked (else " &OR with:").
    bool AndChecked = true;
    int FilterBoxIndex = 0;

    // Switches between the simple and the advanced form; the value box and
    // the first row of the value list take each other's text.
    void ToggleSimple();
    // The value list's rows after a cell edit: an edited last row with a
    // value gets an empty row after it.
    void SetListValue(int Row, const QString& Value);

    // ---- derived ----
    TField* Field() const { return field_; }
    TDataSet* DataSet() const { return dataSet_; }
    // The cache FindCache gave for the field; null for none.
    TQuorTableCache* Cache() const { return cache_; }
    // The field is a Yes/No (small-integer) field: the value boxes offer "Yes" and "No".
    bool YesNo() const;
    bool IsDateField() const;
    // The entries of the target box: the blank one first.
    const QStringList& FilterBoxTexts() const { return boxTexts_; }
    // The condition of the selected target entry; null for the blank one.
    TFilteritem* SelectedTarget() const;
    // The conditions offered as targets in list order (the edited one included).
    const TFilterItems& Targets() const { return targets_; }
    bool AndSelected() const { return AndChecked; }
    QString Caption() const;
    QString SwitchCaption() const;
    int HelpContext() const;

    // Value controls (value box and list, range, exclusions, target box,
    // AND/OR panel, match boxes) may be used at all.
    bool ValueControlsEnabled() const;
    bool ListEnabled() const { return ValueControlsEnabled() && !UseRange; }
    bool RangeEnabled() const { return ValueControlsEnabled() && UseRange; }
    bool FilterBoxEnabled() const { return ValueControlsEnabled() && boxTexts_.size() > 1; }
    bool AndOrEnabled() const;
    bool OkEnabled() const { return Editable; }

    // The outcome of OK: ok, or the edit to focus (0 start, 1 end) and the error box's texts.
    struct ApplyResult {
        bool ok = true;
        int edit = -1;
        QString title;
        QString text;
    };
    // Writes the controls' values into the copy after checking a range.
    ApplyResult Apply();
    // The edited copy; after a successful Apply, what OK returns.
    const TFilteritem& Copy() const { return copy_; }

private:
    void loadFromCopy();
    // The message for a range text the field's type refuses; empty when it reads.
    QString rangeError(const QString& Text) const;

    TField* field_ = nullptr;
    TDataSet* dataSet_ = nullptr;
    TQuorTableCache* cache_ = nullptr;
    TFilteritem copy_;
    std::unique_ptr<TFilteritem> newItem_;
    TFilterItems targets_;
    QStringList boxTexts_;
    TFilterItems boxItems_;
};
