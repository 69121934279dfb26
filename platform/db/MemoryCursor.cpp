/*
 * Moves a position through the stored rows; a move that fails returns false and leaves the
 * position unchanged.
 */
#include "MemoryCursor.h"

namespace kest::db {

bool MemoryCursor::next()
{
    if (!hasRow() || pos_ + 1 >= int(rows_.size())) {
        return false;
    }
    ++pos_;
    return true;
}

bool MemoryCursor::prior()
{
    if (!hasRow() || pos_ == 0) {
        return false;
    }
    --pos_;
    return true;
}

bool MemoryCursor::moveTo(int recNo)
{
    // Record numbers start at 1: with 3 rows, 3 sets pos_ to 2, while 0 and 4 are refused.
    if (recNo < 1 || recNo > int(rows_.size())) {
        return false;
    }
    pos_ = recNo - 1;
    return true;
}

const QVector<QVariant>& MemoryCursor::values() const
{
    // Static, because the reference returned must outlive the call.
    static const QVector<QVariant> none;
    return hasRow() ? rows_[size_t(pos_)] : none;
}

bool MemoryCursor::gotoBookmark(const TBookmark& bookmark)
{
    bool ok = false;
    const int p = bookmark.toInt(&ok);
    if (!ok || p < 0 || p >= int(rows_.size())) {
        return false;
    }
    pos_ = p;
    return true;
}

} // namespace kest::db
