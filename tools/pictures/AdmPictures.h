#pragma once
// The database utility's window for the picture script.

#include <QString>

class PictureBook;

// The utility's window on ServerDir: the Backup, the Compact/Repair and the SQL Setup page.
void TakeAdmPictures(PictureBook& book, const QString& ServerDir);
