#pragma once
// The Find and Replace dialog of the detail window ("Find"): it searches
// one field through the work requests (or one record set of them) or
// through all notes, moves the detail window to the match, and on its
// Replace page replaces the value in matching records one at a time or all
// at once through the window's replace routine. Modeless; the detail window
// makes one on first use and keeps it. The search itself is TSearchState.

#include "SearchState.h"

#include <QDialog>
#include <QPointer>
#include <QVector>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class TField;
class TFilterTable;
class TKestLookupList;
class TProgressForm;
class TRules;
class TSpeedBtn;

class TSearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSearchDialog(QWidget* parent = nullptr);
    ~TSearchDialog() override;

    // ---- controls ----
    QTabWidget* NoteBook = nullptr;
    QWidget *FindSheet = nullptr, *ReplaceSheet = nullptr;
    QLabel* FindLabel = nullptr;
    TKestLookupList* SearchTextCombo = nullptr;
    QPlainTextEdit* RepMessage = nullptr;
    QComboBox* SearchCombo = nullptr;
    QComboBox* SearchFldBox = nullptr;
    QComboBox* SearchDataSource = nullptr;
    QCheckBox *MatchCaseBox = nullptr, *WholeWordBox = nullptr, *MatchNotEqualBox = nullptr;
    QPushButton *SearchNextButton = nullptr, *CancelButton = nullptr, *HelpButton = nullptr;
    TKestLookupList* ReplaceTextCombo = nullptr;
    QPushButton *ReplaceButton = nullptr, *ReplaceAllButton = nullptr;

    // ---- what the detail window gives it ----
    // The replace routine on the record the window shows: Outcome 0 no
    // match, 1 shown, 2 replaced and saved, 3 stop.
    using TReplaceEvent = std::function<void(TField* Field, const QString& SearchText, const QString& ReplaceText,
                                             const QString& FieldLabel, QWidget* Control, bool& ConfirmEach,
                                             int& Outcome)>;
    TReplaceEvent OnReplace;
    QWidget* DetailWindow = nullptr;
    TFilterTable* Master = nullptr;      // the window's work-request table
    TRules* Rules = nullptr;
    TSpeedBtn* FindNextButton = nullptr;
    TSpeedBtn* FindPriorButton = nullptr;
    TField* NotesField = nullptr;
    TField* NoteAuthorField = nullptr;
    std::function<void()> OnBeforeSearch;
    std::function<void()> OnAfterSearch;
    // Prepares the private search table before it opens.
    std::function<void(TDataSet&)> Prepare;
    // Shows a found note in the window.
    std::function<void(int NoteID)> GotoNote;

    // ---- state ----
    TSearchState State;
    TField* SearchField = nullptr;
    QWidget* SearchControl = nullptr;
    bool Initialised = false;
    bool RecordSetsAllowed = false;
    bool ReplaceAll = false;
    int ListIndex = -1;
    QString ReplaceNote;

    // From Find... and Replace...: the dialog for Control's field, on the
    // Replace page when ReplacePage. Nothing when Control shows no field.
    void ShowFor(QWidget* Control, TSpeedBtn* Button, bool ReplacePage);
    // Find Next / Find Prior: the next match, or the dialog when no field
    // was chosen yet.
    void FindNextFrom(QWidget* Control, TSpeedBtn* Button);
    void FindPriorFrom(QWidget* Control, TSpeedBtn* Button);
    // Searches once with the dialog's settings; true when found. Reports
    // not found, cancelled and failed searches.
    bool DoSearch();
    // The Find button.
    void SearchButtonClick();
    // The Replace and Replace All buttons.
    void ReplaceClick(bool All);
    // The search text folded as the match test wants it.
    QString FoldedSearchText() const;
    // The hints given to the Find Next and Find Prior buttons.
    QString NextHint() const { return nextHint_; }
    QString PriorHint() const { return priorHint_; }
    // The field a detail-window control shows (edits, combos, memos, check boxes).
    static TField* GetSearchField(QWidget* Control);

    void EnableBoxes();
    void InitFieldList();
    void SetNoteBookPage(bool ReplacePage);
    // Fills both value combos for SearchField: a lookup field's keys (the
    // replace value then restricted to them), else the typed history, with
    // "Yes" and "No" for a small-integer field.
    void setupComboBoxes();

    // Cancel, Esc and the close box: the pressed button is released and a
    // running Replace All stops.
    void reject() override;

private:
    void buildWidgets();
    void SearchFldBoxChange();
    void SearchComboChange();
    void UpdateCaption();
    void EnableDataSource();
    void NoteBookChange();
    void setPressed(TSpeedBtn* Button, bool Down);
    QWidget* findFieldEditor(TField* Field) const;

    QWidget* shared_ = nullptr;
    QWidget* replaceRow_ = nullptr;
    QVector<TField*> fields_;
    QPointer<TSpeedBtn> pressed_;
    TProgressForm* progress_ = nullptr;
    QString nextHint_, priorHint_;
};
