/*
 * Gathers facts from the global program state, the file system, the kernel's memory figures, the
 * SQL server and the settings file, and turns them into rows of text. The fill methods append to
 * the caller's list and never clear it, so the caller empties it first. SQLMode decides which rows
 * the database and maintenance pages get. A failed server query or private folder lookup is
 * replaced by a fallback text, so that the rest of the page still appears.
 */
#include "AboutInfoPages.h"

#include "client/app/ShellState.h"
#include "client/app/StartupConfig.h"
#include "client/app/UserTempDir.h"
#include "client/app/WorkData.h"
#include "client/dialogs/BackupReminder.h"
#include "data/services/GeneralUtils.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/ProgramState.h"
#include "data/settings/QuorSQLConnect.h"
#include "data/settings/ShutdownSchedule.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/routines/DBIUtils.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <sqlite3.h>

namespace {

// The settings section from which the maintenance page reads BackupPath, LastBackup and
// LastCompact.
const QString adminSection = QString::fromLatin1(ShutdownSection);

void add(InfoRows& rows, const QString& caption, const QString& value)
{
    rows.append({caption, value});
}

void addBlank(InfoRows& rows)
{
    rows.append({QString(), QString()});
}

QString dateTimeText(const QDateTime& value)
{
    // An invalid date, such as that of a file which does not exist or a backup never made, gives
    // an empty text, and its row shows the caption alone.
    if (!value.isValid()) {
        return QString();
    }
    return QLocale().toString(value, kest::systemDateFormat() + u' ' + kest::systemTimeFormat());
}

// A path as the system names it: made absolute and free of "." and ".."
// parts, its letters' case never changed.
QString properPath(const QString& path)
{
    if (path.isEmpty()) {
        return path;
    }
    // canonicalFilePath() also resolves symbolic links but returns an empty text for a path that
    // does not exist. Such a path is only tidied as text: a missing "/srv/a/../b" becomes
    // "/srv/b".
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return QDir::toNativeSeparators(canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical);
}

// The machine's memory in kilobytes: all of it and what is in use now.
struct MemoryState {
    // Stays 0 when the figures cannot be read; the page then shows 0 KB and 0 %.
    qint64 totalKB = 0;
    int loadPercent = 0;
};

MemoryState memoryState()
{
    MemoryState m;
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly)) {
        return m;
    }
    qint64 available = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // simplified() folds the padding into single spaces, so "MemTotal:   16000000 kB" splits
        // into the name, the number and the unit.
        const QList<QByteArray> parts = line.simplified().split(' ');
        // The text after the last line break is empty and splits into a single part, so parts[1]
        // would not exist.
        if (parts.size() < 2) {
            continue;
        }
        if (parts[0] == "MemTotal:") {
            m.totalKB = parts[1].toLongLong();
        } else if (parts[0] == "MemAvailable:") {
            available = parts[1].toLongLong();
        }
    }
    // Guards the division when no total was found. With 16000000 KB in all and 4000000 available
    // the result is 12000000 * 100 / 16000000 = 75; fractions are cut off. Multiplying before
    // dividing matters, as the integer quotient alone would be 0.
    if (m.totalKB > 0) {
        m.loadPercent = int((m.totalKB - available) * 100 / m.totalKB);
    }
    return m;
}

} // namespace

QString TAboutInfoPages::AccessLevelText()
{
    QString rights = programState().Permissions.GetRightsText();
    // No rights text means that nothing may be edited, which is spelled out rather than left as
    // empty brackets after the group name.
    if (rights.isEmpty()) {
        rights = QStringLiteral("View only, cannot edit");
    }
    return programState().Permissions.GroupName() + QStringLiteral(" (") + rights + QLatin1Char(')');
}

bool TAboutInfoPages::CanRunDatabaseUtility()
{
    return programState().Permissions.Level() > 0;
}

