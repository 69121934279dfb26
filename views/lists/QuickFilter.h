#pragma once
// The header's quick filter: a new condition on one field of a view,
// asked for with the condition dialog and placed in the view's condition
// list after the condition chosen there, as AND or OR.

#include <QString>

class TFilterTable;

namespace kest::views {

// Asks for a condition on FieldName of View; on OK a copy goes into View's
// conditions (none chosen: first). True when a condition was added.
bool AddQuickFilter(TFilterTable& View, const QString& FieldName);

} // namespace kest::views
