/*
 * Turns the command line and the settings file into the paths, flags and texts the window shows,
 * and answers which tasks and actions it may offer. LoadAdminSettings has to run first, since the
 * task list, the title and the backup folder rule use the fields it fills. ReadLastRunDates can be
 * called again later because it needs just the settings path.
 */
#include "BackupFormState.h"

#include "data/services/GeneralUtils.h"
#include "data/settings/IniMemo.h"
#include "data/settings/Scrambler.h"
#include "data/routines/DBIUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Works on the path text alone, so the folder need not exist: "/srv/kest/Database" gives
// "/srv/kest". With a trailing slash the result would be the folder itself.
QString parentOf(const QString& dir)
{
    return QFileInfo(dir).absolutePath();
}
} // namespace

void TBackupFormState::LoadAdminSettings(const TAdmCommandLine& line, const QString& ProgramDir)
{
    serverDir = line.serverDir.isEmpty() ? ProgramDir : line.serverDir;
    CheckPathExists(serverDir, true);
    serverDir = NormalizePath(serverDir);
    // NormalizeBackupPath compares against this text without a trailing slash; a lone "/" stays,
    // as chopping it would leave an empty path.
    if (serverDir.size() > 1 && serverDir.endsWith(u'/')) {
        serverDir.chop(1);
    }
    settingsFile = line.settingsFile.isEmpty() ? QDir(serverDir).filePath(QStringLiteral("KestSys.ini")) : line.settingsFile;
    CheckPathExists(settingsFile, false);
    TIniMemo ini(settingsFile);
    // A legacy SQL password is read with the site's scrambler key.
    kest::LoadScrambleKey(ini);
    useSql = ini.ReadBool(QStringLiteral("Settings"), QStringLiteral("UseSQL"), false);
    databaseLevel = ini.ReadInteger(QStringLiteral("Settings"), QStringLiteral("DatabaseLevel"), 0);
    if (databaseLevel != 0) {
        DataDir = ResolvePath(serverDir, ini.ReadString(QStringLiteral("Settings"), QStringLiteral("DatabasePath"), QStringLiteral("Database")));
    } else {
        DataDir = ResolvePath(serverDir, ini.ReadString(QStringLiteral("Log"), QStringLiteral("Path"), QStringLiteral("Log")));
        LookupsDir = ResolvePath(serverDir, ini.ReadString(QStringLiteral("Lookups"), QStringLiteral("Path"), QStringLiteral("Lookups")));
    }
    const QString parent = parentOf(DataDir);
    runLogPath = QDir(parent).filePath(QStringLiteral("Database.log"));
    // An unattended run takes this flag and the next from its switches alone, so choices saved
    // from the window can't alter it.
    dailyBackup = line.daily || (!line.autorun && ini.ReadBool(QStringLiteral("Database Admin"), QStringLiteral("DailyBackup"), false));
    haltOnError = line.stopOnError || (!line.autorun && ini.ReadBool(QStringLiteral("Database Admin"), QStringLiteral("HaltOnError"), false));
    backupDirFixed = line.backupDirGiven;
    backupFolder = backupDirFixed ? line.backupDir
                                  : ini.ReadString(QStringLiteral("Database Admin"), QStringLiteral("BackupPath"),
                                                   QDir(parent).filePath(QStringLiteral("Backup")));
    // Must follow the setting of serverDir, which the folder is compared with.
    backupFolder = NormalizeBackupPath(backupFolder);
    ReadLastRunDates();
}

// Opens the settings file anew, so dates written since the last call are picked up.
void TBackupFormState::ReadLastRunDates()
{
    TIniMemo ini(settingsFile);
    lastBackupText.clear();
    FormatDateTimeText(ini.ReadString(QStringLiteral("Database Admin"), QStringLiteral("LastBackup"), QString()), true, lastBackupText);
    lastCompactText.clear();
    FormatDateTimeText(ini.ReadString(QStringLiteral("Database Admin"), QStringLiteral("LastCompact"), QString()), true, lastCompactText);
}

// The two settings are tested independently: UseSQL with DatabaseLevel 0 leaves Shutdown alone.
QList<TAdmTask> TBackupFormState::tasks() const
{
    QList<TAdmTask> list;
    if (!useSql) {
        list.append({BackPage, QStringLiteral(" Backup")});
        list.append({CompRepPage, QStringLiteral(" Compact/Repair")});
    }
    list.append({ShutPage, QStringLiteral(" Shutdown")});
    if (databaseLevel != 0) {
        list.append({SQLPage, QStringLiteral(" SQL Setup")});
    }
    return list;
}

QString TBackupFormState::actionCaption(TAdmPage page, bool CompactChecked)
{
    switch (page) {
    case BackPage: return QStringLiteral("Backup");
    case CompRepPage: return CompactChecked ? QStringLiteral("Compact/Repair") : QStringLiteral("Repair");
    case ShutPage: return QStringLiteral("Apply");
    case SQLPage: return QStringLiteral("Upload SQL DB");
    }
    return {};
}

bool TBackupFormState::actionEnabled(TAdmPage page) const
{
    switch (page) {
    case BackPage: return !backupFolder.isEmpty();
    case CompRepPage: return true;
    // The hook is tested before the call because calling an empty std::function throws.
    case SQLPage: return sqlUploadEnabled && sqlUploadEnabled();
    default: return false;
    }
}

QString TBackupFormState::titleText(const QString& taskCaption) const
{
    return taskCaption + QStringLiteral(" - ") + parentOf(DataDir);
}

// With server directory "/srv/kest", the folder "/srv/kest/" loses its slash, matches and becomes
// "/srv/kest/Backup". An empty folder stays empty, which keeps the Backup action disabled.
QString TBackupFormState::NormalizeBackupPath(const QString& folder) const
{
    QString text = folder;
    if (text.size() > 1 && text.endsWith(u'/')) {
        text.chop(1);
    }
    if (!text.isEmpty() && text.compare(serverDir, Qt::CaseInsensitive) == 0) {
        text += QStringLiteral("/Backup");
    }
    return text;
}
