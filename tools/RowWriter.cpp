#include "RowWriter.h"

#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/sys/Exceptions.h"

namespace kest::tools {

RowWriter::RowWriter(TDatabase& database, const QString& table, const QStringList& fields)
    : database_(database), fieldCount_(int(fields.size()))
{
    // Names come from the data dictionary only; the placeholders carry the values.
    QStringList marks;
    for (int i = 0; i < fieldCount_; ++i) {
        marks.append(QStringLiteral("?"));
    }
    statement_ = database_.connection().prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, fields.join(u", "), marks.join(u", ")));
}

RowWriter::~RowWriter()
{
    if (written_ > 0) {
        // Open cursors must see that the table changed.
        database_.connection().noteWrite();
    }
}

void RowWriter::append(const QVariantList& values)
{
    if (values.size() != fieldCount_) {
        throw ELogicError(QStringLiteral("RowWriter: %1 values for %2 fields").arg(values.size()).arg(fieldCount_));
    }
    for (int i = 0; i < fieldCount_; ++i) {
        statement_->bind(i, values[i]);
    }
    statement_->step();
    statement_->reset();
    ++written_;
}

} // namespace kest::tools
