#include "CompactRun.h"

#include "TabFixForm.h"
#include "data/services/MsgBox.h"
#include "data/settings/IniMemo.h"
#include "platform/db/Compact.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/db/LockFiles.h"
#include "platform/sys/DateSerial.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPair>
#include <QSet>
#include <QSysInfo>
#include <memory>
#include <optional>
#include <vector>

namespace {
QStringList tablesOf(const QString& directory)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("CompactTables"));
    db.SetDirectory(directory);
    db.Open();
    QStringList names;
    db.GetTableNames(names);
    db.Close();
    names.sort(Qt::CaseInsensitive);
    return names;
}

// A database of the run held for this utility alone while it lives: other
// programs, and other utilities whatever their runtime folder, find it in
// use and count this utility among its users. The run's own steps, in this
// program, go on using it.
class HeldDatabase {
public:
    HeldDatabase(const QString& directory, int index)
    {
        db_.SetDatabaseName(QStringLiteral("CompactHold%1").arg(index));
        db_.SetDirectory(directory);
        alone_.emplace(db_);
    }

private:
    TDatabase db_;
    std::optional<kest::db::ExclusiveDatabase> alone_;
};

// The engine keeps each database's lock files under this folder; when it
// is there but cannot be listed, nobody can tell who uses the database.
void checkLocksReadable(const QString& directory)
{
    const QFileInfo dir(directory);
    const QFileInfo locks(QDir(directory).filePath(QStringLiteral("kest-locks")));
    if (!dir.isDir() || (locks.exists() && (!locks.isDir() || !locks.isReadable()))) {
        throw ELogicError(QStringLiteral("The lock files of the database cannot be read: ") + directory);
    }
}
} // namespace

QList<TCompactTable> TCompactRun::listTables(const QString& DataDir, const QString& LookupsDir)
{
    QList<TCompactTable> list;
    for (const QString& dir : {DataDir, LookupsDir}) {
        if (dir.isEmpty()) {
            continue;
        }
        for (const QString& name : tablesOf(dir)) {
            list.append({name, dir});
        }
    }
    return list;
}

QString TCompactRun::UsersText(const QStringList& names)
{
    QString text;
    if (names.isEmpty()) {
        text = QStringLiteral("No network connections");
    } else {
        QString joined = names.mid(0, 5).join(QLatin1Char(','));
        if (names.size() > 5) {
            joined += QStringLiteral("...");
        }
        text = names.size() == 1 ? QStringLiteral("1 network connection: ") + joined
                                 : QString::number(names.size()) + QStringLiteral(" network connections: ") + joined;
    }
    return text + QLatin1Char('\r');
}

QString TCompactRun::caption() const
{
    return CompactCheck ? QStringLiteral("Compact/Repair") : QStringLiteral("Repair");
}

void TCompactRun::CountConnectedUsers(int& Count, QString& Text)
{
    // Programs, not user names, are what must be gone: this utility's own
    // use is told apart by its process, so another program of the same
    // user still counts. A program is counted once, under the name it holds
    // the work-request table by (the user it logged in as); a program
    // using the databases without that table (a client still at its
    // log-in) under the name it opened them by.
    const qint64 self = QCoreApplication::applicationPid();
    const QString host = QSysInfo::machineHostName();
    QSet<QPair<QString, qint64>> programs;
    QSet<QString> seen;
    QStringList names;
    const auto add = [&](const QList<kest::db::LockHolder>& holders) {
        for (const kest::db::LockHolder& h : holders) {
            if (h.pid == self && h.host == host) {
                continue;
            }
            if (programs.contains({h.host, h.pid})) {
                continue;
            }
            programs.insert({h.host, h.pid});
            const QString name = h.user.toUpper();
            if (!seen.contains(name)) {
                seen.insert(name);
                names.append(name);
            }
        }
    };
    for (const QString& directory : directories) {
        checkLocksReadable(directory);
    }
    if (!directories.isEmpty()) {
        add(kest::db::lockHolders(directories.first(), QStringLiteral("Log")));
    }
    for (const QString& directory : directories) {
        add(kest::db::databaseUsers(directory));
    }
    Count = int(names.size());
    Text = UsersText(names);
}

void TCompactRun::refuse(const QString& logText, const QString& boxText)
{
    const QString title = QStringLiteral("Cannot ") + caption();
    const bool wasOpen = run_.runLog().isOpen();
    if (!wasOpen) {
        run_.runLog().OpenRunLog();
    }
    run_.LogMessage(title, logText, lkLogOnly, true);
    if (!wasOpen) {
        run_.runLog().CloseRunLog();
    }
    if (!run_.unattended()) {
        ShowMsgBox(title, boxText, mtError, 0, mbOK);
    }
    if (run_.showWork) {
        run_.showWork(QString());
    }
    run_.refuse();
}

