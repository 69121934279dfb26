#pragma once
// Pictures of the relationship and attachment windows: the project tree,
// the relate and attach dialogs, and the detail window on its Related and
// Attachments pages. Needs a logged-in client on the demo data.

class PictureBook;

void TakeRelationPictures(PictureBook& Book);
