#pragma once
// The database utility's window for the picture script.

#include <QString>

class PictureBook;

// The utility's window on ServerDir: the Backup and the Compact/Repair page.
void TakeAdmPictures(PictureBook& book, const QString& ServerDir);
