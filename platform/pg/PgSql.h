#pragma once
// The one place where the engine's SQL text becomes PostgreSQL's: "?"
// placeholders become $1, $2, ..., and a CREATE TABLE is read into its
// parts so the driver can add the row identity column and keep the
// declared case of the names.

#include <QList>
#include <QString>

namespace kest::db::pg {

// The text with each "?" outside literals, quoted names and comments
// replaced by $n; count receives the number of parameters.
QString positional(const QString& sql, int* count = nullptr);

struct ColumnDecl {
    QString name;
    QString type;  // first word of the type with its size, e.g. "VARCHAR(20)"
};

struct CreateTable {
    QString table;  // as written
    QList<ColumnDecl> columns;
    QString body;   // the text between the outer parentheses
    bool ifNotExists = false;
};

// A CREATE TABLE statement read into its parts; false for any other text.
bool parseCreateTable(const QString& sql, CreateTable* out);

} // namespace kest::db::pg
