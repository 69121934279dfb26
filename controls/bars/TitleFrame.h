#pragma once
// The title bar above a record list. A click on it edits the title in
// place: the title follows the typing, Escape puts the old title back
// (editing goes on), and leaving the editor or a second click ends the edit.

#include "controls/edits/Frame.h"

#include <QPointer>

class QLineEdit;

class TTitleFrame : public TFrame {
public:
    explicit TTitleFrame(QWidget* parent = nullptr);
    ~TTitleFrame() override;

    std::function<void(TTitleFrame&)> OnChange;
    // Set by every ended edit; the owner clears it when the view is saved.
    bool Changed = false;
    // Takes the focus when Enter is pressed in the editor.
    QPointer<QWidget> NextControl;

    QString caption() const { return Caption(); }
    void setCaption(const QString& Value);

    // Starts editing, or ends it when already editing.
    void EditCaption();
    void EndEdit();
    void CancelEdit();
    void AdjustHeight();
    bool Editing() const;
    QLineEdit* Editor() const { return editor_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeEditor();

    QLineEdit* editor_ = nullptr;
    QString savedCaption_;
    bool updating_ = false;
    bool ending_ = false;
};
