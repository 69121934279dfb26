#include "LookupPictures.h"

#include "PictureBook.h"

#include "client/lookups/LookupForm.h"
#include "data/services/QuorPermission.h"
#include "data/tables/KestDB.h"

void TakeLookupPictures(PictureBook& book)
{
    // As an administrator sees it: the edit commands enabled.
    const QString group = Permissions.GroupName();
    Permissions.SetGroup(QStringLiteral("System"));
    auto* editor = new TLookupForm();
    editor->OpenTable(tblPriority, QString());
    book.Take(QStringLiteral("lookup-priority"), *editor);
    editor->OpenTable(tblPeople, QStringLiteral("Admin"));
    book.Take(QStringLiteral("lookup-people"), *editor);
    delete editor;
    Permissions.SetGroup(group);
}
