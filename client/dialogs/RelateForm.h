#pragma once
// The "Add Relationship" dialog: the user types the ID of another work
// request and chooses whether it becomes a peer, a child or the parent of
// the current one. Made for one use by its caller (AddRelationDialog).

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;
class TDlgButtonPanel;
class TQuorEdit;

class TRelateForm : public QDialog {
    Q_OBJECT
public:
    explicit TRelateForm(QWidget* Parent = nullptr);
    ~TRelateForm() override;

    // Fills the dialog for ID (titled Title) and runs it modally; a
    // RelatedID fixes the other request (shown read-only). The radio
    // buttons name what the other request becomes. Returns the modal result.
    int ExecuteRelate(const QString& ID, const QString* RelatedID, bool ChildEnabled, bool ParentEnabled,
                      const QString& Title);
    // The typed ID, empty when the edit reads "New Work Request".
    QString GetRelatedID() const;
    // 0 peer, 1 the other becomes the parent, 2 the other becomes a child.
    int GetRelation() const;
    // OK only while the ID edit is not empty.
    void SetOkEnabled();

    TQuorEdit* TitleEdit;
    TQuorEdit* ID;
    QRadioButton* PeerButton;
    QRadioButton* ChildButton;
    QRadioButton* ParentButton;
    TDlgButtonPanel* ButtonPanel;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;
};
