#pragma once
// Pictures of the Data Properties dialog, one per page, on a list window
// and a crosstab window of the demo's requests, and of a crosstab cell's
// records in a list window. Needs a logged-in client on the demo data.

class PictureBook;

void TakeDataPropPictures(PictureBook& Book);
