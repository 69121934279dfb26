#pragma once
// The "Filter" dialog: edits one condition on one field (values, a range,
// the match flags, the change mode) and where it goes in its list ("AND
// with" / "OR with" another condition). Its decisions live in
// FilterDefState; the dialog places the controls and copies values.

#include "views/lists/FilterDefState.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TDlgButtonPanel;
class TKestDBList;
class TKestLookupList;
class QToolButton;

class TFilterDefForm : public QDialog {
    Q_OBJECT
public:
    explicit TFilterDefForm(QWidget* Parent = nullptr);
    ~TFilterDefForm() override;

    FilterDefState& State() { return state_; }
    // Edits Item (null: a new condition on Field, stored in Item and taken
    // with State().TakeNewItem()) as a member of Items; returns the edited
    // copy on OK (owned by the dialog), null on Cancel.
    const TFilteritem* EditFilterItem(const TFilterItems& Items, TField* Field, bool Simple, int Index,
                                      TFilteritem*& Item);
    // " &AND with:" is checked.
    bool AndSelected() const { return state_.AndSelected(); }

    // Re-reads the controls' enabling from the state.
    void EnableControls();
    // Switches between the simple and the advanced form.
    void SimpleButtonClick();
    // Writes the controls into the state and applies it; accepts on success.
    void OKButtonClick();

    QWidget* ChangePanel;
    QRadioButton* MatchCondButton;
    QRadioButton* MatchBothButton;
    QRadioButton* MatchChangedButton;
    QRadioButton* UseListButton;
    TKestDBList* ValueList;
    QLabel* ValueLabel;
    TKestLookupList* ValueBox;
    QFrame* Bevel1;
    QRadioButton* RangeButton;
    QLabel* StartLabel;
    QLineEdit* StartEdit;
    QCheckBox* ExcludeStartBox;
    QLabel* EndLabel;
    QLineEdit* EndEdit;
    QCheckBox* ExcludeEndBox;
    QFrame* Bevel2;
    QWidget* AndOrPanel;
    QRadioButton* AndButton;
    QRadioButton* OrButton;
    QComboBox* FilterBox;
    QCheckBox* MatchCaseBox;
    QCheckBox* MatchWholeBox;
    QCheckBox* MatchNotBox;
    QToolButton* DateButton;
    QPushButton* SimpleButton;
    TDlgButtonPanel* ButtonPanel;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;

protected:
    void done(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void loadControls();
    void saveControls();
    void arrange();
    void showCalendar(QLineEdit* Edit);

    FilterDefState state_;
};

// Makes the dialog with FindCache and the caption's appended text; the caller owns it.
std::unique_ptr<TFilterDefForm> CreateFilterDialog(const QString& Caption, TFindFieldCacheEvent FindCache);
