/*
 * Builds the reminder dialog and runs it from start to finish. ShowBackupReminder reads the stored
 * interval and the backup's age, hands both to the dialog, and acts on the result code: first it
 * stores the interval, then it starts the database utility if that was asked for. The dialog
 * itself neither reads nor writes settings; it only shows what it is given and reports the combo's
 * choice.
 */
#include "BackReminder.h"

#include "BackupReminder.h"

#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TBackReminder::TBackReminder(int Interval, int Age, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BackReminder"));
    setWindowTitle(QStringLiteral("Backup Reminder!"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    backLabel_ = new QLabel(kest::backup::AgeText(Age), this);
    backLabel_->setObjectName(QStringLiteral("BackLabel"));
    auto* question = new QLabel(QStringLiteral("Would you like to backup the database now?"), this);
    question->setObjectName(QStringLiteral("QuestionLabel"));

    auto* remindLabel = new QLabel(QStringLiteral("Remind me:"), this);
    reminderInterval_ = new QComboBox(this);
    reminderInterval_->setObjectName(QStringLiteral("ReminderInterval"));
    // The item's index is the interval in days.
    reminderInterval_->addItems({QStringLiteral("Never!"), QStringLiteral("Every Day"), QStringLiteral("After 2 Days"),
                                 QStringLiteral("After 3 Days"), QStringLiteral("After 4 Days"),
                                 QStringLiteral("After 5 Days")});
    // The six items match the clamped range 0 to 5, so there is always an item to select: a passed
    // 7 becomes 5 and shows "After 5 Days". Adding, removing or reordering items changes what
    // Interval returns and must go together with MinInterval and MaxInterval.
    reminderInterval_->setCurrentIndex(kest::backup::ClampInterval(Interval));
    remindLabel->setBuddy(reminderInterval_);

    auto* backup = new QPushButton(QStringLiteral("&Backup"), this);
    backup->setObjectName(QStringLiteral("BackupBtn"));
    backup->setDefault(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // The result codes tell the caller the two accepting buttons apart; reject closes with 0,
    // which matches neither.
    connect(backup, &QPushButton::clicked, this, [this] { done(kest::IdYes); });
    connect(ok, &QPushButton::clicked, this, [this] { done(kest::IdOk); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(remindLabel);
    intervalRow->addWidget(reminderInterval_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(backup);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(backLabel_);
    layout->addWidget(question);
    layout->addLayout(intervalRow);
    layout->addLayout(buttons);
}

int TBackReminder::Interval() const
{
    return reminderInterval_->currentIndex();
}

bool ShowBackupReminder()
{
    // Without per-user settings the dialog still opens, set to "Never!"; without shared settings
    // the age is -1 and the label says that the date cannot be determined.
    const int interval =
        programState().AppInfo.Registry ? kest::backup::StoredInterval(*programState().AppInfo.Registry) : 0;
    const int age =
        programState().SystemSettings ? kest::backup::BackupAge(*programState().SystemSettings, kest::now()) : -1;
    TBackReminder dialog(interval, age);
    const int result = kest::execDialog(dialog);
    // Saved before the utility is started, so the chosen interval is kept even when the start
    // fails. The dialog is closed by now but still exists, so its combo can be read.
    if ((result == kest::IdYes || result == kest::IdOk) && programState().AppInfo.Registry) {
        kest::backup::SaveInterval(*programState().AppInfo.Registry, dialog.Interval());
    }
    // OK and Cancel both count as success, since no utility was asked for.
    if (result != kest::IdYes) {
        return true;
    }
    try {
        RunDatabaseUtility(1, QString());
    } catch (const Exception& e) {
        ShowMsgBox(QStringLiteral("Backup Reminder!"), e.Message, mtError, 0, mbOK);
        return false;
    }
    return true;
}
