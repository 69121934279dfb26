#pragma once
// The structure of every table of the database at the current database
// level: fields in order with type and size, the primary index and the
// named secondary indexes. New server directories are made from it and the
// structure read back from a database is checked against it.

#include <QList>
#include <QString>

namespace kest {

// Mirrors the field types of the dataset engine.
enum class FieldType {
    String, Smallint, Integer, Word, Boolean, Float, Currency, BCD, Date, Time, DateTime, AutoInc, Memo, Blob,
    Graphic, Bytes,
};

struct FieldSpec {
    QString Name;
    FieldType Type;
    int Size = 0;   // characters of a string, bytes kept in the row for memo and BLOB, else 0
    bool Required = false;
    bool UserId = false;   // holds a People user ID
};

// Named apart from the engine's own index options (TIndexOption), which number
// their bits differently, so that neither hides the other inside namespace kest.
enum IndexOption : unsigned { idxPrimary = 1, idxUnique = 2, idxCaseInsensitive = 4, idxDescending = 8 };

struct IndexSpec {
    QString Name;       // empty for the primary index
    QString Fields;     // ";"-separated, most significant first
    unsigned Options = 0;
};

struct TableSpec {
    QString Name;
    QList<FieldSpec> Fields;
    QList<IndexSpec> Indexes;   // the primary index first
    // The field of that name (case ignored), or null.
    const FieldSpec* field(const QString& name) const;
};

// The current structure of a table of AllTables or of Lookups, with the
// names the data dictionary holds now (the column forms once
// ApplySQLFieldNames has run). ELogicError for any other table.
TableSpec currentStructure(const QString& tableName);
// The tables of AllTables followed by Lookups.
QStringList structuredTables();

} // namespace kest