void TAboutInfoPages::FillGeneralPage(InfoRows& Rows)
{
    const QLocale locale;
    add(Rows, QStringLiteral("Version:"), programState().AppInfo.VersionText);
    add(Rows, QStringLiteral("Application Date:"), dateTimeText(QFileInfo(clientState().ProgramFile).lastModified()));
    add(Rows, QStringLiteral("Application Path:"), properPath(clientState().ProgramFile));
    add(Rows, QStringLiteral("System File:"), properPath(programState().SettingsFileName));
    addBlank(Rows);
    const MemoryState memory = memoryState();
    add(Rows, QStringLiteral("Memory Present:"), locale.toString(memory.totalKB) + QStringLiteral(" KB"));
    add(Rows, QStringLiteral("Memory in Use:"), QStringLiteral("%1 %").arg(memory.loadPercent));
    addBlank(Rows);
    add(Rows, QStringLiteral("User ID:"), programState().LoginInfo.UserID);
    add(Rows, QStringLiteral("User Name:"), programState().LoginInfo.FullName);
    add(Rows, QStringLiteral("Access Level:"), AccessLevelText());
    add(Rows, QStringLiteral("Network ID:"), GetNetUserName());
    QString profile;
    // Type 3 goes with a profile file: with the file name empty it counts as the default,
    // otherwise it falls through to the last branch, which shows the path. Type 2 is private
    // whatever the file name says.
    if (programState().LoginInfo.ProfileType == 1
        || (programState().LoginInfo.ProfileType == 3 && programState().LoginInfo.ProfileFile.isEmpty())) {
        profile = QStringLiteral("Default");
    } else if (programState().LoginInfo.ProfileType == 2) {
        profile = QStringLiteral("Private");
    } else {
        profile = properPath(programState().LoginInfo.ProfileFile);
    }
    add(Rows, QStringLiteral("Tab Settings:"), profile);
}

void TAboutInfoPages::FillDatabasePage(InfoRows& Rows)
{
    add(Rows, QStringLiteral("Network File Path:"), properPath(Session().ControlDir()));
    const int version = sqlite3_libversion_number();
    // SQLite packs its version as major * 1000000 + minor * 1000 + release, so 3045001 is shown as
    // "3.45"; the release part is dropped.
    add(Rows, QStringLiteral("Engine Version:"), QStringLiteral("%1.%2").arg(version / 1000000).arg(version / 1000 % 1000));
    QString privateDir;
    // privateTempDir() may throw. The system's temporary folder stands in for it then, so the page
    // is still filled.
    try {
        privateDir = kest::shell::privateTempDir();
    } catch (const std::exception&) {
        privateDir = QDir::tempPath();
    }
    add(Rows, QStringLiteral("Private Directory:"), properPath(privateDir));
    addBlank(Rows);
    // In SQL mode the type is the connection's driver, empty when there is no connection object,
    // and the server answers for the rest. The early return leaves out the folder rows, which
    // apply to SQLite tables only.
    if (programState().SQLMode) {
        add(Rows, QStringLiteral("Type:"),
            clientState().SQLConnection ? clientState().SQLConnection->Driver : QString());
        AddSQLValue(Rows, QStringLiteral("Server Name:"), QStringLiteral("@@servername"));
        AddSQLValue(Rows, QStringLiteral("Login Attempts:"), QStringLiteral("@@CONNECTIONS"));
        AddSQLValue(Rows, QStringLiteral("Max Connections:"), QStringLiteral("@@MAX_CONNECTIONS"));
        AddSQLValue(Rows, QStringLiteral("Version:"), QStringLiteral("@@version"));
        return;
    }
    add(Rows, QStringLiteral("Type:"), QStringLiteral("SQLite Tables"));
    add(Rows, QStringLiteral("Database Path:"), properPath(programState().DatabaseDir));
    // Divided as a floating-point number and rounded to the nearest whole: 1536 bytes are 1.5 and
    // show as 2 KB.
    add(Rows, QStringLiteral("Database Size:"),
        QLocale().toString(qRound64(GetFolderSize(programState().DatabaseDir) / 1024.0)) + QStringLiteral(" KB"));
    addBlank(Rows);
}

void TAboutInfoPages::AddSQLValue(InfoRows& Rows, const QString& Caption, const QString& Expression)
{
    QString value;
    try {
        TQuery q;
        q.SetDatabaseName(LogDatabaseName);
        // Expression becomes part of the statement unchanged, so it has to be a complete SQL
        // expression such as "@@version".
        q.SetSQL(QStringLiteral("select ") + Expression);
        q.Open();
        value = q.Fields(0)->AsString();
        value.replace(QLatin1Char('\t'), QString());
        // The pair has to be replaced before the single carriage return. The other way round
        // "a\r\nb" would become "a\n\nb" and put a blank row between the two lines.
        value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    } catch (const std::exception&) {
        // Reached when any step fails, from opening the query to reading the field, so one
        // unanswered value does not stop the rows after it.
        value = QStringLiteral("unknown");
    }
    const QStringList lines = value.split(QLatin1Char('\n'));
    // split() returns at least one element even for an empty text, so first() is valid. An empty
    // line further down gives a row of two empty texts, which the dialog shows as a blank line.
    add(Rows, Caption, lines.first());
    for (int i = 1; i < lines.size(); ++i) {
        add(Rows, QString(), lines[i]);
    }
}

