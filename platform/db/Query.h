#pragma once
// A query: SQL with ":name" parameters on a named database. Open reads the
// result (read-only fields that behave like a table's, calculated fields
// included); ExecSQL runs statements that return no rows.

#include "DataSet.h"
#include "Params.h"

#include <QStringList>

class TDatabase;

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
    QString displayName() const override { return QStringLiteral("Query"); }

protected:
    void InternalOpen() override;
    void InternalClose() override;

private:
    // The SQL with every ":name" outside quotes replaced by "?", and the
    // names in order of appearance.
    QString parse(QStringList* names) const;

    QString databaseName_;
    QStringList sql_;
    QString parsedFor_;
    TParams params_;
    int rowsAffected_ = 0;
    TDatabase* db_ = nullptr;
};
