#pragma once
// The start-up configuration's values that the table routines read: where
// the server and its database live, whether the database is an SQL server,
// and the default column list of the work-request table. The client's
// start-up configuration sets them once; they are empty/false until then.

#include "data/settings/ProgramState.h"
#include <QString>
#include <QtGlobal>
#include <QStringList>

// The server directory (holds KestSys.ini and the database utility).
inline QString& ServerDir = programState().ServerDir;
// The path of the shared settings file.
inline QString& SettingsFileName = programState().SettingsFileName;
// True when the tables live on an SQL server.
inline bool& SQLMode = programState().SQLMode;
// The directory of the shared-directory database.
inline QString& DatabaseDir = programState().DatabaseDir;
// Column names shown when a view has no column list of its own.
inline QStringList& DefaultColumnList = programState().DefaultColumnList;
// The structure level of the database ([Settings] DatabaseLevel of
// KestSys.ini, 0 when missing); 0 means the structure has not been checked
// for an upgrade yet.
inline int& DatabaseLevel = programState().DatabaseLevel;

// What the installer routine starts when the program must end to be
// installed or updated: 1 the client updater, 2 setup with "/Auto", 3 setup
// without parameters, 4 the SQL client installer; 0 (nothing decided) counts
// as 3. Set by the start-up decisions and the installation dialogs just
// before they run the installer.
inline quint8& InstallMode = programState().InstallMode;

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
