#pragma once
// The query of a filtered table in SQL browse mode: it holds a page of
// records or one record, and knows the table it serves (calculated-field
// handlers find their table through it).

#include "platform/db/Query.h"

class TFilterTable;

class TFilterQuery : public TQuery {
public:
    TFilterTable* Table = nullptr;  // not owned
};
