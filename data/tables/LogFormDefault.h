#pragma once
// The work-request form's default layout, kept apart from the data
// dictionary's header so the few places that need it say so.

#include <QStringList>

// The four default columns of the form (the standard form fields, four to
// a column), lower case, in the names in force; what LogFormColumns holds
// before a stored layout is read.
QStringList DefaultLogFormColumns();
