#pragma once

#include "client/lookups/LookupEditRules.h"

#include <QStringList>
#include <QVector>

namespace kest::test {

// The keys of the lookup editor's rows, in order.
inline QStringList keysOf(const QVector<kest::lookups::TLookupRow>& rows)
{
    QStringList keys;
    for (const auto& row : rows) {
        keys.append(row.Key);
    }
    return keys;
}

} // namespace kest::test
