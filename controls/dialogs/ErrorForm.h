#pragma once
// The system's own message box: an error with OK and Help, or a question
// with Yes, No and Cancel and an optional check box. It wraps long texts and
// sizes itself to them. Both boxes run through kest::execDialog.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class TDlgButtonPanel;
struct TCrosstabFailure;

// Shows an error box with OK and Help. When the box cannot be made or
// shown, the text goes to ShowMsgBox as an error with OK.
void ShowErrorBox(const QString& Caption, const QString& Text, int HelpContext);

// Shows the box of a crosstab that could not be built (TryBuildCrosstab).
void ShowErrorBox(const TCrosstabFailure& Failure);

// Asks with Yes, No and Cancel; returns kest::IdYes, IdNo or IdCancel, or 0
// when the box could not be shown (then ShowMsgBox shows the text as an
// error). Empty YesCaption and NoCaption give "Yes" and "No". The check box
// appears only with a CheckCaption; it starts as Checked and Checked takes
// its state afterwards. Help appears only with a HelpContext. Esc answers
// Cancel. Extra is ignored.
int ShowConfirmBox(const QString& Caption, const QString& Text, const QString& YesCaption, const QString& NoCaption,
                   const QString& CheckCaption, int Extra, bool& Checked, int HelpContext);

class TErrorForm : public QDialog {
    Q_OBJECT
public:
    explicit TErrorForm(QWidget* parent = nullptr);
    ~TErrorForm() override;

    QLabel* ErrorImage = nullptr;
    QLabel* ConfirmImage = nullptr;
    TDlgButtonPanel* DlgButtonPanel = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* NoButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;
    QCheckBox* ConfirmCheck = nullptr;

    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int Value) { helpContext_ = Value; }
    QString Message() const { return message_; }
    void SetMessage(const QString& Value) { message_ = Value; }
    // Where the message is drawn (set by PlaceControls).
    QRect TextRect() const { return textRect_; }

    // Sizes the box to its message and buttons and arranges the buttons:
    // 440 wide with Help, else 380; as high as the wrapped message, the
    // button row and the check box need.
    void PlaceControls();

    // Esc and the window's close box: Cancel when the box has it, else OK.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static constexpr int TextFlags = Qt::TextWordWrap | Qt::TextExpandTabs;
    int helpContext_ = 0;
    QString shownMessage() const;
    QString message_;
    QRect textRect_;
};
