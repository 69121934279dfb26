#pragma once
// A check box bound to a field. A Boolean field is checked by its value;
// another field is checked when its text is one of ValueChecked, unchecked
// when one of ValueUnchecked (";" separates several, case is ignored), and
// shown grayed otherwise or when null. A click starts editing; leaving the
// control or posting writes the value (the first of the texts for a
// non-Boolean field, null for grayed).

#include "DBControl.h"

#include <QCheckBox>

class TField;

// A field the forms show as a check box (with its own caption, no label):
// a flag or a small integer.
bool isCheckBoxField(const TField& field);

class TDBCheckBox : public QCheckBox, public TDBControl {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TDBCheckBox(QWidget* parent = nullptr);

    QString ValueChecked() const { return valueChecked_; }
    void SetValueChecked(const QString& value);
    QString ValueUnchecked() const { return valueUnchecked_; }
    void SetValueUnchecked(const QString& value);

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Qt::CheckState fieldState() const;
    void writeField();

    QString valueChecked_ = QStringLiteral("True");
    QString valueUnchecked_ = QStringLiteral("False");
};
