#pragma once
// The structure-upgrade dialog for the picture script.

class PictureBook;

// The "Upgrade Database" dialog as an old database shows it at start-up.
void TakeUpgradePictures(PictureBook& book);
