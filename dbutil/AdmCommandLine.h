#pragma once
// The utility's command line and the page it opens on.

#include <QString>
#include <QStringList>

struct TAdmCommandLine {
    QString settingsFile;   // "/File", "/F" or a bare argument
    QString serverDir;      // "/P", "/Path"
    QString backupDir;      // "/Backupdir", "/B": the folder edit becomes read-only
    bool backupDirGiven = false; // "/B" was given (its folder may be empty)
    bool daily = false;     // "/Daily", "/D"
    bool autorun = false;   // "/Autorun", "/A"
    bool stopOnError = false; // "/Stoponerror", "/S"
    bool compact = false;   // "/Compact", "/C", and "/Repair", "/R"
    bool repair = false;    // "/Repair", "/R": verify and repair without compacting
    int pageNumber = 1;     // "/T", "/Tab": 1 Backup, 2 Compact/Repair, 3 Shutdown, 4 SQL Setup

    // Reads Arguments (program name first). Unknown switches are reported
    // and skipped; a value switch given last reports "Required Argument
    // Missing: " and ends the program (halt 1).
    static TAdmCommandLine parse(const QStringList& arguments);
    // The "/P" value of Arguments (empty when none), read without reporting
    // anything: what a start that hands over to a running utility needs.
    static QString serverDirIn(const QStringList& arguments);
    // Whether Arguments ask for an unattended run ("/A", "/Autorun").
    static bool autorunIn(const QStringList& arguments);
};

// Pages of the utility's notebook.
enum TAdmPage { BackPage = 0, CompRepPage = 1, ShutPage = 2, SQLPage = 3 };

// The page a command line's page number opens: 1 (and 0) Backup, 2
// Compact/Repair, 3 Shutdown, 4 SQL Setup; other numbers Backup. In SQL mode the
// pages before Shutdown have no task, so they become Shutdown.
TAdmPage startPage(int pageNumber, bool useSql);
