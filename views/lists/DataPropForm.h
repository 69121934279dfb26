#pragma once
// "Data Properties": the one non-modal dialog in which the user edits a
// view's sorts, filter conditions, columns, record set and, for a crosstab,
// its definition, for one owner window at a time. Apply writes the changes
// and sends the owner the window message of the kind of change. The
// decisions live in TDataPropLogic; this dialog shows them.

#include "DataPropLogic.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class TCrosstab;
class TFilterTable;
class TQuorCondition;
class TQuorIncCombo;
class TQuorListBox;
class TQuorOutline;

class TDataPropForm : public QDialog {
    Q_OBJECT
public:
    explicit TDataPropForm(QWidget* parent = nullptr);
    ~TDataPropForm() override;

    TDataPropLogic Logic;
    // The window whose view is shown; null after the dialog closed.
    QPointer<QWidget> OwnerForm;
    bool Loading() const { return loading_; }
    bool Applying() const { return applying_; }

    // Loads the dialog for View of OwnerForm (see ShowDataProperties).
    void LoadForView(QWidget* Owner, const QString& Title, TFilterTable& View, int Flags, int Page,
                     const QStringList& DefaultColumns, TCrosstab* Crosstab);
    // Fills every page again from the view, dropping unapplied changes.
    void LoadPages();
    // With pending changes: asks "Save changes to '<title>' data
    // properties?" and applies on Yes. False when Yes met a crosstab
    // definition that cannot be applied (the changes are still pending).
    bool ConfirmApply();
    // Apply: writes the changes, tells the owner, reports a failure. False
    // (nothing written, the user told) when the crosstab definition cannot
    // be applied: the same field for rows and columns.
    bool ApplyChanges();
    void DisableForOwner(QWidget* Form);
    void EnableForOwner(QWidget* Form);
    void SetButtons();

    QTabWidget* NoteBook = nullptr;
    QWidget* SortPage = nullptr;
    QWidget* FilterPage = nullptr;
    QWidget* ColsPage = nullptr;
    QWidget* RecPage = nullptr;
    QWidget* TabDefPage = nullptr;
    QLabel* ColLabel = nullptr;
    TQuorListBox* FieldList = nullptr;
    QPushButton* Addbutton = nullptr;
    QPushButton* ModifyButton = nullptr;
    QPushButton* RemoveButton = nullptr;
    QPushButton* ClearButton = nullptr;
    TQuorOutline* SortOutline = nullptr;
    TQuorCondition* QuorCondition = nullptr;
    TQuorListBox* flds = nullptr;
    QPushButton* AddColsButton = nullptr;
    QPushButton* RemoveColsButton = nullptr;
    QPushButton* AllColsButton = nullptr;
    QPushButton* ClearColsButton = nullptr;
    QPushButton* DefaultColsButton = nullptr;
    QPushButton* MoveUpButton = nullptr;
    QPushButton* MoveDownButton = nullptr;
    TQuorListBox* IndexBox = nullptr;
    QLabel* DataSetText = nullptr;
    TQuorIncCombo* RowCombo = nullptr;
    TQuorIncCombo* ColCombo = nullptr;
    TQuorIncCombo* SumType = nullptr;
    TQuorIncCombo* SumField = nullptr;
    QLabel* SumFieldLab = nullptr;
    QCheckBox* IncludeLookupBox = nullptr;
    QCheckBox* IncludeBlanksBox = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* HelpButton = nullptr;

    // The page buttons' handlers, also for tests.
    void AddClick();
    void RemoveClick();
    void ClearClick();
    void AddColsButtonClick();
    void RemoveColsButtonClick();
    void AllColsButtonClick();
    void ClearColsButtonClick();
    void DefaultColsButtonClick();
    void MoveUpButtonClick();
    void MoveDownButtonClick();
    void CrossComboChange();
    void OKButtonClick();
    void CancelButtonClick();

    // Drag and drop between the field list and the page's list. Target and
    // Source are FieldList, SortOutline, QuorCondition or flds; Pos is in
    // Target's viewport. The dragged entry is Source's current one.
    // CanDrop: whether Target takes it there; DropOn: does the drop and
    // gives whether anything changed.
    bool CanDrop(QWidget* Target, QWidget* Source, const QPoint& Pos) const;
    bool DropOn(QWidget* Target, QWidget* Source, const QPoint& Pos);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // Enter in the field list adds the selected field, as Add does.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void buildWidgets();
    // The field list and the buttons the Sorts, Filters and Columns pages
    // share.
    void buildSharedControls();
    // A Sorts or Filters page at index; gives the layout of its right side.
    QVBoxLayout* addListPage(int index, const char* name, const QString& caption);
    void buildSortPage();
    void buildFilterPage();
    QWidget* buildColumnsPage();
    QWidget* buildRecordsPage();
    QWidget* buildTablePage();
    void arrangePage(int Page);
    void showFieldList();
    void showSorts(int Select);
    void showColumns(int Select);
    void showRecordSets();
    void showTablePage();
    // The Table page's check boxes and what is enabled, from the definition.
    void showTableStates();
    void readTablePage();
    void setColButtons();
    QString selectedFieldName() const;
    // The row and column fields, as one text to compare.
    QString rowColumnPair() const;
    // "Invalid Value": the same field for rows and columns.
    void showSameFieldsBox();
    // Leaving the row or column combo for another control of the dialog
    // with the same field in both tells the user, once for that pair.
    void crossComboExit();
    friend void CloseDataPropertiesFor(QWidget* Form);
    // DataPropFormDrag.cpp
    void setupDragDrop();
    bool dragEvent(QObject* Watched, QEvent* Event);
    void markFixedColumns();
    int lineAt(QWidget* List, const QPoint& Pos) const;

    QVBoxLayout* pageLeft_[3] = {};
    QWidget* sharedButtons_ = nullptr;
    QVBoxLayout* buttonSlot_[2] = {};
    QLabel* filterLabel_ = nullptr;
    int arranged_ = -1;
    bool loading_ = false;
    bool applying_ = false;
    // The row/column pair the user was last told is the same field (empty:
    // none since it last changed).
    QString warnedPair_;
    // Closing because the owner closes: nothing keeps the dialog open.
    bool closingForOwner_ = false;
};

// The dialog while it exists, else null.
TDataPropForm* DataPropForm();
// Creates the dialog when there is none and loads it for View of
// OwnerForm. Page: 0 Sorts, 1 Filters, 2 Columns, 3 Records, 4 Table, or
// -1 to reload in place without bringing the dialog up.
void ShowDataProperties(QWidget* OwnerForm, const QString& Title, TFilterTable& View, int Flags, int Page,
                        const QStringList& DefaultColumns, TCrosstab* Crosstab);
// Closes the dialog when it is visible and shown for Form.
void CloseDataPropertiesFor(QWidget* Form);
// Fills the pages again, without asking, when the dialog is shown for Form
// and not applying: Form rebuilt its view (a crosstab's fields are new).
void RefillDataPropertiesFor(QWidget* Form);
