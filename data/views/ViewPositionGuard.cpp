/*
 * Saves the table's view position on construction and restores it on destruction.
 */
#include "ViewPositionGuard.h"

#include "FilterTable.h"

#include <exception>

TViewPositionGuard TViewPositionGuard::Keep(TFilterTable& Table)
{
    return TViewPositionGuard(Table);
}

TViewPositionGuard::TViewPositionGuard(TFilterTable& Table) : table_(Table), exceptions_(std::uncaught_exceptions())
{
    GetFilterBookmark(table_, saved_);
}

TViewPositionGuard::~TViewPositionGuard() noexcept(false)
{
    try {
        RestoreFilterPosition(table_, *saved_);
    } catch (...) {
        // An equal count means no exception is unwinding the block; throwing during unwinding
        // would end the program.
        if (std::uncaught_exceptions() == exceptions_) {
            throw;
        }
    }
}
