#pragma once
// Pictures of the list and crosstab windows on the demo's open requests:
// a list sorted by owner, and the owner-by-priority crosstab of it.
// Needs a logged-in client on the demo data.

class PictureBook;

void TakeListPictures(PictureBook& Book);
