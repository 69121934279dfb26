#pragma once
// The log-in dialog: user ID, password and the automatic log-in check box.
// Its decisions are LoginLogic's; the dialog shows them. Ends with 2 after
// a log-in or Cancel, 3 after the last failed attempt.

#include <QDialog>

class LoginLogic;
class QCheckBox;
class QLineEdit;
class QPushButton;

class TLoginForm : public QDialog {
public:
    // Closing codes of the dialog: after a log-in or Cancel, and after the
    // last failed attempt.
    static constexpr int Closed = 2;
    static constexpr int TooManyFailures = 3;

    TLoginForm(LoginLogic& Logic, const QString& UserID, QWidget* Parent = nullptr);

    QLineEdit* LoginID;
    QLineEdit* PassWord;
    QCheckBox* AutoLoginButton;
    QPushButton* okButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;

    void okButtonClick();
    void CancelButtonClick();

private:
    void FieldEnter();
    LoginLogic& logic_;
};
