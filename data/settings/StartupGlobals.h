#pragma once
// Starting the database utility. The start-up configuration's values that
// the table routines read (where the server and its database live, whether
// the database is an SQL server, the default column list) are members of the
// program state; the client's start-up configuration sets them once.

#include "data/settings/ProgramState.h"
#include <QString>
#include <QtGlobal>
#include <QStringList>

// The database utility to start: KestAdm in the server directory when it is
// there, else KestAdm beside the running program when that is there, else
// one on the program search path, else the server directory's (whose start
// then fails with the system's reason).
QString DatabaseUtilityProgram();
// Starts the database utility (DatabaseUtilityProgram; the server directory
// is its working directory) on page Page, with Extra as a further switch when not
// empty; does not wait for it. An Exception naming the program and the
// system's reason when it cannot be started.
void RunDatabaseUtility(int Page, const QString& Extra);
