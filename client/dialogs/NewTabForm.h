#pragma once
// The dialog behind New Tab, Modify Tab and Delete Tab: the tab's label and
// description, where its records come from (a record set, the current tab
// or a list file) and its position. Made for one use by the main window.

#include "client/dialogs/TabEdit.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TQuorEdit;

class TNewTabForm : public QDialog {
    Q_OBJECT
public:
    explicit TNewTabForm(QWidget* Parent = nullptr);
    ~TNewTabForm() override;

    // New Tab (TabIndex -1) or Modify Tab TabIndex. TabNames: the labels of
    // the other tabs; Skip: leading names left out of the position list.
    int ExecuteEdit(const QStringList& RecordSets, const QStringList& TabNames, int RecordSetIndex, int TabIndex,
                    int Skip);
    // Delete Tab: the label and description shown read-only; OK after "Delete this tab?" is answered Yes.
    int ExecuteDelete(const QString& Label, const QString& Description);

    QString TabLabel() const;
    void SetTabLabel(const QString& Value);
    QString Description() const;
    void SetDescription(const QString& Value);
    int PositionIndex() const;
    int RecordSetIndex() const;
    QString ListFileName() const;
    // 0 a record set, 1 the current tab, 2 a list file.
    int SourceKind() const { return sourceKind_; }
    // What the tab commands need, as chosen.
    TTabEdit Result() const;

    // OK: refuses a duplicate label (the label gets the focus and the dialog
    // stays); a delete asks first.
    void OKButtonClick();
    void BrowseButtonClick();

private:
    void SetListEnabled();
    void OkEnabled();
    void prepare(bool deleting);

    QGroupBox* tabDefBox_;
    TQuorEdit* tabEdit_;
    TQuorEdit* desc_;
    QGroupBox* makeFromBox_;
    QRadioButton* defaultButton_;
    QComboBox* dataSourceNames_;
    QRadioButton* useCurrentButton_;
    QRadioButton* listButton_;
    TQuorEdit* listPath_;
    QPushButton* browseButton_;
    QGroupBox* positionBox_;
    QComboBox* positionList_;
    QPushButton* okButton_;
    QStringList existingNames_;
    int sourceKind_ = 0;
    bool deleting_ = false;
};
