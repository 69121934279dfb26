#pragma once
// Puts a filtered table back where it stood in its view (its list position,
// browse ID and record) when the guard ends, however the block is left:
//   auto kept = TViewPositionGuard::Keep(table);
//   GotoViewRow(table, 40); ...   // back on its own record after the block
// Browsing by ID in SQL browse mode the table has no record of its own to
// go back to; the list position and browse ID are restored.

#include "FilterNavigation.h"

#include <memory>

class TFilterTable;

class TViewPositionGuard {
public:
    [[nodiscard]] static TViewPositionGuard Keep(TFilterTable& Table);
    // Restores the position. A failure to restore is thrown unless the block
    // is already left by an exception, which then goes on unchanged.
    ~TViewPositionGuard() noexcept(false);
    TViewPositionGuard(const TViewPositionGuard&) = delete;
    TViewPositionGuard& operator=(const TViewPositionGuard&) = delete;

private:
    explicit TViewPositionGuard(TFilterTable& Table);

    TFilterTable& table_;
    std::unique_ptr<TFilterBookMarkRec> saved_;
    int exceptions_ = 0;
};
