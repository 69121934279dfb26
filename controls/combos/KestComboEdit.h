#pragma once
// The lookup combo of the data windows: a data-aware combo whose entries
// are the active keys of a lookup table held in memory, loaded while it
// has the focus. It keeps a caption label aligned to it, shows a focus
// marker, and borrows two buttons of its window while focused: an extra
// button inside its right edge and an info button above its right end,
// shown while the text is a key of the table.
//
// TKestDBComboEdit adds the base and default hints and is listed in
// KestDBComboEditList while it lives.

#include "controls/combos/DBIncCombo.h"
#include "controls/combos/FlatCombo.h"
#include "controls/edits/KestHints.h"
#include "controls/edits/KestLabel.h"

#include <QPointer>

class TQuorTableCache;
class TSpeedBtn;

class TKestComboEdit : public TFlatCombo<TDBIncCombo> {
    Q_OBJECT
    Q_PROPERTY(QLabel* DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
public:
    explicit TKestComboEdit(QWidget* parent = nullptr);
    ~TKestComboEdit() override;

    // The caption label; a TKestLabel gets this combo as its Control.
    QLabel* DisplayLabel() const { return displayLabel_; }
    void SetDisplayLabel(QLabel* Value);
    TKestLabelAlignOptions AlignLabel() const { return alignLabel_; }
    void SetAlignLabel(TKestLabelAlignOptions Value);
    // Shown inside the right edge, left of the combo button, while focused
    // (the window owns it).
    QWidget* ExtraButton() const { return extraButton_; }
    void SetExtraButton(QWidget* Value) { extraButton_ = Value; }
    // The focus marker (owned by the window).
    QWidget* CursorImage() const { return cursorImage_; }
    void SetCursorImage(QWidget* Value) { cursorImage_ = Value; }
    // The lookup table whose keys are the entries (not owned; the lookup
    // cache keeps it). With one the combo button shows while focused,
    // without one never.
    TQuorTableCache* TableCache() const { return tableCache_; }
    void SetTableCache(TQuorTableCache* Value);
    // Placed above the right end of the focused combo, visible while the
    // text is a key of the table (the window owns it).
    TSpeedBtn* InfoButton() const;
    void SetInfoButton(TSpeedBtn* Value);

    // Fired when the list opens, after the entries were refreshed. It
    // replaces the inherited event, which fires before the refresh.
    TDropDownEvent OnDropDown;

    // Items := the active keys of TableCache in table order, and
    // LoadedKeys with them; widens the list for the widest key. Nothing
    // without a TableCache. A failure of the cache passes on after
    // LoadedKeys and the list width were brought in line with the entries.
    void LoadItems();
    // Whether the info button is to show: focused, entries loaded, and the
    // text (any case) an active key or a key the table holds as inactive.
    bool InfoVisible() const;

    // The loaded entries in lower case, sorted, without duplicates.
    QStringList LoadedKeys;
    bool ItemsLoaded = false;
    bool HasFocus = false;

protected:
    void SetEditRect() override;
    void ShowDropDown(TDropDownState State) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void placeInfoButton();
    void placeExtraButton();
    void releaseButtons();

    QPointer<QLabel> displayLabel_;
    TKestLabelAlignOptions alignLabel_ = LabelAlignNone;
    QPointer<QWidget> extraButton_;
    QPointer<QWidget> cursorImage_;
    TQuorTableCache* tableCache_ = nullptr;
    QPointer<QWidget> infoButton_;
    // Where each borrowed button lived before the combo placed it.
    QPointer<QWidget> extraHome_;
    QPointer<QWidget> infoHome_;
    bool infoPlaced_ = false;
    bool extraPlaced_ = false;
};

class TKestDBComboEdit : public TKestComboEdit {
    Q_OBJECT
    Q_PROPERTY(QString BaseHint READ GetBaseHint WRITE SetBaseHint)
    Q_PROPERTY(QString DefaultHint READ GetDefaultHint)
public:
    explicit TKestDBComboEdit(QWidget* parent = nullptr);
    ~TKestDBComboEdit() override;

    void SetBaseHint(const QString& Text) { hints_.SetBaseHint(*this, Text); }
    QString GetBaseHint() const { return hints_.GetBaseHint(); }
    QString GetDefaultHint() const { return hints_.GetDefaultHint(*this); }

    // The result of the last lookup check of this combo's value (a
    // TLookupResult of the client; 0 valid).
    unsigned char LookupState = 0;

private:
    TKestHints hints_;
};

// Every live TKestDBComboEdit, in creation order.
const QList<TKestDBComboEdit*>& KestDBComboEditList();
int KestDBComboEditCount();
