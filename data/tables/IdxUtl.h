#pragma once
// The index check: whether any index of one table is out of date, that is
// missing from the database file or no longer matching the table's rows.

#include "platform/sys/Exceptions.h"

#include <QString>
#include <functional>

class TTable;
class QObject;

// A failure of the table utility itself; ErrorCode is one of the numbers below.
class ETUtilityError : public Exception {
public:
    ETUtilityError(int code, const QString& message) : Exception(message), ErrorCode(code) {}
    int ErrorCode;
};

namespace kest::tutil {
constexpr int InvalidParameters = 18080;   // "Invalid TUVerify parameters"
constexpr int TableNotFound = 18084;       // "Table not found."
} // namespace kest::tutil

class TIdxUtl {
public:
    // The table's path: its database directory, "/" and the table name (an
    // extension such as ".DB" is dropped). Setting it checks that the table
    // exists: ETUtilityError 18080 for an empty name, 18084 "Table not
    // found." (and TableName cleared) when it does not. Table becomes null.
    QString TableName() const { return tableName_; }
    void SetTableName(const QString& Path);
    // Alternative to TableName: an existing table object (not owned; the
    // caller keeps it alive while this object uses it).
    TTable* Table() const { return table_; }
    void SetTable(TTable* Table);

    // Called once per index by CheckIndexes: its name ("Primary" for the
    // primary index) and whether it is up to date.
    std::function<void(TIdxUtl* Sender, const QString& IndexName, bool UpToDate)> onInfoIdxCheck;

    // True when no index of the table is out of date. Engine errors raise
    // EDBEngineError; damage to the table's rows (not its indexes) raises
    // EDBEngineError CorruptFile.
    [[nodiscard]] bool CheckIndexes();

private:
    QString databaseName() const;

    QString tableName_;
    QString directory_;
    QString name_;
    TTable* table_ = nullptr;
};
