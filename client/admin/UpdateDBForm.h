#pragma once
// The "Upgrade Database" dialog shown when the database still has the old
// structure: backup first, then the upgrade, which needs the user ID and
// password of an Admin or System user. The steps live in TDatabaseUpgrade;
// this class wires the buttons, the progress bar and the status label to it.

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TDatabaseUpgrade;
class TTable;

class TUpdateDBForm : public QDialog {
    Q_OBJECT
public:
    // Upgrade: the decided upgrade (not owned); its progress shows here.
    explicit TUpdateDBForm(TDatabaseUpgrade& Upgrade, QWidget* parent = nullptr);

    QLabel* InfoLabel = nullptr;
    QLineEdit* UserEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* StatusLabel = nullptr;
    QPushButton* BackupBtn = nullptr;
    QPushButton* UpdateButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void EnableButtons(bool Enabled);
    // Starts the database utility on its backup page; the dialog stays.
    void BackupBtnClick();
    // Refuses a log-in that is not an Admin or System user's (the dialog
    // stays); else runs the upgrade and closes, accepted when it succeeded.
    void UpdateButtonClick();

private:
    TDatabaseUpgrade& upgrade_;
};

// The structure check before the People table first opens: NoUpgradeNeeded
// at a level above 0; else the dialog, then Upgraded (DatabaseLevel is 1
// now) or NotUpgraded. Log and LogAtt may be null.
int CheckDatabaseUpgrade(TTable* Log, TTable* LogAtt, TTable& People);
