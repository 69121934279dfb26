#pragma once
// Pictures of the chart window on the demo's requests, in each chart type,
// and of its Chart Properties dialog. Needs a logged-in client on the demo data.

class PictureBook;

void TakeChartPictures(PictureBook& Book);
