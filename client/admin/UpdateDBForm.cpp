/*
 * Decides whether the database structure needs upgrading and, if so, runs a modal dialog that
 * checks an administrator's log-in and then performs the upgrade. CheckDatabaseUpgrade owns the
 * upgrade object and lends it to the form, which in turn lends its progress bar and status label
 * back for display. The outcome travels through the upgrade object's Upgraded flag, not through
 * the dialog's result code.
 */
#include "UpdateDBForm.h"

#include "DatabaseUpgrade.h"

#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/StartupGlobals.h"
#include "data/routines/CheckedOpen.h"
#include "platform/sys/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TUpdateDBForm::TUpdateDBForm(TDatabaseUpgrade& Upgrade, QWidget* parent) : QDialog(parent), upgrade_(Upgrade)
{
    setObjectName(QStringLiteral("UpdateDBForm"));
    setWindowTitle(QStringLiteral("Upgrade Database"));
    auto* layout = new QVBoxLayout(this);

    auto* heading = new QLabel(QStringLiteral("Database Upgrade"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);
    layout->addWidget(heading);
    // Each list entry becomes one line of the label, so the two empty strings come out as blank
    // lines between the paragraphs.
    InfoLabel = new QLabel(QStringList{QStringLiteral("The database must be upgraded."), QString(),
                                       QStringLiteral("1. You should backup your tables by pressing "),
                                       QStringLiteral("the backup button."), QString(),
                                       QStringLiteral("2. After you have backed up the database, "),
                                       QStringLiteral("press the 'Upgrade' button.")}
                               .join(u'\n'),
                           this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    layout->addWidget(InfoLabel);

    auto* login = new QFormLayout;
    UserEdit = new QLineEdit(this);
    UserEdit->setObjectName(QStringLiteral("UserEdit"));
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    login->addRow(QStringLiteral("Admin &User ID:"), UserEdit);
    login->addRow(QStringLiteral("&Password:"), PasswordEdit);
    layout->addLayout(login);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The form itself never shows the bar; it only passes the pointer to the upgrade object below.
    ProgressBar->setVisible(false);
    layout->addWidget(ProgressBar);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    layout->addWidget(StatusLabel);

    auto* buttons = new QHBoxLayout;
    BackupBtn = new QPushButton(QStringLiteral("1. &Backup"), this);
    BackupBtn->setObjectName(QStringLiteral("BackupBtn"));
    UpdateButton = new QPushButton(QStringLiteral("2. &Upgrade"), this);
    UpdateButton->setObjectName(QStringLiteral("UpdateButton"));
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addStretch();
    for (QPushButton* b : {BackupBtn, UpdateButton, CancelButton}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in the user
        // ID or password field would press one of them, perhaps starting a backup.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(BackupBtn, &QPushButton::clicked, this, [this] { BackupBtnClick(); });
    connect(UpdateButton, &QPushButton::clicked, this, [this] { UpdateButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The form owns both widgets as their parent, so these pointers are good only while the form
    // lives.
    upgrade_.ProgressBar = ProgressBar;
    upgrade_.StatusLabel = StatusLabel;
}

// Switches the three buttons together, Cancel included. UpdateButtonClick turns them off first, so
// each path that keeps the dialog open must turn them on again.
void TUpdateDBForm::EnableButtons(bool Enabled)
{
    for (QPushButton* b : {BackupBtn, UpdateButton, CancelButton}) {
        b->setEnabled(Enabled);
    }
}

void TUpdateDBForm::BackupBtnClick()
{
    // The exception is caught here because Qt does not allow one to pass out of a slot into its
    // event loop.
    try {
        RunDatabaseUtility(1, QString());
    } catch (const Exception& e) {
        ShowMsgBox(QStringLiteral("Backup"), e.Message, mtError, 0, mbOK);
    }
}

void TUpdateDBForm::UpdateButtonClick()
{
    EnableButtons(false);
    bool allowed = false;
    try {
        allowed = upgrade_.CheckAdminLogin(UserEdit->text(), PasswordEdit->text());
    } catch (const Exception& e) {
        // The log-in could not be checked at all, so the typed password stays for another try; a
        // refused log-in below clears it.
        ShowMsgBox(QStringLiteral("Update Failed"), e.Message, mtError, 0, mbOK);
        EnableButtons(true);
        return;
    }
    if (!allowed) {
        ShowMsgBox(QStringLiteral("Upgrade Database"),
                   QStringLiteral("Only an Admin or System user may upgrade the database.\r"
                                  "Enter the user ID and password of such a user."),
                   mtError, 0, mbOK);
        EnableButtons(true);
        PasswordEdit->clear();
        return;
    }
    // SystemSettings is dereferenced, so it must be set by now. The buttons stay off from here on
    // because either result closes the dialog.
    upgrade_.Upgrade(*programState().SystemSettings);
    if (upgrade_.Upgraded) {
        accept();
    } else {
        reject();
    }
}

int CheckDatabaseUpgrade(TTable* Log, TTable* LogAtt, TTable& People)
{
    TDatabaseUpgrade upgrade(programState().DatabaseLevel);
    upgrade.SetPeople(People);
    upgrade.SetLevelFlags();
    // With no flag set the function returns before any table is created or any window appears.
    if (!upgrade.AnyFlag()) {
        return kest::NoUpgradeNeeded;
    }
    upgrade.CreateTables(Log, LogAtt);
    // Declared after the upgrade object, so the form is destroyed first and its reference stays
    // valid throughout.
    TUpdateDBForm form(upgrade);
    kest::execDialog(form);
    // On this path DatabaseLevel keeps its old value, so a later call in the same run offers the
    // upgrade again.
    if (!upgrade.Upgraded) {
        return kest::NotUpgraded;
    }
    // Records the new structure for the rest of the run, so that the next call finds nothing to
    // upgrade.
    programState().DatabaseLevel = 1;
    return kest::Upgraded;
}
