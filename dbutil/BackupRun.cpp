#include "BackupRun.h"

#include "data/settings/IniMemo.h"
#include "platform/db/Database.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Driver.h"
#include "platform/db/SqliteConnection.h"
#include "platform/sys/DateSerial.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString kDatabaseFile = QStringLiteral("kestdata.sqlite");

// The canonical form of a path that may not exist yet: its nearest
// existing parent resolved, the rest appended.
QString canonicalOf(const QString& path)
{
    QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(path)));
    QStringList tail;
    while (!info.exists() && !info.isRoot() && info.absoluteFilePath() != info.absolutePath()) {
        tail.prepend(info.fileName());
        info = QFileInfo(info.absolutePath());
    }
    QString base = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    for (const QString& part : tail) {
        base = QDir(base).filePath(part);
    }
    return QDir::cleanPath(base);
}
} // namespace

QString TBackupRun::DayFolderSuffix(const QDate& date)
{
    // Qt counts Monday 1 to Sunday 7; the backup folders count Sunday 1.
    return QStringLiteral("/Day") + QString::number(date.dayOfWeek() % 7 + 1);
}

QString TBackupRun::BackupBaseDir(const QString& folder)
{
    static const QRegularExpression dayPart(QStringLiteral("^(.*?)/Day./?$"));
    const QRegularExpressionMatch m = dayPart.match(folder);
    return m.hasMatch() ? m.captured(1) : folder;
}

QString TBackupRun::SetBackupDir(const QString& folder, bool daily, const QDate& today)
{
    QString base = BackupBaseDir(folder);
    if (base.isEmpty()) {
        return base;
    }
    if (base.size() > 1 && base.endsWith(u'/')) {
        base.chop(1);
    }
    return daily ? base + DayFolderSuffix(today) : base;
}

QString TBackupRun::refusedDestination(const QString& destination, const QStringList& databaseDirs)
{
    const QString dest = canonicalOf(destination);
    for (const QString& dir : databaseDirs) {
        const QString data = canonicalOf(dir);
        if (dest == data || dest.startsWith(data + u'/')) {
            return QStringLiteral("The backup folder may not be, or lie inside, the database folder:\r\n") + data;
        }
    }
    return {};
}

bool TBackupRun::backupDatabase(const TBackupSource& source, const QString& folder)
{
    const QString destDir = QDir(folder).filePath(source.subFolder);
    const QString ref = QDir(source.directory).filePath(kDatabaseFile);
    if (!QDir().mkpath(destDir) || !QFileInfo(destDir).isDir()) {
        run_.LogMessage(QStringLiteral("Cannot Create Directory"), QStringLiteral("Cannot Create Directory:\r") + destDir, lkError, true);
        run_.markFailed();
        return false;
    }
    const QString target = QDir(destDir).filePath(kDatabaseFile);
    try {
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("BackupSource"));
        db.SetDirectory(source.directory);
        db.Open();
        auto* sqlite = dynamic_cast<kest::db::SqliteConnection*>(&db.connection());
        if (sqlite == nullptr) {
            throw EDBEngineError(kest::db::errc::EngineError, QStringLiteral("Not a shared-directory database: ") + source.directory);
        }
        run_.LogMessage(QStringLiteral("Saving"), QStringLiteral("Saving ") + ref, lkLogOnly, true);
        if (!sqlite->backupTo(target, progress ? progress : [](int) { return true; })) {
            // Cancelled mid-copy: the older backup stays as it was.
            return false;
        }
        // The copy is one consistent snapshot of the whole file, taken page by
        // page by the engine and checked complete and flushed to disk before
        // it took the target's name: its rows are the source's rows of that
        // moment, so they are not counted again. What is checked here is
        // that the copy opens as a database and holds every table. It is
        // opened as a file, not as a database of the site: nobody works in
        // a backup folder, so no session or lock files are left there.
        QStringList tables;
        db.GetTableNames(tables);
        const QStringList copied = kest::db::SqliteConnection(target).tableNames();
        for (const QString& table : tables) {
            if (highlight) {
                highlight(table);
            }
            run_.LogMessage(QStringLiteral("Saving"), QStringLiteral("Saving ") + table, lkLogOnly, true);
            if (!copied.contains(table, Qt::CaseInsensitive)) {
                run_.markFailed();
                if (run_.AskContinue(QStringLiteral("Backup"), QStringLiteral("The table is missing from the copy."),
                                     ref + u'/' + table)
                    || run_.haltOnError()) {
                    return false;
                }
            }
        }
        db.Close();
    } catch (const kest::HaltException&) {
        throw;
    } catch (const Exception& e) {
        run_.markFailed();
        const QString message = e.Message;
        return !(run_.AskContinue(QStringLiteral("Backup"), message, ref) || run_.haltOnError());
    }
    return true;
}

TRunOutcome TBackupRun::DoBackup()
{
    const QString folder = SetBackupDir(backupFolder, daily, kest::now().date());
    backupFolder = folder;
    run_.BeginRun(QStringLiteral("Starting Backup "));
    QStringList dirs;
    for (const TBackupSource& s : sources) {
        dirs.append(s.directory);
    }
    const QString refused = refusedDestination(folder, dirs);
    if (!refused.isEmpty()) {
        run_.LogMessage(QStringLiteral("Invalid File Path"), refused, lkError, true);
        run_.markFailed();
    } else {
        for (const TBackupSource& source : sources) {
            if (!run_.cancelEnabled() || !backupDatabase(source, folder)) {
                break;
            }
        }
    }
    // The settings are written before the final text, so that a run whose
    // settings could not be written is not reported as completed.
    if (settings != nullptr) {
        const bool completing = run_.completing();
        run_.guard(QStringLiteral("Cannot Backup"), [&] {
            settings->WriteAll([&] {
                settings->WriteBool(QStringLiteral("Database Admin"), QStringLiteral("DailyBackup"), daily);
                settings->WriteBool(QStringLiteral("Database Admin"), QStringLiteral("HaltOnError"),
                                    run_.haltOnError());
                settings->WriteString(QStringLiteral("Database Admin"), QStringLiteral("BackupPath"),
                                      BackupBaseDir(folder));
                if (completing) {
                    settings->WriteFloat(QStringLiteral("Database Admin"), QStringLiteral("LastBackup"),
                                         kest::serialFromDateTime(kest::now()));
                }
            });
        });
    }
    const TRunOutcome outcome = run_.FinishRun(
        {QStringLiteral("Backup Aborted"), QStringLiteral("Backup Failed"), QStringLiteral("Backup Completed")}, false);
    return outcome;
}
