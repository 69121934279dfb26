/*
 * Builds the log-in dialog and passes what the user types to a LoginLogic, which judges the
 * attempt and supplies the caption and the automatic log-in state. OK hands both fields to Submit,
 * and the outcome either closes the dialog with a result code or leaves it open for another try.
 * Editing the user ID asks the logic again whether the check box may be used.
 */
#include "LoginForm.h"

#include "client/app/LoginLogic.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Keeps a reference to Logic, which must outlive the dialog.
TLoginForm::TLoginForm(LoginLogic& Logic, const QString& UserID, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowStaysOnTopHint), logic_(Logic)
{
    setObjectName(QStringLiteral("LoginForm"));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("LoginGIF"));
    auto* infoPanel = new QFrame(this);
    infoPanel->setObjectName(QStringLiteral("infoPanel"));
    LoginID = new QLineEdit(UserID, infoPanel);
    LoginID->setObjectName(QStringLiteral("LoginID"));
    PassWord = new QLineEdit(infoPanel);
    PassWord->setObjectName(QStringLiteral("PassWord"));
    PassWord->setEchoMode(QLineEdit::Password);
    AutoLoginButton = new QCheckBox(QStringLiteral(" Log In Automatically"), infoPanel);
    AutoLoginButton->setObjectName(QStringLiteral("AutoLoginButton"));
    auto* fields = new QGridLayout(infoPanel);
    fields->addWidget(new QLabel(QStringLiteral("User ID"), infoPanel), 0, 0);
    fields->addWidget(LoginID, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Password"), infoPanel), 1, 0);
    fields->addWidget(PassWord, 1, 1);
    fields->addWidget(AutoLoginButton, 2, 1);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    // Push buttons in a dialog are auto-default, so Help would take over Enter once it had the
    // focus; this leaves Enter to the default button.
    HelpButton->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(infoPanel, 1);
    layout->addLayout(buttons);

    // The logic is prepared first because the caption and the check box are read from it. The
    // signals are connected only after that, so filling in the starting state does not call back
    // into it.
    logic_.InitDialog();
    logic_.SetAutoLogin(UserID);
    setWindowTitle(logic_.Caption);
    AutoLoginButton->setChecked(logic_.AutoLoginFlag);
    AutoLoginButton->setEnabled(logic_.AutoLoginEnabled());
    LoginID->selectAll();

    connect(okButton, &QPushButton::clicked, this, &TLoginForm::okButtonClick);
    connect(PassWord, &QLineEdit::returnPressed, this, &TLoginForm::okButtonClick);
    connect(LoginID, &QLineEdit::returnPressed, this, [this] { PassWord->setFocus(); });
    connect(CancelButton, &QPushButton::clicked, this, &TLoginForm::CancelButtonClick);
    connect(HelpButton, &QPushButton::clicked, this, [] {
        ShowMsgBox(QStringLiteral("Help"), QStringLiteral("Help is not installed."), mtInformation, 0, mbOK);
    });
    connect(LoginID, &QLineEdit::textChanged, this, [this](const QString& text) {
        logic_.SetAutoLogin(text);
        AutoLoginButton->setEnabled(logic_.AutoLoginEnabled());
    });
    connect(AutoLoginButton, &QCheckBox::toggled, this, [this](bool on) { logic_.AutoLoginFlag = on; });
}

void TLoginForm::FieldEnter()
{
    PassWord->selectAll();
    PassWord->setFocus();
}

void TLoginForm::okButtonClick()
{
    QString userID = LoginID->text();
    const LoginLogic::Outcome outcome = logic_.Submit(userID, PassWord->text());
    // The field takes back userID as Submit left it.
    LoginID->setText(userID);
    if (outcome == LoginLogic::LoggedIn) {
        done(Closed);
        return;
    }
    if (outcome == LoginLogic::Failed) {
        LoginID->clear();
        setWindowTitle(logic_.Caption);
        done(TooManyFailures);
        return;
    }
    // Any other outcome keeps the dialog open; an empty ID just gets the focus, without an error
    // box.
    if (userID.isEmpty()) {
        LoginID->setFocus();
        return;
    }
    setEnabled(false);
    ShowMsgBox(QStringLiteral("Invalid Login"), QStringLiteral("Please Re-enter your Password."), mtError, 0, mbOK);
    // Must come before FieldEnter, since a disabled widget cannot take the focus.
    setEnabled(true);
    FieldEnter();
}

void TLoginForm::CancelButtonClick()
{
    // Cancel also marks the log-in as done and closes with the same code as a log-in, so the
    // result code alone does not tell the two apart.
    programState().LoginInfo.LoginDone = true;
    done(Closed);
}
