#pragma once
// The work-request layout dialog: which layout fields the form at the top
// of the detail window shows, in which of four columns and order. The
// layout is kept for everyone in [LogForm] of the shared settings. The
// decisions live in TCustWorkLogic; this class wires the controls to it.

#include "CustWorkLogic.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TDataSet;
class TQuorListBox;

class TCustWorkForm : public QDialog {
    Q_OBJECT
public:
    // LogTable: an open work-request table (its fields give the captions and
    // types); IsRequired: whether the table's rules may require a field.
    TCustWorkForm(TDataSet& LogTable, std::function<bool(const QString&)> IsRequired, QWidget* parent = nullptr);
    ~TCustWorkForm() override;

    TQuorListBox* ListBox[4] = {};
    TQuorListBox* AvailListBox = nullptr;
    QLabel* DescLabel = nullptr;
    QPushButton *AddButton = nullptr, *RemoveButton = nullptr, *UpButton = nullptr, *DownButton = nullptr,
                *MoveButton = nullptr, *DefaultButton = nullptr, *ApplyButton = nullptr, *OKButton = nullptr,
                *CancelButton = nullptr, *HelpButton = nullptr;
    QCheckBox* CheckBox = nullptr;
    QLabel *EditLabel1 = nullptr, *EditLabel2 = nullptr;
    QLineEdit *EditBox1 = nullptr, *EditBox2 = nullptr;
    QToolButton* DateButton = nullptr;

    const TCustWorkLogic& Logic() const { return *logic_; }
    // The column last entered, -1 for none.
    int CurrentColumn() const { return current_; }
    // Entering a column: the other lists lose their selection; Row is selected.
    void EnterColumn(int Column, int Row = -1);
    // Entering Available Fields: no column is current; Row is selected.
    void EnterAvailable(int Row = -1);

    void UpdateButtons();
    // "&Add Field" (Source null or Available Fields) or "&Move" (Source a column).
    void MoveFieldClick(QListWidget* Source);
    void RemoveClick();
    void MoveItem(int Delta);
    void DefaultClick();
    // Stores the layout for everyone and tells the work-request windows;
    // false when it was refused (no right, a required field off the form,
    // the settings could not be written).
    bool ApplyChanges();
    bool IsChanged() const;

    // Closing with a changed layout (Esc, the window's close box) asks
    // whether to save; Cancel closes without asking.
    void reject() override;

protected:
    // Focus entering a column makes it current; entering Available Fields leaves none.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLists();
    void showExample();
    void selectIn(QListWidget* list, int row);
    QString selectedName(QListWidget* list) const;

    TDataSet& logTable_;
    std::unique_ptr<TCustWorkLogic> logic_;
    int current_ = -1;
    int lastColumn_ = 0;
    bool cancelled_ = false;
};

// Opens the layout dialog on LogTable, modally, centred over Owner (else
// over the active window); needs the edit-rules right (without it, only a
// beep). True when a layout was stored.
bool ShowCustomizeForm(TDataSet& LogTable, QWidget* Owner = nullptr);
