#include "UpgradePictures.h"

#include "PictureBook.h"

#include "client/admin/DatabaseUpgrade.h"
#include "client/admin/UpdateDBForm.h"

void TakeUpgradePictures(PictureBook& book)
{
    // Only drawn: nothing is decided or upgraded on the demo server.
    TDatabaseUpgrade upgrade(0);
    TUpdateDBForm form(upgrade);
    book.Take(QStringLiteral("upgrade-database"), form);
}
