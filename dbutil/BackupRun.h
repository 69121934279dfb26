#pragma once
// The backup run: each database of the site copied as one consistent
// snapshot into the backup folder, the copy checked to open with every table,
// and the run's settings written to [Database Admin]. Reports through the run
// framework (TAdmRun); no widgets.

#include "AdmRun.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class TIniMemo;

struct TBackupSource {
    QString directory;   // the database directory (kestdata.sqlite inside)
    QString subFolder;   // "Log", "Lookups" or "Database" below the backup folder
};

class TBackupRun {
public:
    explicit TBackupRun(TAdmRun& run) : run_(run) {}

    // "/Day" and the weekday of Date, 1 Sunday to 7 Saturday.
    static QString DayFolderSuffix(const QDate& date);
    // The folder without a day part "/DayN" at its end (one final "/" allowed).
    static QString BackupBaseDir(const QString& folder);
    // The folder a run writes to: the base folder, with today's day part
    // when Daily; empty stays empty.
    static QString SetBackupDir(const QString& folder, bool daily, const QDate& today);
    // Why Destination may not receive a backup: it is, or lies inside, one
    // of the database directories (compared as canonical paths). Empty: allowed.
    static QString refusedDestination(const QString& destination, const QStringList& databaseDirs);

    // The databases to copy, and where to.
    QList<TBackupSource> sources;
    // The backup folder as typed (its day part is set from today).
    QString backupFolder;
    bool daily = false;
    // Where DailyBackup, HaltOnError, BackupPath and LastBackup go; may be null.
    TIniMemo* settings = nullptr;
    // Progress of the current copy in percent; false cancels it.
    std::function<bool(int percent)> progress;
    // Called before each table's check, to show it in the list.
    std::function<void(const QString& table)> highlight;

    // Runs the backup and gives its outcome.
    TRunOutcome DoBackup();

private:
    // Copies one database; false when the run must stop.
    bool backupDatabase(const TBackupSource& source, const QString& folder);
    TAdmRun& run_;
};
