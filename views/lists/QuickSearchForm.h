#pragma once
// The "Find" dialog: a text searched in every text field of the work
// requests of one record set, the matches shown in a new list window
// titled "Find: " and the text. The decisions are in QuickFind.h.

#include "data/views/FilterTable.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class TKestLookupList;
class TQuorIncCombo;

class TQuickSearchForm : public QDialog {
    Q_OBJECT
public:
    // Fills the controls from the program run's memory and the per-user
    // settings (FormCreate).
    explicit TQuickSearchForm(QWidget* parent = nullptr);
    // After a search: the history, the record set and the check boxes are
    // kept (FormDestroy); after Cancel nothing is.
    ~TQuickSearchForm() override;

    TKestLookupList* FindEdit = nullptr;
    TQuorIncCombo* SearchDataSource = nullptr;
    QCheckBox* DescCheckBox = nullptr;
    QCheckBox* ResCheckBox = nullptr;
    QPushButton* FindButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;
    // The search as a view of the work requests.
    TFilterTable Tab;

    // Find is enabled only while there is text to search.
    void SetButtons();
    // Searches, opens the result window and closes the dialog.
    void FindButtonClick();
    // The result window of the last search (null before one).
    QWidget* ResultWindow() const { return result_; }

private:
    bool searched_ = false;
    QWidget* result_ = nullptr;
};

// Shows the Find dialog modally; the result window, or null when cancelled.
QWidget* ShowQuickFind();
