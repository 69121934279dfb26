#pragma once
// The condition dialog of a conditionally required field ("Field Rule
// Definition"): the check field, "Is Equal To" a value or "Is not Blank".
// Made for one use by the rules editor.

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class TQuorEdit;
class TQuorIncCombo;

class TRequireForm : public QDialog {
    Q_OBJECT
public:
    // Fields: the editor's entry texts; Label: the field being defined;
    // CheckField: the check field's label (empty for a new condition);
    // Value: the match value (empty: "Is not Blank").
    TRequireForm(const QStringList& Fields, const QString& Label, const QString& CheckField, const QString& Value,
                 QWidget* parent = nullptr);

    // Shows the dialog modally; true on OK.
    bool Run();
    // After OK: the chosen check field and the match value (empty for "Is not Blank").
    QString CheckField() const { return checkField_; }
    QString MatchValue() const { return matchValue_; }

    QLabel* RequireLabel = nullptr;
    TQuorIncCombo* MasterCombo = nullptr;
    TQuorIncCombo* ConditionCombo = nullptr;
    QLabel* MatchValText = nullptr;
    TQuorEdit* MatchVal = nullptr;
    QLabel* Desc = nullptr;
    QLabel* Steps = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

    void ConditionComboChange();
    void SetOKEnabled();

private:
    bool isEqualTo() const;
    QString checkField_;
    QString matchValue_;
};
