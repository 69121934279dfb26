#pragma once
// Pictures of the detail view: one work request through the site's HTML
// template and through its RTF template.

class PictureBook;

void printViewPictures(PictureBook& book);