void TAboutInfoPages::FillActiveUsersPage(InfoRows& Rows)
{
    QStringList users;
    // Without WorkData the list stays empty: the page then shows 0 users and the headings with no
    // rows below them.
    if (clientState().WorkData) {
        clientState().WorkData->GetActiveUsers(users);
    }
    add(Rows, QStringLiteral("Connected Users:"), QString::number(users.size()));
    addBlank(Rows);
    // The headings are ordinary rows: the value column serves as the Network ID column of the list
    // below.
    add(Rows, QStringLiteral("User ID:"), QStringLiteral("Network ID:"));
    add(Rows, QStringLiteral("-"), QStringLiteral("-"));
    for (const QString& entry : std::as_const(users)) {
        QString id;
        QString rest;
        SplitNameValue(entry, id, rest);
        // The remainder can hold further parts after another "="; only the first is shown, so
        // "PC7=x" gives "PC7".
        add(Rows, id, rest.section(QLatin1Char('='), 0, 0));
    }
}

void TAboutInfoPages::AddAgeRows(InfoRows& Rows, const QString& Name, const QDateTime& Date, const QDateTime& Now)
{
    add(Rows, QStringLiteral("Last ") + Name + QLatin1Char(':'), dateTimeText(Date));
    const int age = kest::backup::DaysSince(Date, Now);
    // A negative age stands for no date to count from. Zero is a real age: "Backup is 0 day(s)
    // old". The empty caption places the text under the date of the row before.
    add(Rows, QString(),
        age < 0 ? QStringLiteral("No ") + Name + QStringLiteral(" has been completed")
                : Name + QStringLiteral(" is %1 day(s) old").arg(age));
}

void TAboutInfoPages::FillMaintenancePage(InfoRows& Rows, const QDateTime& Now)
{
    // Without a settings object there is nothing to report and the page stays empty.
    if (!programState().SystemSettings) {
        return;
    }
    // In SQL mode neither the reload nor the backup and compact rows happen, and the page starts
    // with the shutdown schedule.
    if (!programState().SQLMode) {
        programState().SystemSettings->Reload();
        add(Rows, QStringLiteral("Backup Path:"),
            programState().SystemSettings->ReadString(adminSection, QStringLiteral("BackupPath")));
        AddAgeRows(Rows, QStringLiteral("Backup"),
                   programState().SystemSettings->ReadDateTime(adminSection, QStringLiteral("LastBackup")), Now);
        addBlank(Rows);
        AddAgeRows(Rows, QStringLiteral("Compact"),
                   programState().SystemSettings->ReadDateTime(adminSection, QStringLiteral("LastCompact")), Now);
        addBlank(Rows);
    }
    ShutdownInfoType info;
    ReadShutdownInfo(info, *programState().SystemSettings);
    if (info.ShutdownActive) {
        add(Rows, QStringLiteral("Shutdown Day:"), ShutdownDayText(info.DisableDay));
        // The range runs from the Disable time, when the shutdown begins, to the Enable time, when
        // it ends.
        add(Rows, QStringLiteral("Shutdown Time:"),
            ShutdownTimeText(info.DisableHour, info.DisableMin) + QStringLiteral("  to  ") +
                ShutdownTimeText(info.EnableHour, info.EnableMin));
        add(Rows, QStringLiteral("Shutdown Duration:"), ShutdownDurationText(info));
    } else {
        // The same three captions as in the active branch, so the page keeps its shape when no
        // shutdown is set; a caption changed in one branch has to be changed in the other.
        for (const char* caption : {"Shutdown Day:", "Shutdown Time:", "Shutdown Duration:"}) {
            add(Rows, QString::fromLatin1(caption), QStringLiteral("Disabled"));
        }
    }
    addBlank(Rows);
}
