#pragma once
// Pictures of the commands of the main window and the list window: their
// File, Tools and Data menus and grid popups as a user opens them, and the
// Find dialog. Needs a logged-in client on the demo data.

class PictureBook;

void TakeCommandPictures(PictureBook& Book);
