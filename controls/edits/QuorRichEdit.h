#pragma once
// A rich-text edit with a thin sunken edge that shows a pointer image beside
// itself while it has the focus.

#include <QLabel>
#include <QPointer>
#include <QTextEdit>

class TQuorRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TQuorRichEdit(QWidget* parent = nullptr);
    ~TQuorRichEdit() override;

    // The pointer shown beside the box while it has the focus (not owned);
    // none by default.
    QLabel* CursorImage() const { return cursorImage_; }
    void SetCursorImage(QLabel* Value) { cursorImage_ = Value; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<QLabel> cursorImage_;
};
