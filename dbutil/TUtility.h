#pragma once
// Verifies one table of a shared-directory database and rebuilds it from
// its own structure. Levels of damage (VerifyStatus): 0 none; 1 indexes
// that disagree with the rows; 2 a unique index that holds duplicates;
// both repaired by a rebuild. 3 damaged rows or pages while the table's
// structure still reads; 4 not even that. Levels 3 and 4 are not rebuilt:
// a rebuild cannot bring back what the file lost.
//
// A rebuild first copies the table into a time-stamped file in the BadTable
// folder (never overwriting an older one), then rebuilds every index of the
// table from its rows in one transaction; rows a unique index rejects move
// into the copy's table "_TUKeyV". "_TUProbs" is kept beside it for rows
// that could not be placed (a table that still reads has none).

#include "data/tables/IdxUtl.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class TVerifyDlg;
class TRebuildDlg;

// One problem a verify found.
struct TVerifyError {
    int code = 0;   // 1 index entry missing or counted wrong, 2 duplicate key, 3 damaged rows or pages
    int level = 0;  // the damage level the problem alone gives
    QString message;
};

// Progress of a verify or a rebuild, as the callbacks receive it.
struct TUtilProgressRec {
    int percent = 0;        // negative when only a message is given
    QString message;
    int phase = 0;          // 0 to 7 verify phases, 8 rebuild
    int secIndex = 0;       // the secondary index being verified
    int secIndexes = 0;     // the number of secondary indexes
};

// A table's structure as a rebuild uses it.
struct TTableStructure {
    QString tableName;
    QString columnsSql;     // "(...)": the column list of the table's definition
    struct Index {
        QString name;
        QString sql;        // the CREATE INDEX statement as the database keeps it
        bool unique = false;
        QStringList keyTerms;   // "column COLLATE name" per key column
    };
    QList<Index> indexes;
};

class TTUtility {
public:
    // Report progress through the verify and rebuild dialogs and the On... events.
    bool CBActive() const { return cbActive_; }
    void SetCBActive(bool on) { cbActive_ = on; }
    TVerifyDlg* CBVerifyDialog() const { return verifyDlg_; }
    // Setting a dialog (not owned) also sets CBActive.
    void SetCBVerifyDialog(TVerifyDlg* dlg);
    TRebuildDlg* CBRebuildDialog() const { return rebuildDlg_; }
    void SetCBRebuildDialog(TRebuildDlg* dlg);

    // The table: its database directory, "/" and its name (an extension is
    // dropped). ETUtilityError "Table not found." (and the name cleared)
    // when the directory holds no database with that table.
    QString TableName() const { return tableName_; }
    void SetTableName(const QString& Path);
    // Where a rebuild keeps its copy of the table (made when missing).
    QString BadTableDir() const { return badTableDir_; }
    void SetBadTableDir(const QString& dir) { badTableDir_ = dir; }

    // The level of the last verify (see the class comment) and its problems.
    int VerifyStatus() const { return verifyStatus_; }
    const QList<TVerifyError>& Errors() const { return errors_; }
    // The copy the last rebuild wrote, and how many rows it moved there for
    // key violations.
    QString tBkUpTableName() const { return backupFile_; }
    qint64 KeyViolations() const { return keyViolations_; }

    // Verifies TableName; ETUtilityError "Invalid TUVerify parameters"
    // without one; engine failures as ETUtilityError with their message
    // and "Trying TUVerifyTable".
    void Verify();
    // The structure of a table of the same database as TableName.
    TTableStructure GetStructure(const QString& TableName);
    // Rebuilds TableName with the structure, holding the database for
    // itself meanwhile. ETUtilityError "Invalid TURebuild parameters"
    // without a table; a failure leaves the table as it was (the copy in
    // BadTable stays).
    void Rebuild(const TTableStructure& Structure);

    std::function<void(TTUtility* Sender, const TUtilProgressRec& VerifyCBRec)> OnInfoVerify;
    std::function<void(TTUtility* Sender, const TUtilProgressRec& RebuildCBRec)> OnInfoRebuild;

    // The name of the rebuild's copy for a table at a moment: the table's
    // name and the time stamp, then "-2", "-3", ... while Taken says a name
    // is in use (Taken may claim the name it is asked about).
    static QString backupFileName(const QString& table, const QDateTime& when, const std::function<bool(const QString&)>& taken);

private:
    void verifyProgress(int phase, int percent, const QString& message, int secIndex = 0, int secIndexes = 0);
    void rebuildProgress(int percent, const QString& message);

    bool cbActive_ = false;
    TVerifyDlg* verifyDlg_ = nullptr;
    TRebuildDlg* rebuildDlg_ = nullptr;
    QString tableName_;
    QString directory_;
    QString name_;
    QString badTableDir_;
    int verifyStatus_ = 0;
    QList<TVerifyError> errors_;
    QString backupFile_;
    qint64 keyViolations_ = 0;
};
