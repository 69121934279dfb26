#pragma once
// A one-column grid of values, one a row, that always keeps an empty row
// at the end for the next value. With a lookup cache (or Yes/No) a lookup
// list floats over the selected cell as its editor; without one the
// grid's own cell editing applies.

#include "controls/grid/QuorStringGrid.h"
#include "data/tables/LookupListItems.h"

#include <QStringList>
#include <functional>

class TKestLookupList;
class TQuorTableCache;

class TKestDBList : public TQuorStringGrid {
    Q_OBJECT
public:
    explicit TKestDBList(QWidget* Parent = nullptr);

    // The in-place editor (a child of the grid's viewport).
    TKestLookupList* LookupList() const { return list_; }
    TKestLookupListOptions LookupOptions() const;
    void SetLookupOptions(TKestLookupListOptions Value);
    TQuorTableCache* GetLookupCache() const;
    // Hides the editor, then gives it Cache (null for none).
    void SetLookupCache(TQuorTableCache* Cache);
    // False hides the editor and the grid.
    void SetShown(bool Value);

    // The cells from the top (the trailing empty one included).
    QStringList Values() const;
    // One row per value and an empty one after them.
    void SetValues(const QStringList& Values);
    // Writes Value into a cell as a user edit: an edited last row with a
    // value gets a new empty row; then OnCellEdit fires.
    void CellEdited(int Col, int Row, const QString& Value);

    // After a cell edit was handled (Sender, Col, Row, Value).
    std::function<void(QObject* Sender, int Col, int Row, const QString& Value)> OnCellEdit;

    // Shows the editor over the selected cell when it applies, else hides it.
    void PlaceEditor();

protected:
    // With a lookup list the in-place list is the cells' only editor: the
    // grid's own editor would take the keys without completing them.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    bool editorApplies() const;
    // A lookup cache or Yes/No: the in-place list edits the cells.
    bool listEdits() const;
    void hideEditor();
    TKestLookupList* list_;
    bool writing_ = false;
    bool hiding_ = false;
};
