#pragma once
// The compact/repair run: every table of the site verified and repaired
// when needed, then, when compacting, each database whose tables all
// verified sound rewritten without its free pages. The run needs the
// database to itself and is refused while other programs use it. Reports
// through the run framework (TAdmRun); no widgets.

#include "AdmRun.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TIniMemo;
class TTabFixForm;

struct TCompactTable {
    QString name;
    QString directory;   // the database directory holding it
};

class TCompactRun {
public:
    TCompactRun(TAdmRun& run, TTabFixForm& fix) : run_(run), fix_(fix) {}

    // The tables of the data directory, sorted, then those of the lookups
    // directory (when there is one); engine tables are left out.
    static QList<TCompactTable> listTables(const QString& DataDir, const QString& LookupsDir);
    // The users text: "No network connections", "1 network connection: A"
    // or "<n> network connections: A,B,..." (five names at most, then
    // "..."), ended by "\r".
    static QString UsersText(const QStringList& names);

    // The tables, in run order.
    QList<TCompactTable> tables;
    // The databases whose users keep the run from starting; the first is
    // the data directory, whose work-request table the users hold.
    QStringList directories;
    // Compact Tables: compact after the check; clear: verify and repair only.
    bool CompactCheck = true;
    // Where HaltOnError and LastCompact go; may be null.
    TIniMemo* settings = nullptr;
    // Called before each table's check, to show it in the list.
    std::function<void(const QString& table)> highlight;

    // "Compact/Repair" or "Repair": the action's caption and the run's name.
    QString caption() const;

    // The other live programs using the run's databases (this program
    // left out): their distinct upper-cased user names and the users text.
    // EDBEngineError or ELogicError when the lock files cannot be read.
    void CountConnectedUsers(int& Count, QString& Text);

    // Runs the check (and compaction). A run refused before it starts
    // (other users, or the users could not be counted) gives Failed and
    // writes neither a separator nor a final line.
    TRunOutcome DoPack();

private:
    void refuse(const QString& logText, const QString& boxText);
    bool compactDirectory(const QString& directory);
    TAdmRun& run_;
    TTabFixForm& fix_;
};
