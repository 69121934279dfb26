#pragma once
// A multi-line editor of a field (a memo field shows its whole text); it
// edits and writes as the one-line editor does.

#include "DBControl.h"

#include <QPlainTextEdit>

class TDBMemo : public QPlainTextEdit, public TDBControl {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TDBMemo(QWidget* parent = nullptr);

    // Also makes the editor itself read-only.
    void SetReadOnly(bool readOnly) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    void userEdited();

    bool showing_ = false;
};
