#pragma once
// The table-properties dialog: a lookup table's label, its key field's
// label and the access level needed to edit its rows, stored for every
// user in [TableInfo] of the shared settings. The decisions live in
// TTablePropLogic; this class wires the controls to it.

#include "TablePropLogic.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class TDlgButtonPanel;
class TQuorEdit;
class TQuorIncCombo;
class TQuorTableCache;

class TTablePropForm : public QDialog {
    Q_OBJECT
public:
    // Cache: the edited table's cache (not owned).
    explicit TTablePropForm(TQuorTableCache& Cache, QWidget* parent = nullptr);
    ~TTablePropForm() override;

    QLabel* DispLabel = nullptr;
    TQuorEdit* TableNameEdit = nullptr;
    TQuorEdit* TableEdit = nullptr;
    TQuorEdit* FieldEdit = nullptr;
    TQuorIncCombo* AccessEdit = nullptr;
    QPushButton* DefaultButton = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

    const TTablePropLogic& Logic() const { return *logic_; }
    // The values the inputs hold now.
    TTableProps Current() const;
    // Enables the inputs and OK for the user's right and the values now.
    void EnableControls();
    // The default labels and the Admin level.
    void SetToDefaults();
    // Refuses a label that another lookup table has as its name or label
    // ("Duplicate Table Name", the dialog stays); else stores the values in
    // the cache and the shared settings and closes with OK.
    void OKButtonClick();

private:
    TQuorTableCache& cache_;
    std::unique_ptr<TTablePropLogic> logic_;
    TDlgButtonPanel* buttons_ = nullptr;
};

// The dialog on the cache of TableName (made on first use); true when it
// was closed with OK.
bool ShowTableProperties(const QString& TableName);
