#pragma once
// Pictures of the report window (its preview page) over the main window's
// current view, and of its Report Properties dialog on the Page and
// Header pages. Needs a logged-in client on the demo data.

class PictureBook;

void TakeReportPictures(PictureBook& Book);
