#include "DBIUtils.h"

#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/services/MsgBox.h"
#include "data/views/FilterTable.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/LockFiles.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/sys/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

QString RemoveTrailingBackslash(const QString& Path)
{
    if (Path.size() > 1 && (Path.endsWith(QLatin1Char('\\')) || Path.endsWith(QLatin1Char('/')))) {
        return Path.left(Path.size() - 1);
    }
    return Path;
}

bool IsFatalDBError(int ErrorCode)
{
    return kest::db::errc::isFatal(ErrorCode);
}

void CheckPathExists(const QString& Path, bool IsDirectory)
{
    const QFileInfo info(Path);
    if (IsDirectory ? info.isDir() : (info.exists() && !info.isDir())) {
        return;
    }
    QString title = programState().AppInfo.ProductName;
    if (title.isEmpty()) {
        title = QCoreApplication::applicationName();
    }
    const QString cr = QStringLiteral("\r");
    const QString text = QStringLiteral("Cannot Access ") + (IsDirectory ? QStringLiteral("directory") : QStringLiteral("file"))
        + QStringLiteral(" :") + cr + Path + cr + cr + QStringLiteral("Make sure that the path is correct and ") + cr
        + QStringLiteral("that your server is available.") + cr + cr + title + QStringLiteral(" cannot continue.");
    ShowMsgBox(QStringLiteral("Initialization Error"), text, mtError, 0, mbOK);
    // Nothing can run without the server directory or the settings file.
    kest::halt(1);
}

bool IsRemoteDrive(const QString& Path)
{
    // File system magic numbers (statfs f_type) of network and cluster file
    // systems, where the engine's files are shared with other machines.
    static const std::vector<unsigned long> network = {
        0x6969,       // NFS
        0x517B,       // SMB
        0xFF534D42,   // CIFS
        0xFE534D42,   // SMB2
        0x5346414F,   // AFS
        0x73757245,   // Coda
        0x564C,       // NCP
        0x01021997,   // 9P
        0x00C36400,   // Ceph
        0x01161970,   // GFS2
        0x7461636F,   // OCFS2
        0x0BD00BD0,   // Lustre
    };
    if (Path.isEmpty()) {
        return false;
    }
    QString probe = QDir::cleanPath(QString(Path).replace(QLatin1Char('\\'), QLatin1Char('/')));
    probe = QFileInfo(probe).absoluteFilePath();
    while (!QFileInfo::exists(probe) && probe != QLatin1String("/")) {
        probe = QFileInfo(probe).absolutePath();
    }
    struct statfs fs {};
    if (statfs(QFile::encodeName(probe).constData(), &fs) != 0) {
        return false;
    }
    const auto type = static_cast<unsigned long>(static_cast<unsigned int>(fs.f_type));
    return std::find(network.begin(), network.end(), type) != network.end();
}

QString GetNetUserName()
{
    // The engine's name, so that this name and the names in lock lists and
    // session files always agree.
    return kest::db::networkUserName().toUpper();
}

QString NormalizePath(const QString& Path)
{
    if (Path.isEmpty()) {
        return Path;
    }
    // Stored paths may carry "\" from settings written on other systems.
    QString path = Path;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString ResolvePath(const QString& BaseDir, const QString& Path)
{
    QString path = Path;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!QDir::isAbsolutePath(path)) {
        QString base = BaseDir;
        base.replace(QLatin1Char('\\'), QLatin1Char('/'));
        path = base.isEmpty() ? path : RemoveTrailingBackslash(base) + QLatin1Char('/') + path;
    }
    return RemoveTrailingBackslash(NormalizePath(path));
}

int CountRecords(TDataSet& DataSet, const QString& TableName, const QString& FieldName, const QVariant& Value)
{
    // A view counts the records it shows: in sort/filter mode those that
    // passed its conditions, not every record of its table.
    if (auto* view = dynamic_cast<TFilterTable*>(&DataSet)) {
        return view->RecNum();
    }
    if (auto* table = dynamic_cast<TTable*>(&DataSet)) {
        return table->RecordCount();
    }
    auto* query = dynamic_cast<TQuery*>(&DataSet);
    if (!query || !Value.isValid() || Value.toString().isEmpty()) {
        return 0;
    }
    // Names go into the SQL text, so only plain identifiers pass; the value
    // is always a bound parameter.
    for (const QString& name : {TableName, FieldName}) {
        if (!kest::db::isPlainIdentifier(name)) {
            throw EDBEngineError(kest::db::errc::InvalidName, QStringLiteral("Invalid name: %1").arg(name));
        }
    }
    query->Close();
    query->SetSQL(QStringLiteral("Select Count(%1) from %2 where %1 = :Value").arg(FieldName, TableName));
    query->ParamByName(QStringLiteral("Value")).SetValue(Value);
    query->Open();
    return query->Fields(0)->AsInteger();
}

void SetInactiveRange(TTable& Table, const QString& LookupTable, int Value)
{
    if (Table.IndexName().compare(idx_ALL_IDX, Qt::CaseInsensitive) != 0) {
        Table.SetIndexName(idx_ALL_IDX);
    }
    if (!Table.FindField(fld_Inactive)) {
        return;
    }
    if (!LookupTable.isEmpty() && Table.TableName().compare(tblLookups, Qt::CaseInsensitive) == 0) {
        Table.SetRange({Value, LookupTable}, {Value, LookupTable});
    } else {
        Table.SetRange({Value}, {Value});
    }
}

QMap<QString, int> CountLockingUsers(const QList<kest::db::LockHolder>& Holders, bool AllUsers, bool AllLockTypes,
                                     const QString& thisHost, qint64 thisPid)
{
    QMap<QString, int> users;
    for (const kest::db::LockHolder& holder : Holders) {
        if (!AllUsers && (holder.pid != thisPid || holder.host != thisHost)) {
            continue;
        }
        const int locks = holder.locks + (AllLockTypes ? 1 : 0);
        if (locks > 0) {
            users[holder.user.toUpper()] += locks;
        }
    }
    return users;
}

void GetLockingUsers(TTable& Table, QMap<QString, int>& List, bool AllUsers, bool AllLockTypes)
{
    List = CountLockingUsers(Table.LockHolders(), AllUsers, AllLockTypes, QSysInfo::machineHostName(),
                             qint64(::getpid()));
}

void DeleteNetControlFiles()
{
    try {
        Session().RemoveStaleLocks();
    } catch (...) {
        // Clean-up on the way out: a file another program removed first, or a
        // control directory gone offline, must not stop anything.
    }
}
