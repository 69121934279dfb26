#pragma once
// Creates, changes and describes the tables of one database. Field types are
// kept in the declared column types, index definitions (name, fields,
// options) in the engine's own catalogue table, so that both read back
// exactly as declared. Indexes made by SQL text are read from the
// database's own catalogue.

#include "Driver.h"

#include <QHash>
#include <memory>

namespace kest::db {

// A table's structure as the cursors use it.
struct TableInfo {
    QString name;
    TFieldDefs fields;
    TIndexDefs indexes;
    QHash<QString, QString> physicalIndex;   // lower-case index name -> index in the database
    // The primary index, or null.
    const TIndexDef* primary() const;
};

class Catalogue {
public:
    explicit Catalogue(Connection& c) : c_(c) {}

    bool tableExists(const QString& table);
    // The structure of a table; EDBEngineError TableNotFound when there is
    // none, IndexOutOfDate when a declared index is missing from the file.
    // Heard: as far as the connection has heard of structure changes, with
    // no trip (see Connection::heardSchemaVersion); the caller then checks
    // structureChangedSince after its next trip.
    enum class Check { Server, Heard };
    std::shared_ptr<const TableInfo> table(const QString& table, Check check = Check::Server);

    void createTable(const QString& table, const TFieldDefs& fields, const TIndexDefs& indexes);
    void dropTable(const QString& table);
    void renameTable(const QString& from, const QString& to);
    // A new table with the same structure and rows.
    void copyTable(const QString& from, const QString& to);
    void emptyTable(const QString& table);
    void addIndex(const QString& table, const TIndexDef& def);
    void dropIndex(const QString& table, const QString& indexName);

    // Takes the next value of a table's autoincrement field.
    qint64 nextAutoInc(const QString& table, const QString& field);
    // After rows were written with their autoincrement values given (a bulk
    // load): the next values continue after the highest one in the table.
    void catchUpAutoInc(const QString& table);

    // The structure version the tables last handed out were checked at.
    qint64 version() const { return cacheSchema_; }

    // Drops the table names "X.db" and "X.DB" carry on older code.
    static QString baseName(const QString& table);

private:
    void ensure();
    void forget() { cache_.clear(); }
    void createIndex(const TableInfo& info, const TIndexDef& def, const QString& physical);
    // Lists the indexes made by SQL text that the database's catalogue knows.
    void addNativeIndexes(TableInfo& info);

    Connection& c_;
    QHash<QString, std::shared_ptr<const TableInfo>> cache_;
    qint64 cacheSchema_ = -1;
    bool ensured_ = false;
};

} // namespace kest::db
