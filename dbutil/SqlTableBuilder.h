#pragma once
// TTableCreate: turns the structure of a table of the shared-directory
// database into SQL statements and makes the table in the SQL database:
// CREATE TABLE with column types, NULL rules, defaults and optionally the
// primary key; after the rows, the indexes (and the primary key by ALTER
// TABLE when it was left out). Statements are written in the builder's
// dialect; the PostgreSQL driver turns its type names into its own.
//
//     TTableCreate create; create.SetDatabase(&dest);
//     create.CreateTable(source, true); ...rows...; create.CreateIndexes(source, true);

#include "platform/db/DBTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDatabase;
class TFieldDefs;
class TIndexDefs;
class TTable;

// One column of the table being built.
struct TFieldDesc {
    QString Name;                 // the SQL column name
    TFieldType FieldType = ftUnknown;
    int Size = 0;
    bool InIndex = false;
    bool SinglePrimaryKey = false;   // the only field of the primary index
    bool PrimaryKey = false;         // part of the primary index: NOT NULL
    QString SQLType;                 // with the size clause of a string
    QString Line;                    // the column's line of CREATE TABLE
};

// One index of the table being built.
struct TIndexDesc {
    QString Name;         // the SQL column form of the engine's index name, upper-cased (empty: primary)
    QStringList Fields;   // SQL column names
    TIndexOptions Options;   // the engine's, with ixUnique when a field is an autoincrement field
    bool Primary = false;
    QString Statement;    // the primary key's CONSTRAINT clause; else the CREATE INDEX statement
};

class TTableCreate {
public:
    // The SQL database the statements run on (not owned).
    TDatabase* Database() const { return database_; }
    void SetDatabase(TDatabase* Database) { database_ = Database; }

    // Describes a table from its field and index definitions (the first
    // steps of CreateTable). Field types without an SQL type here (word,
    // BCD, time, bytes, graphic): ELogicError naming the field.
    void Describe(const QString& TableName, const TFieldDefs& Fields, const TIndexDefs& Indexes);
    // The CREATE TABLE statement of the described table, lines separated
    // by "\r"; the primary key's constraint only when WithPrimaryKey.
    QString CreateTableSQL(bool WithPrimaryKey) const;
    // The statements CreateIndexes runs, in order: the ALTER TABLE of the
    // primary key unless WithPrimaryKey, and one CREATE INDEX per other index.
    QStringList IndexSQL(bool WithPrimaryKey) const;

    // Describes the table, drops the SQL table of that name (a missing one
    // is no error) and creates it. The engine's error reaches the caller.
    void CreateTable(TTable& Table, bool WithPrimaryKey);
    // After the rows: the primary key by ALTER TABLE unless WithPrimaryKey,
    // and every index. Each index is registered with the engine under its
    // own name, so the programs find it by name as on the shared-directory
    // database; the engine gives it a name unique in the SQL schema (the
    // same index name on several tables is allowed there as here).
    void CreateIndexes(TTable& Table, bool WithPrimaryKey);

    // The same for a table described already (Describe).
    void CreateDescribedTable(bool WithPrimaryKey);
    void CreateDescribedIndexes(bool WithPrimaryKey);

    const QList<TFieldDesc>& Fields() const { return fields_; }
    const QList<TIndexDesc>& Indexes() const { return indexes_; }
    QString TableName() const { return tableName_; }

private:
    TDatabase& database() const;
    QString alterPrimarySQL(const TIndexDesc& index) const;

    TDatabase* database_ = nullptr;
    QString tableName_;
    QList<TFieldDesc> fields_;
    QList<TIndexDesc> indexes_;
};
