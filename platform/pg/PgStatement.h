#pragma once
// A statement on a PostgreSQL connection. It runs at the first step (or
// when its columns are asked for) and keeps the whole result, so several
// statements can be read side by side on one connection as the engine's
// cursors do.

#include "platform/db/Driver.h"

#include <QByteArray>
#include <vector>

struct pg_result;

namespace kest::db {

class PgConnection;

class PgStatement : public Statement {
public:
    // sql is the engine's text with "?" placeholders.
    PgStatement(PgConnection& c, const QString& sql);
    // The same with the text already in the server's form: "$n" marks, params of them.
    PgStatement(PgConnection& c, QByteArray positionalSql, int params);
    ~PgStatement() override;
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    void bind(int index, const QVariant& value) override;
    bool step() override;
    void reset() override;
    int columnCount() const override;
    QString columnName(int column) const override;
    // The declared type (as the driver declares it) of a table column.
    QString columnDeclType(int column) const override;
    QVariant value(int column, TFieldType type) const override;
    qint64 int64(int column) const override;
    bool isNull(int column) const override;
    QString text(int column) const override;
    bool utf8(int column, QByteArrayView& bytes) const override;
    bool dateTimeParts(int column, QDate& date, QTime& time) const override;
    // The whole result is held: every row after the current one.
    int rowsHeldAhead() const override;
    qint64 int64Ahead(int ahead, int column) const override;

    // The field a result column is declared as in its table (ftUnknown for an expression).
    TFieldDef declaredField(int column) const;
    // The column's type oid (a domain's base type).
    unsigned int columnType(int column) const;

    // A text value of the server's in the form the field type holds;
    // ftUnknown gives the natural form for the type oid.
    static QVariant decode(const char* text, int length, unsigned int typeOid, TFieldType type);

private:
    void execute() const;
    // A column of a row of the result as int64 gives it (0 for null or no such row).
    qint64 int64At(int row, int column) const;

    PgConnection& c_;
    int params_ = 0;   // set while sql_ is made: declared first
    QByteArray sql_;
    struct Bound {
        bool null = true;
        unsigned int type = 0;
        QByteArray data;
        bool binary = false;
    };
    std::vector<Bound> binds_;
    mutable pg_result* res_ = nullptr;
    mutable int row_ = -1;
    mutable bool columnsChecked_ = false;
};

} // namespace kest::db
