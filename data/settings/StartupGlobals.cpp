#include "StartupGlobals.h"

#include "platform/sys/Seams.h"

#include <QDir>

QString ServerDir;
QString SettingsFileName;
bool SQLMode = false;
QString DatabaseDir;
QStringList DefaultColumnList;
int DatabaseLevel = 0;
quint8 InstallMode = 0;

void RunDatabaseUtility(int Page, const QString& Extra)
{
    // An argument list, not a command line: paths with blanks or quotes
    // reach the utility as they are.
    QStringList args{QStringLiteral("/P"), ServerDir, QStringLiteral("/F"), SettingsFileName, QStringLiteral("/T"),
                     QString::number(Page)};
    if (!Extra.isEmpty()) {
        args.append(Extra);
    }
    // The utility is started and left to itself; the caller does not look at the outcome.
    (void)kest::startProgram(QDir(ServerDir).filePath(QStringLiteral("KestAdm")), args, ServerDir);
}
