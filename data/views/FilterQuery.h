#pragma once
// The query of a filtered table in SQL browse mode: it holds a page of
// records or one record, and knows the table it serves (calculated-field
// handlers find their table through it).

#include "FilterList.h"
#include "platform/db/Query.h"

class TFilterTable;

class TFilterQuery : public TQuery {
public:
    TFilterTable* Table = nullptr;  // not owned
};

// Binds a where clause's values to its numbered parameters.
inline void bindWhere(TQuery& q, const kest::SqlWhere& where)
{
    for (int i = 0; i < where.values.size(); ++i) {
        q.ParamByName(where.prefix + QString::number(i + 1)).SetValue(where.values[i]);
    }
}
