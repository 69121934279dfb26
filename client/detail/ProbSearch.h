#pragma once
// The detail window's side of find and replace: its Find, Find Next, Find
// Prior and Replace commands, the search dialog made on first use, and the
// replace routine the dialog calls on the record the window shows.

#include "SearchDialog.h"

#include <QPointer>
#include <QString>

class QWidget;
class TField;
class TProbForm;
class TSpeedBtn;

class TProbSearch {
public:
    explicit TProbSearch(TProbForm& Form);
    ~TProbSearch();
    TProbSearch(const TProbSearch&) = delete;
    TProbSearch& operator=(const TProbSearch&) = delete;

    // Find... (Replace false) and Replace... (Replace true); ignored while
    // the window's Find command is disabled.
    void Find1Click(bool Replace);
    void FindNext1Click();
    void FindPrior1Click();
    // The dialog; made on first use (null before).
    TSearchDialog* Dialog() const { return dialog_; }
    TSearchDialog& EnsureDialog();

    // The replace routine: Outcome 0 no match, 1 match shown, 2 replaced
    // and saved (the request still editing when the save failed), 3 stop.
    void SearchField(TField* Field, const QString& SearchText, const QString& ReplaceText,
                     const QString& FieldLabel, QWidget* Control, bool& ConfirmEach, int& Outcome);

private:
    // Find commands off around a search, on again afterwards in any case.
    struct Disabled {
        TProbForm& form;
        explicit Disabled(TProbForm& f);
        ~Disabled();
    };
    QWidget* lastActiveControl() const;

    TProbForm& form_;
    QPointer<TSearchDialog> dialog_;
};
