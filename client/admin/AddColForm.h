#pragma once
// The small dialog that asks which column a field of the work-request form
// is added or moved to.

#include <QDialog>

class QLabel;
class QPushButton;
class TQuorListBox;

class TAddColForm : public QDialog {
    Q_OBJECT
public:
    // FieldLabel: the field's label; CurrentColumn: the column it comes
    // from, -1 when it is being added (then every column is offered).
    TAddColForm(const QString& FieldLabel, int CurrentColumn, QWidget* parent = nullptr);

    QLabel* AddLabel = nullptr;
    TQuorListBox* ListBox = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

    // The selected entry's column (0 to 3), -1 when none is selected.
    int SelectedColumn() const;
    // Selects the entry of Column; false when it is not offered.
    bool SelectColumn(int Column);

private:
    void updateOK();
    int helpContext_;
};

// Asks for the column of Field (its label FieldLabel); -1 when cancelled.
// LastColumn is the column chosen last; no entry is preselected.
int ChooseColumn(const QString& FieldLabel, int LastColumn, int CurrentColumn);
