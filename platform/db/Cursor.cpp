/*
 * Reaches a numbered record by stepping from the first row; when the rows run out, the cursor
 * stays on the last one reached.
 */
#include "Cursor.h"

namespace kest::db {

bool Cursor::moveTo(int recNo)
{
    if (recNo < 1 || !first()) {
        return false;
    }
    for (int i = 1; i < recNo; ++i) {
        if (!next()) {
            return false;
        }
    }
    return true;
}

} // namespace kest::db
