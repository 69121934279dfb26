#pragma once
// A query: SQL with ":name" parameters on a named database. Open reads the
// result (read-only fields that behave like a table's, calculated fields
// included); ExecSQL runs statements that return no rows.

#include "DataSet.h"
#include "Params.h"

#include <QStringList>
#include <memory>

class TDatabase;
namespace kest::db {
class Connection;
class Statement;
}

class TQuery : public TDataSet {
public:
    TQuery();
    ~TQuery() override;

    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& name);
    // The SQL text, one line per entry; changing it closes the query.
    QStringList& SQL() { return sql_; }
    void SetSQL(const QString& text);
    TParams& Params();
    TParam& ParamByName(const QString& name) { return Params().ParamByName(name); }
    // Runs the SQL without a result; returns nothing, see RowsAffected.
    void ExecSQL();
    int RowsAffected() const { return rowsAffected_; }
    // A forward-only query reads its rows from the database as it moves on
    // (First, then Next) and holds only the current one; it cannot go back,
    // and RecordCount tells only the rows read so far. An expression
    // column's type is judged by its first row. Set while closed.
    bool ForwardOnly() const { return forwardOnly_; }
    void SetForwardOnly(bool Value);
    QString displayName() const override { return QStringLiteral("Query"); }

protected:
    void InternalOpen() override;
    void InternalClose() override;

private:
    // The SQL with every ":name" outside quotes replaced by "?", and the
    // names in order of appearance.
    QString parse(QStringList* names) const;
    // Parses the SQL when it changed since last parsed: a query opened
    // again and again with other values (a lookup for each page of a walk,
    // a thousand parameters long) reads its text once.
    void parseIfChanged();
    // Types the columns and leaves the rows in the statement, read as the query moves.
    void openStream(kest::db::Connection& c, std::shared_ptr<kest::db::Statement> s, int columns);

    QString databaseName_;
    QStringList sql_;
    QStringList parsedFor_;       // the SQL parsedSql_ and parsedNames_ were made from
    QString parsedSql_;
    QStringList parsedNames_;
    bool parsed_ = false;
    TParams params_;
    int rowsAffected_ = 0;
    bool forwardOnly_ = false;
    TDatabase* db_ = nullptr;
};
