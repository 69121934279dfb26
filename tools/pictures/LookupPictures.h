#pragma once
// The lookup-table editor for the picture script.

class PictureBook;

// The editor on the Priority table and on People (the ADMIN person).
void TakeLookupPictures(PictureBook& book);
