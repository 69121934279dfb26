#pragma once
// The list combo: entries, optional values behind them, the choice of the
// entry that best matches what was typed, and a drop-down list. TIncCombo
// is the one placed on forms; it also decides what happens when the user
// leaves it with a text that is no entry (OnNewItem).

#include "CustomIncCombo.h"
#include "DropDownOptions.h"

#include <QListWidget>
#include <QStringList>
#include <memory>

class TCustomIncListBoxCombo;

// The drop-down list of a list combo. A frameless tool window that never
// takes the focus: the combo keeps it while the list shows its selection
// as focused. Clicks choose entries for the combo.
class TDropDownList : public QListWidget {
    Q_OBJECT

public:
    explicit TDropDownList(TCustomIncListBoxCombo* Combo);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    bool accepts() const;
    void selectAt(const QPoint& pos);
    TCustomIncListBoxCombo* combo_;
};

class TCustomIncListBoxCombo : public TCustomIncCombo {
    Q_OBJECT

public:
    using TNewItemEvent = std::function<void(TCustomIncListBoxCombo* Sender)>;

    explicit TCustomIncListBoxCombo(QWidget* parent = nullptr);
    ~TCustomIncListBoxCombo() override;

    // The entries, in the order the list shows them.
    QStringList Items() const { return items_; }
    void SetItems(const QStringList& items);
    // One value per entry (used only with UseValues); a missing value is empty.
    QStringList Values() const { return values_; }
    void SetValues(const QStringList& values);
    bool UseValues() const { return useValues_; }
    void SetUseValues(bool v);
    TListBoxOptions* DropDownOptions() const { return options_.get(); }

    // Index of the entry selected in the list, -1 for none; setting it
    // chooses that entry (SelectIndex).
    int ItemIndex() const;
    void SetItemIndex(int i) { SelectIndex(i); }
    // The current entry's text, or with UseValues its value; empty for none.
    QString Value() const { return value_; }
    // Chooses the entry whose value (with UseValues) or text is S, ignoring
    // case; Value becomes S even when no entry has it (the text is then empty).
    void SetValue(const QString& S);
    int BestIndex = 0;
    QString SavedValue;

    // Fired when a text that is no entry is to be accepted; raise to refuse it.
    TNewItemEvent OnNewItem;

    // Sorts entries L..R (and their values with them) without regard to case.
    virtual void SortItems(int L, int R);
    void SortAll() { SortItems(0, items_.size() - 1); }

    // With UseValues the entry whose value is Value (ignoring case), empty
    // for none; else Value's text.
    QString PaintCopyText(const QVariant& Value) const override;
    QWidget* GetDropDownControl() const override;
    TDropDownOptions* GetDropDownOptions() const override { return options_.get(); }
    void SyncText(bool FromValue) override;
    void SaveText() override;
    void RestoreText() override;
    TDropDownList* ListBox() const { return list_; }

protected:
    friend class TDropDownList;
    void FindBestMatch(bool Exact) override;
    void DoChange() override;
    void NewItem() override;
    void ShowDropDown(TDropDownState State) override;
    bool KeyDown(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* e) override;
    // After Items, Values or UseValues changed.
    virtual void ItemsChanged() {}
    virtual void SelectIndex(int I);
    // The list's selected entry becomes the combo's text and value.
    void TakeListEntry();
    QString valueAt(int i) const;

private:
    void fillList();

    QStringList items_;
    QStringList values_;
    bool useValues_ = false;
    QString value_;
    TDropDownList* list_;
    std::unique_ptr<TListBoxOptions> options_;
};

class TIncCombo : public TCustomIncListBoxCombo {
    Q_OBJECT

public:
    explicit TIncCombo(QWidget* parent = nullptr);

protected:
    // Leaving with a text that is no entry runs NewItem; when it refuses
    // (raises), the entry text is put back.
    void focusOutEvent(QFocusEvent* e) override;
};
