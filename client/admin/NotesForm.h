#pragma once
// The Usage Notes window: the read-only usage notes of one field's rule,
// following the focused field of the data-entry windows. One window at
// most, kept hidden when closed and reused (ShowFieldNotes).

#include "controls/forms/QuorForm.h"

#include <memory>

class QAction;
class QMenu;
class TDataSet;
class TDataSource;
class TField;
class TKestDBMemo;
class TTable;

class TNotesForm : public TQuorForm {
    Q_OBJECT
public:
    explicit TNotesForm(QWidget* parent = nullptr);
    ~TNotesForm() override;

    // Shows the notes of Field's rule in DataSet's table; false (nothing
    // shown) when the rules cannot be opened.
    bool ShowNotes(TDataSet& DataSet, const TField& Field);
    // Whether a rule was found for the field last shown.
    bool HasNotes() const;

    TKestDBMemo* NoteText = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Font1 = nullptr;
    QAction* BoldFont1 = nullptr;
    QAction* StayOnTop1 = nullptr;
    QAction* Close1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<TTable> rules_;
    std::unique_ptr<TDataSource> source_;
    QString tableName_;
    QString fieldName_;
};

// The usage notes of Field in DataSet's table, in the single Usage Notes
// window (made on first use, shown when hidden).
void ShowFieldNotes(TDataSet& DataSet, const TField& Field);
// The Usage Notes window while it exists.
TNotesForm* NotesWindow();
