/*
 * Serves a running statement's rows one at a time: next() steps the statement, counts the row and
 * overwrites the single held row with its converted values. Moves that would need an earlier row
 * throw instead. The statement is given up as soon as it has no more rows.
 */
#include "StreamCursor.h"

#include "DBErrors.h"
#include "Driver.h"

namespace kest::db {

namespace {

[[noreturn]] void cannotGoBack()
{
    DatabaseError(QStringLiteral("A forward-only query cannot go back to rows it has passed"));
}

} // namespace

StreamCursor::StreamCursor(Connection& c, std::shared_ptr<Statement> statement, std::vector<TFieldType> types, bool hasRow)
    : c_(c), statement_(std::move(statement)), types_(std::move(types))
{
    if (hasRow) {
        rowNo_ = 1;
        readRow();
    } else {
        // With no rows rowNo_ stays 0, so hasRow() is false, and next() returns before it would
        // touch the statement let go here.
        atEnd_ = true;
        statement_.reset();
    }
}

StreamCursor::~StreamCursor() = default;

void StreamCursor::readRow()
{
    values_.resize(qsizetype(types_.size()));
    for (size_t i = 0; i < types_.size(); ++i) {
        values_[qsizetype(i)] = c_.fromRaw(statement_->value(int(i), ftUnknown), types_[i]);
    }
}

bool StreamCursor::first()
{
    if (rowNo_ > 1) {
        cannotGoBack();
    }
    return hasRow();
}

bool StreamCursor::last()
{
    cannotGoBack();
}

bool StreamCursor::prior()
{
    cannotGoBack();
}

bool StreamCursor::moveTo(int recNo)
{
    if (recNo != rowNo_ || !hasRow()) {
        cannotGoBack();
    }
    return true;
}

bool StreamCursor::next()
{
    if (atEnd_) {
        return false;
    }
    if (!statement_->step()) {
        // The statement is done: let go of it (and its read) at once.
        atEnd_ = true;
        statement_.reset();
        // rowNo_ and values_ stay as they were, so the last row can still be read after the end.
        return false;
    }
    ++rowNo_;
    readRow();
    return true;
}

TBookmark StreamCursor::bookmark() const
{
    return hasRow() ? QByteArray::number(rowNo_) : TBookmark();
}

bool StreamCursor::gotoBookmark(const TBookmark& bookmark)
{
    return hasRow() && bookmark == QByteArray::number(rowNo_);
}

} // namespace kest::db
