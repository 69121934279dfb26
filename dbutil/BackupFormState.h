#pragma once
// The utility window's decisions, without widgets: the site it works on
// (read from the settings at start), the tasks it offers, the page's
// action caption and whether the action may run, and the title text.

#include "AdmCommandLine.h"

#include <QList>
#include <QString>
#include <functional>

struct TAdmTask {
    TAdmPage page;
    QString caption;
};

class TBackupFormState {
public:
    // Reads the site: server directory ("/P" or ProgramDir), settings file,
    // UseSQL, DatabaseLevel, DataDir, LookupsDir, the run-log path and the
    // backup folder ("/B", else [Database Admin] BackupPath, else the data
    // folder's parent followed by "Backup"). Missing server directory or
    // settings file: "Initialization Error" and the program ends.
    void LoadAdminSettings(const TAdmCommandLine& line, const QString& ProgramDir);

    QString serverDir;
    QString settingsFile;
    bool useSql = false;
    int databaseLevel = 0;
    QString DataDir;
    QString LookupsDir;     // DatabaseLevel 0 only
    QString runLogPath;     // the data folder's parent followed by "Database.log"
    QString backupFolder;
    bool backupDirFixed = false;   // "/B" gave the folder
    bool dailyBackup = false;
    bool haltOnError = false;
    QString lastBackupText;
    QString lastCompactText;

    // Whether the SQL Setup page's upload may run (set by that page).
    std::function<bool()> sqlUploadEnabled;

    // The tasks of the task list, in order.
    QList<TAdmTask> tasks() const;
    // The action button's caption on Page (CompactChecked for Compact/Repair).
    static QString actionCaption(TAdmPage page, bool CompactChecked);
    // Whether the action may run on Page: the Backup page needs a backup folder;
    // pages whose runs this build does not have never run.
    bool actionEnabled(TAdmPage page) const;
    // Title: the task's caption, " - " and the data folder's parent.
    QString titleText(const QString& taskCaption) const;
    // When the folder equals the server directory a backup would land among
    // the site's files: "/Backup" is appended.
    QString NormalizeBackupPath(const QString& folder) const;
    // Re-reads LastBackup and LastCompact for display (empty when none).
    void ReadLastRunDates();
};
