#pragma once
// Revision stamps of named tables, kept in RevTable and shared by every
// client. A client that changes a lookup table bumps its stamp; the others
// read the stamp at most once a minute and reload their copy when it moved.

#include "data/settings/ProgramState.h"
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

// What this client knows of one name's stamp. Stamps and times are day
// serials (days since 30 Dec 1899, the time as the fraction).
struct TQuorRevisionItem {
    QString Name;           // lower case
    double Known = -1;      // the stamp this client has acted on; -1: none yet
    double LastRead = 0;    // the stamp read at the last check
    double LastCheck = 0;   // local time of the last read
    bool ReadAhead = false; // LastRead was read with other names' for the next IsCurrentNow
};

class TQuorRevisions {
public:
    TQuorRevisions();
    ~TQuorRevisions();
    TQuorRevisions(const TQuorRevisions&) = delete;
    TQuorRevisions& operator=(const TQuorRevisions&) = delete;

    // The database (alias or directory) of the stamp table.
    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& name) { databaseName_ = name; }
    // The stamp table, RevTable by default. EDBEngineError InvalidName for a
    // name that is not letters, digits and underscores.
    QString TableName() const { return tableName_; }
    void SetTableName(const QString& name);
    // The lower-case name the last IsCurrent, CheckDue or BumpRevision worked on.
    QString CurrentName() const { return currentName_; }

    // False only when a due check reads a stamp other than the one acted
    // on; makes Name current.
    bool IsCurrent(const QString& Name);
    // Reads Name's stamp now, due or not: false when it is not the one
    // acted on; makes Name current.
    bool IsCurrentNow(const QString& Name);
    // Whether Name's stamp is due for a read (never acted on, clock set
    // back, or more than 60 seconds since the last read); makes Name
    // current; reads nothing.
    bool CheckDue(const QString& Name);
    // Reads the stamps of Names in one statement for the IsCurrentNow
    // calls about to follow, each of which takes its name's stamp from this
    // read once instead of reading it alone. ForgetReadAhead drops what no
    // call took, so a later IsCurrentNow reads afresh.
    void ReadAhead(const QStringList& Names);
    void ForgetReadAhead();
    // Records the stamp read last as the one acted on.
    void Acknowledge(const QString& Name);
    // Stores a new stamp for Name, later than the stored one, and makes this
    // client reload at its next check. Safe while other clients bump the
    // same name.
    void BumpRevision(const QString& Name);
    // The stored stamp of the current name, 0 when there is none.
    double ReadRevision();
    // The stored stamp of the current name, Default when there is no row.
    double SelectRevision(double Default);

    // The item of a name (any case), or null when the name was never used.
    const TQuorRevisionItem* FindItem(const QString& Name) const;

private:
    TQuorRevisionItem& item(const QString& Name);

    QString databaseName_;
    QString tableName_;
    QString currentName_;
    QMap<QString, TQuorRevisionItem> items_;
};

// The client's stamps object, made by the main window.
inline std::unique_ptr<TQuorRevisions>& revisionStamps()
{
    return programOwned<TQuorRevisions>();
}