bool TCompactRun::compactDirectory(const QString& directory)
{
    run_.LogMessage(QStringLiteral("Compacting"), QStringLiteral("Compacting ") + directory, lkLogOnly, true);
    try {
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("CompactTarget"));
        db.SetDirectory(directory);
        db.Open();
        kest::db::compactDatabase(db);
        db.Close();
    } catch (const Exception& e) {
        run_.markFailed();
        return !(run_.AskContinue(caption(), e.Message, directory) || run_.haltOnError());
    }
    return true;
}

TRunOutcome TCompactRun::DoPack()
{
    // Only what belongs to dead programs goes; a live program's files stay.
    for (const QString& dir : std::as_const(directories)) {
        try {
            kest::db::removeStaleLocks(dir);
        } catch (const Exception&) {
            // A file that cannot go now is counted below if its owner lives.
        }
    }
    int count = 0;
    QString users;
    // Held from before the count is final to the end of the run, so that
    // two utilities never both start: the later one finds the earlier
    // among the users, or cannot hold the database.
    std::vector<std::unique_ptr<HeldDatabase>> held;
    QString busy;
    try {
        CountConnectedUsers(count, users);
        if (count == 0) {
            try {
                for (const QString& dir : std::as_const(directories)) {
                    held.push_back(std::make_unique<HeldDatabase>(dir, int(held.size())));
                }
            } catch (const EDBEngineError& e) {
                if (e.ErrorCode() != kest::db::errc::TableBusy) {
                    throw;
                }
                // Another program took the database after it was counted.
                held.clear();
                busy = e.Message;
                CountConnectedUsers(count, users);
            }
        }
    } catch (const Exception& e) {
        const QString why = QStringLiteral("The users of the database could not be counted: ") + e.Message;
        refuse(why, QStringLiteral("Cannot ") + caption() + QStringLiteral(".\r\n\r\n") + why);
        return TRunOutcome::Failed;
    }
    if (count == 0 && !busy.isEmpty()) {
        refuse(busy, QStringLiteral("Cannot ") + caption() + QStringLiteral(".\r\n\r\n") + busy);
        return TRunOutcome::Failed;
    }
    if (count > 0) {
        refuse(QString::number(count) + QStringLiteral(" users are active."),
               QStringLiteral("Cannot ") + caption() + QStringLiteral(" because users are currently using the database.")
                   + QStringLiteral("\r\n\r\nAll users must log off before you can continue.\r\n")
                   + QStringLiteral("You can use the Shutdown Tab to log off users and try again.\r\n\r\n") + users);
        return TRunOutcome::Failed;
    }

    run_.BeginRun(QStringLiteral("Starting ") + caption());
    QStringList damaged;   // directories with a table that was not sound
    for (const TCompactTable& table : std::as_const(tables)) {
        if (!run_.cancelEnabled()) {
            break;
        }
        if (highlight) {
            highlight(table.name);
        }
        run_.LogMessage(QStringLiteral("Checking"), QStringLiteral("Checking ") + table.name, lkLogOnly, true);
        int result = 3;
        try {
            result = fix_.CheckAndRepairTable(table.name, table.directory);
        } catch (const Exception& e) {
            // An error of the check itself: the table's state is unknown.
            run_.markFailed();
            damaged.append(table.directory);
            if (run_.AskContinue(caption(), e.Message, QDir(table.directory).filePath(table.name)) || run_.haltOnError()) {
                break;
            }
            continue;
        }
        if (result != 0) {
            damaged.append(table.directory);
        }
        if (result == 3) {
            run_.markFailed();
            if (run_.haltOnError()) {
                break;
            }
        }
        QCoreApplication::processEvents();
    }
    if (CompactCheck) {
        for (const QString& dir : std::as_const(directories)) {
            if (!run_.cancelEnabled() || (run_.failed() && run_.haltOnError())) {
                break;
            }
            // A table found damaged is compacted by a later run, once it verifies sound.
            if (damaged.contains(dir)) {
                run_.LogMessage(QStringLiteral("Not Compacted"),
                                QStringLiteral("Not compacting ") + dir + QStringLiteral(": a table was damaged."), lkLogOnly, true);
                continue;
            }
            if (!compactDirectory(dir)) {
                break;
            }
        }
    }
    const QString cap = caption();
    // Written before the final text: a run whose settings could not be
    // written is not reported as completed.
    if (settings != nullptr) {
        const bool completing = run_.completing();
        run_.guard(QStringLiteral("Cannot ") + cap, [&] {
            settings->WriteAll([&] {
                settings->WriteBool(QStringLiteral("Database Admin"), QStringLiteral("HaltOnError"),
                                    run_.haltOnError());
                if (completing && CompactCheck) {
                    settings->WriteFloat(QStringLiteral("Database Admin"), QStringLiteral("LastCompact"),
                                         kest::serialFromDateTime(kest::now()));
                }
            });
        });
    }
    const TRunOutcome outcome = run_.FinishRun(
        {cap + QStringLiteral(" Aborted"), cap + QStringLiteral(" Failed"), cap + QStringLiteral(" Completed")}, true);
    return outcome;
}
