#include "StartupGlobals.h"

#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString DatabaseUtilityProgram()
{
    const QString name = QStringLiteral("KestAdm");
    const QFileInfo server(QDir(programState().ServerDir).filePath(name));
    if (server.isFile() && server.isExecutable()) {
        return server.filePath();
    }
    // A server directory often holds no programs; the utility is installed
    // beside the client then.
    const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    if (beside.isFile() && beside.isExecutable()) {
        return beside.filePath();
    }
    // A client copied into a folder of its own (and kept up to date by the
    // updater) has no utility beside it: one the system has installed serves.
    const QString installed = QStandardPaths::findExecutable(name);
    return installed.isEmpty() ? server.filePath() : installed;
}

void RunDatabaseUtility(int Page, const QString& Extra)
{
    // An argument list, not a command line: paths with blanks or quotes
    // reach the utility as they are.
    QStringList args{QStringLiteral("/P"), programState().ServerDir,
                     QStringLiteral("/F"), programState().SettingsFileName,
                     QStringLiteral("/T"), QString::number(Page)};
    if (!Extra.isEmpty()) {
        args.append(Extra);
    }
    // The utility is left to itself once it runs; a start that fails is the
    // caller's to report, or the user would wait for a window that never comes.
    const QString program = DatabaseUtilityProgram();
    const kest::StartResult result = kest::startProgram(program, args, programState().ServerDir);
    if (!result.started) {
        throw Exception(QStringLiteral("The database utility could not be started:\r\n") + program +
                        QStringLiteral("\r\n\r\n") + result.message);
    }
}
