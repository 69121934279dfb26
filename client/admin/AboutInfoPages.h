#pragma once
// The facts the "System Information" dialog shows, page by page, as rows
// of a caption and a value (a blank row is two empty texts; "-" draws a
// rule): the program and the user, the database, the users working now,
// and the maintenance state. Read fresh on every fill.

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

using InfoRows = QList<QPair<QString, QString>>;

class TAboutInfoPages {
public:
    // Version, program file and its date, settings file, memory, the user,
    // the access level and the tab profile.
    static void FillGeneralPage(InfoRows& Rows);
    // Control directory, engine version, private folder, then the server's
    // facts (SQL mode) or the database folder and its size.
    static void FillDatabasePage(InfoRows& Rows);
    // The number of users working now and one row per user.
    static void FillActiveUsersPage(InfoRows& Rows);
    // Backup and compact ages (shared-directory mode) and the shutdown schedule.
    static void FillMaintenancePage(InfoRows& Rows, const QDateTime& Now);

    // Caption := the first line of "select " + Expression on the SQL
    // database, further lines as rows without a caption; "unknown" when the
    // query fails.
    static void AddSQLValue(InfoRows& Rows, const QString& Caption, const QString& Expression);
    // "Last " + Name + ":" with the date (empty when none), then the age:
    // "No " + Name + " has been completed" or Name + " is N day(s) old".
    static void AddAgeRows(InfoRows& Rows, const QString& Name, const QDateTime& Date, const QDateTime& Now);
    // The permission group and what it may do.
    static QString AccessLevelText();
    // Whether " DB Utility" is offered (permission level above 0).
    static bool CanRunDatabaseUtility();
};
