#pragma once
// The "Backup Reminder!" dialog: the age of the last backup, the user's
// reminder interval, and the offer to back up now. Backup ends it with
// IdYes, OK with IdOk (both keep the chosen interval), Cancel with 0.

#include <QDialog>

class QComboBox;
class QLabel;

class TBackReminder : public QDialog {
public:
    // Interval: the stored interval (0 to 5); Age: the backup's age in days, -1 unknown.
    TBackReminder(int Interval, int Age, QWidget* parent = nullptr);
    // The interval chosen in the combo, in days (0 never).
    int Interval() const;

private:
    QComboBox* reminderInterval_;
    QLabel* backLabel_;
};

// Shows the reminder for the current backup age; Backup and OK store the
// chosen interval, and Backup starts the database utility on its backup
// page. False when Backup was chosen and the utility could not be started
// (which has been reported).
bool ShowBackupReminder();
