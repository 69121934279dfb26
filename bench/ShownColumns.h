#pragma once
// The stored columns behind a view's visible fields, as a list window shows
// them, and the ID's place among the list's cells: what a plain query
// selects to show the same screen, and where it finds each row's number.

#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/views/RecordReader.h"
#include "platform/db/Field.h"

#include <QStringList>

namespace kest::bench {

struct ShownColumns {
    QStringList columns; // the ID first, then each stored visible field
    int idCell = -1;     // the ID's place among the list's cells
};

inline ShownColumns shownColumns(TFilterTable& View)
{
    TRowDisplay display;
    TRecordReader reader(View, display);
    ShownColumns out;
    out.columns << fld_ID;
    int cell = 0;
    for (TField* f : reader.VisibleFields()) {
        if (f->FieldName().compare(fld_ID, Qt::CaseInsensitive) == 0) {
            out.idCell = cell;
        } else if (!f->Calculated()) {
            out.columns << f->FieldName();
        }
        ++cell;
    }
    return out;
}

} // namespace kest::bench
